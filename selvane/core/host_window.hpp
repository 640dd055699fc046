#pragma once

#include "selvane/platform/win32api.hpp"

namespace selvane {

/// A window of the application, known to the library by its native handle.
/// Operations that take a window "or none" take a `const HostWindow*`.
struct HostWindow {
  HWND handle = nullptr;

  friend bool operator==(const HostWindow&, const HostWindow&) = default;
};

}  // namespace selvane
