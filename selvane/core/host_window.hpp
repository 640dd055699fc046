// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The application's windows as the library sees them.

#include "selvane/core/handles.hpp"

namespace selvane {

/// A window of the application, known to the library by its native handle.
/// Operations that take a window "or none" take a `const HostWindow*`.
struct HostWindow {
  window_handle handle = nullptr;  ///< the window's native handle; stays the application's

  friend bool operator==(const HostWindow&, const HostWindow&) = default;
};

}  // namespace selvane
