// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Two Windows operations for the application: showing or hiding a window's
/// title bar, and powering the computer off.

#include "selvane/core/host_window.hpp"

namespace SelvaneEngine {

/// Window-style and power operations. Static members only; an object of it
/// holds nothing.
class WinApiFuncs {
 public:
  /// Does nothing.
  WinApiFuncs() = default;

  /// Sets (caption true) or clears the title-bar style bits 0x00C00000
  /// (WS_CAPTION) of `parent`'s window, leaving every other style bit as it
  /// is. Asks for no frame refresh: the window shows its new frame when the
  /// system next lays it out. Reports nothing, also for a handle that is no
  /// window.
  static void SetWindowCaption(const selvane::HostWindow& parent, bool caption);

  /// Enables the shutdown privilege of the process and asks the system to
  /// power the computer off (forcing applications that hang). True when the
  /// system accepted the request; the application goes on running until the
  /// system ends it. False when the process token cannot be opened, the
  /// privilege cannot be looked up or adjusted, or the system refuses. On
  /// posix the request goes to the power-off backend
  /// (selvane/platform/posix/power_off.hpp), by default the login manager.
  static bool UnmanagedShutDown();
};

}  // namespace SelvaneEngine
