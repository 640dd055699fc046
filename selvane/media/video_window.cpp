// SPDX-License-Identifier: MIT
#include "selvane/media/video_window.hpp"

#include <algorithm>
#include <vector>

#include "selvane/boundary/binding.hpp"
#include "selvane/boundary/trace_hooks.hpp"
#include "selvane/core/packed.hpp"

namespace SelvaneEngine {
namespace {

using selvane::KeyData;
using selvane::MouseButton;
using selvane::MouseData;
using selvane::packed::from_bool8;

constexpr std::uint32_t video_window_style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
// The three styles are 0x40000000, 0x10000000 and 0x02000000, which together give this number.
static_assert(video_window_style == 0x52000000);

// An edge beyond what a RECT holds stays at the last value it holds.
LONG edge(std::int32_t origin, std::int32_t extent) {
  // The sum is taken in 64 bits because a 32-bit one could overflow: 2147483647 + 10 gives
  // 2147483657 here, which the clamp brings back to 2147483647.
  const std::int64_t reach = std::int64_t{origin} + extent;
  return static_cast<LONG>(std::clamp<std::int64_t>(reach, INT32_MIN, INT32_MAX));
}

RECT rect_of(const selvane::Rectangle& r) {
  RECT rect{};
  rect.left = r.x;
  rect.top = r.y;
  // A RECT holds edges rather than a size: x 10 with width 300 gives a right edge of 310.
  rect.right = edge(r.x, r.width);
  rect.bottom = edge(r.y, r.height);
  return rect;
}

// GetKeyState sets the high bit of its 16-bit answer while the key is down, which makes it
// negative; the toggle state in the low bit has no influence.
bool key_down(int virtual_key) { return GetKeyState(virtual_key) < 0; }

KeyData key_data(WPARAM wParam) {
  // Masking leaves the bits above 15 free for the modifiers. Key 0x41 with Shift and Control held
  // becomes 0x30041.
  std::uint32_t value = static_cast<std::uint32_t>(wParam) & 0xFFFF;
  if (key_down(VK_SHIFT)) value |= KeyData::shift;
  if (key_down(VK_CONTROL)) value |= KeyData::control;
  if (key_down(VK_MENU)) value |= KeyData::alt;
  return KeyData{value};
}

// The messages this thread is passing on just now, each with its window.
struct passed_on {
  HWND window;
  UINT message;
};
thread_local std::vector<passed_on> forwarding;

// How deep passing on may nest: a host that answers each message with
// another one, ever new, would otherwise end only with the thread's stack.
constexpr std::size_t deepest_forwarding = 32;

class forwarding_scope {
 public:
  forwarding_scope(HWND window, UINT message) { forwarding.push_back({window, message}); }
  ~forwarding_scope() { forwarding.pop_back(); }
  forwarding_scope(const forwarding_scope&) = delete;
  forwarding_scope& operator=(const forwarding_scope&) = delete;
};

// Only a message that comes back round (the one being passed on, to the
// same window, as when the window's own procedure is this one) or a chain
// nested too deep goes to DefWindowProcW; everything else, another message
// for the same window included, reaches the window.
LRESULT pass_on(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const bool comes_back = std::any_of(forwarding.begin(), forwarding.end(), [&](const passed_on& p) {
    return p.window == hWnd && p.message == Msg;
  });
  if (comes_back || forwarding.size() >= deepest_forwarding) return DefWindowProcW(hWnd, Msg, wParam, lParam);
  const forwarding_scope scope(hWnd, Msg);
  return SendMessageW(hWnd, Msg, wParam, lParam);
}

}  // namespace

bool CVideoWindow::Create(const selvane::Rectangle& rect, const selvane::HostWindow* parrent) const {
  RECT area = rect_of(rect);
  if (parrent == nullptr || parrent->handle == nullptr) return false;
  return from_bool8(selvane::engine::api().VideoWindow_Create(video_window_style, &area, parrent->handle,
                                                              &VideoWindowEventCallBackProc));
}

bool CVideoWindow::MoveWindow(const selvane::Rectangle& rect) const {
  RECT area = rect_of(rect);
  return from_bool8(selvane::engine::api().VideoWindow_MoveWindow(&area));
}

bool CVideoWindow::MoveWindow() const {
  // The null rectangle is what tells the engine to choose the placement itself.
  return from_bool8(selvane::engine::api().VideoWindow_MoveWindow(nullptr));
}

void CVideoWindow::UpdateSize() const { selvane::engine::api().VideoWindow_UpdateSize(); }

bool CVideoWindow::CreateScreenShot(const selvane::Text& filename) {
  return from_bool8(selvane::engine::api().VideoWindow_CreateScreenShot(filename ? filename->c_str() : nullptr));
}

// The procedure itself; VideoWindowEventCallBackProc hands it to the trace
// recorder while a trace runs.
static LRESULT video_window_message(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const auto l = static_cast<std::uint32_t>(lParam);
  const auto w = static_cast<std::uint32_t>(wParam);
  // The position is packed into one number, x in the low 16 bits and y in the high: 0x00C80064 is
  // x 100, y 200. The halves are taken unsigned, so an x of -5 reads as 65531.
  const std::int32_t x = static_cast<std::int32_t>(l & 0xFFFF);
  const std::int32_t y = static_cast<std::int32_t>(l >> 16);
  // The high word of wParam names the extra button in the three X-button messages, and the value
  // is used only there. Any number other than 1 counts as the second button.
  const MouseButton extra = (w >> 16) == 1 ? MouseButton::XButton1 : MouseButton::XButton2;

  // After the switch exactly one of the two event pointers is set, since the default case returns.
  // The raise below relies on this when it uses mouse_event without a test; a new case must set
  // one of them.
  selvane::Event<CVideoWindow::CMouseEventHandler>* mouse_event = nullptr;
  MouseButton button = MouseButton::None;
  selvane::Event<CVideoWindow::CKeyEventHandler>* key_event = nullptr;
  switch (Msg) {
    case WM_KEYDOWN: key_event = &CVideoWindow::OnKeyDown; break;
    case WM_KEYUP: key_event = &CVideoWindow::OnKeyUp; break;
    case WM_LBUTTONDOWN: mouse_event = &CVideoWindow::OnMouseDown, button = MouseButton::Left; break;
    case WM_LBUTTONUP: mouse_event = &CVideoWindow::OnMouseUp, button = MouseButton::Left; break;
    case WM_LBUTTONDBLCLK: mouse_event = &CVideoWindow::OnMouseDoubleClick, button = MouseButton::Left; break;
    case WM_RBUTTONDOWN: mouse_event = &CVideoWindow::OnMouseDown, button = MouseButton::Right; break;
    case WM_RBUTTONUP: mouse_event = &CVideoWindow::OnMouseUp, button = MouseButton::Right; break;
    case WM_RBUTTONDBLCLK: mouse_event = &CVideoWindow::OnMouseDoubleClick, button = MouseButton::Right; break;
    case WM_MBUTTONDOWN: mouse_event = &CVideoWindow::OnMouseDown, button = MouseButton::Middle; break;
    case WM_MBUTTONUP: mouse_event = &CVideoWindow::OnMouseUp, button = MouseButton::Middle; break;
    case WM_MBUTTONDBLCLK: mouse_event = &CVideoWindow::OnMouseDoubleClick, button = MouseButton::Middle; break;
    case WM_XBUTTONDOWN: mouse_event = &CVideoWindow::OnMouseDown, button = extra; break;
    case WM_XBUTTONUP: mouse_event = &CVideoWindow::OnMouseUp, button = extra; break;
    case WM_XBUTTONDBLCLK: mouse_event = &CVideoWindow::OnMouseDoubleClick, button = extra; break;
    default:
      // Nothing the host's window procedure throws, nor a failed allocation
      // here, reaches the engine, which called this.
      try {
        return pass_on(hWnd, Msg, wParam, lParam);
      } catch (...) {
        return 0;
      }
  }
  // What a subscriber throws stops here: the engine gets its answer.
  try {
    if (key_event != nullptr) {
      key_event->raise(nullptr, key_data(wParam));
    } else {
      mouse_event->raise(nullptr, MouseData{button, 0, x, y, 0});
    }
  } catch (...) {
  }
  return 0;
}

LRESULT SELVANE_STDCALL VideoWindowEventCallBackProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (selvane::engine::trace::detail::recording())
    return selvane::engine::trace::detail::record_video_window(hWnd, Msg, wParam, lParam, &video_window_message);
  return video_window_message(hWnd, Msg, wParam, lParam);
}

}  // namespace SelvaneEngine
