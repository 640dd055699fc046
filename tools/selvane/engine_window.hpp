// SPDX-License-Identifier: MIT
#pragma once

// The main window the engine renders into, for the commands that start the
// engine; never shown.

#include "selvane/platform/win32api.hpp"

namespace selvane::tool {

class hidden_window {
 public:
  hidden_window() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = platform::wide(u"SelvaneToolWindow");
    RegisterClassExW(&wc);
    handle_ = CreateWindowExW(0, wc.lpszClassName, platform::wide(u"selvane"), WS_OVERLAPPED, 0, 0, 720, 576,
                              nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~hidden_window() {
    if (handle_ != nullptr) DestroyWindow(handle_);
  }
  hidden_window(const hidden_window&) = delete;
  hidden_window& operator=(const hidden_window&) = delete;
  [[nodiscard]] HWND handle() const { return handle_; }

 private:
  HWND handle_ = nullptr;
};

}  // namespace selvane::tool
