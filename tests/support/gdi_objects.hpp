// SPDX-License-Identifier: MIT
#pragma once

// The GDI objects alive in this process, for tests that check that drawing
// leaves none behind.

#include <cstddef>

#include "selvane/platform/win32api.hpp"
#if !defined(_WIN32)
#include "selvane/platform/posix/test_hooks.hpp"
#endif

namespace selvane::testing {

[[nodiscard]] inline std::size_t live_gdi_objects() {
#if defined(_WIN32)
  return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
#else
  return platform::posix::gdi_object_count();
#endif
}

}  // namespace selvane::testing
