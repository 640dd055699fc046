// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "selvane/app/shutdown_steps.hpp"
#if !defined(_WIN32)
#include "selvane/platform/posix/power_off.hpp"
#endif

int main(int argc, char** argv) {
  // No test may power the machine off, whatever it calls by mistake: the
  // power-off step refuses unless a test puts its own fake in place.
  selvane::detail::current_shutdown_steps().exit_windows = [](UINT, DWORD) { return FALSE; };
#if !defined(_WIN32)
  selvane::platform::posix::set_power_off_backend([] { return false; });
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
