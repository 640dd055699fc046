// SPDX-License-Identifier: MIT
#pragma once

// A real top-level window for tests, with a procedure that records the
// messages it gets and lets a test react to them. Works against the posix
// layer and against Windows alike.

#include <functional>
#include <vector>

#include "selvane/platform/win32api.hpp"

namespace selvane::testing {

struct ReceivedMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

class TestWindow {
 public:
  TestWindow();
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  [[nodiscard]] HWND handle() const { return handle_; }
  [[nodiscard]] const std::vector<ReceivedMessage>& messages() const { return messages_; }
  [[nodiscard]] std::vector<ReceivedMessage> messages_of(UINT message) const;
  void clear_messages() { messages_.clear(); }

  // Called for every message after it is recorded; its answer replaces the
  // default one when it gives one.
  std::function<bool(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& answer)> on_message;

 private:
  static LRESULT SELVANE_STDCALL procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HWND handle_ = nullptr;
  std::vector<ReceivedMessage> messages_;
};

// Makes the next pop-up menu shown by TrackPopupMenu in this thread close by
// itself, choosing nothing, after `while_shown` ran while it was open. The
// owner must be a TestWindow.
void close_next_popup_menu(TestWindow& owner, std::function<void()> while_shown);

}  // namespace selvane::testing
