// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/main_window.hpp"

#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {
namespace {

constexpr const char16_t* class_name = u"SelvaneMainWindow";

// Once per process; a class that a caller registered under the same name
// before serves as well.
void register_class_once() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = wide(class_name);
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)registered;
}

}  // namespace

HostWindow create_main_window(const std::u16string& title) {
  register_class_once();
  return HostWindow{CreateWindowExW(0, wide(class_name), wide(title), WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)};
}

void destroy_main_window(const HostWindow& window) {
  if (window.handle != nullptr && IsWindow(window.handle)) DestroyWindow(window.handle);
}

}  // namespace selvane::platform::posix
