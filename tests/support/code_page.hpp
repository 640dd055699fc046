// SPDX-License-Identifier: MIT
#pragma once

// Tests whose expected bytes are those of code page 1252 run where it is the
// ANSI code page: always on posix, on Windows (and Wine) in a Western locale.

#include "selvane/platform/win32api.hpp"

namespace selvane::testing {

inline bool ansi_is_1252() {
#if defined(_WIN32)
  return GetACP() == 1252;
#else
  return true;
#endif
}

}  // namespace selvane::testing
