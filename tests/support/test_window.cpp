// SPDX-License-Identifier: MIT
#include "tests/support/test_window.hpp"

#if !defined(_WIN32)
#include "selvane/platform/posix/test_hooks.hpp"
#endif

namespace selvane::testing {
namespace {

// Creates a window whose messages are logged and offered to a test's handler before the default
// procedure sees them. The window's user data holds the owning object, which is how the static
// procedure finds its log and handler. A helper uses that handler on Windows, and a hook of the
// platform layer on posix, to close a pop-up menu without a user.
constexpr const char16_t* class_name = u"SelvaneTestWindow";

void register_class_once() {
  // A static local is initialised once per process, so later windows don't register the same class
  // name again.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = platform::wide(class_name);
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

}  // namespace

TestWindow::TestWindow() {
  register_class_once();
  handle_ = CreateWindowExW(0, platform::wide(class_name), platform::wide(u"test"), WS_OVERLAPPED,
                            0, 0, 100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The object is stored before the procedure is switched, so the procedure finds it from its
  // first message on. Messages sent during creation go to DefWindowProcW and are not logged.
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
}

TestWindow::~TestWindow() {
  if (handle_ != nullptr) {
    // Switching back first keeps the messages of destruction away from the log and from
    // `on_message`.
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    DestroyWindow(handle_);
  }
}

std::vector<ReceivedMessage> TestWindow::messages_of(UINT message) const {
  std::vector<ReceivedMessage> found;
  for (const ReceivedMessage& m : messages_)
    if (m.message == message) found.push_back(m);
  return found;
}

LRESULT SELVANE_STDCALL TestWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    self->messages_.push_back({message, wparam, lparam});
    LRESULT answer = 0;
    // `answer` counts only when the handler returns true; on false the message goes on to
    // DefWindowProcW.
    if (self->on_message && self->on_message(message, wparam, lparam, answer)) return answer;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

#if defined(_WIN32)

// Takes over the owner's `on_message`, replacing any handler the test had set.
void close_next_popup_menu(TestWindow& owner, std::function<void()> while_shown) {
  constexpr UINT_PTR timer_id = 0x5E1;
  // The menu loop dispatches the owner's timer while the menu is open; the
  // timer runs the check and ends the menu.
  owner.on_message = [&owner, while_shown = std::move(while_shown)](UINT message, WPARAM wparam,
                                                                     LPARAM, LRESULT&) {
    if (message == WM_INITMENUPOPUP) {
      SetTimer(owner.handle(), timer_id, 10, nullptr);
    } else if (message == WM_TIMER && wparam == timer_id) {
      KillTimer(owner.handle(), timer_id);
      if (while_shown) while_shown();
      EndMenu();
      // Marks the timer message as handled, with 0 as its answer; WM_INITMENUPOPUP falls through
      // to the default procedure.
      return true;
    }
    return false;
  };
}

#else

void close_next_popup_menu(TestWindow&, std::function<void()> while_shown) {
  platform::posix::set_popup_menu_handler(
      [while_shown = std::move(while_shown)](HMENU, UINT, int, int, HWND) -> UINT {
        platform::posix::set_popup_menu_handler(nullptr);
        if (while_shown) while_shown();
        // Zero stands for a menu closed with nothing chosen.
        return 0;
      });
}

#endif

}  // namespace selvane::testing
