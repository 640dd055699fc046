// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The engine's video window inside a host window of the application, its
/// placement and screenshots, and the mouse and key events of that window.

#include <cstdint>

#include "selvane/core/event.hpp"
#include "selvane/core/geometry.hpp"
#include "selvane/core/handles.hpp"
#include "selvane/core/host_window.hpp"
#include "selvane/core/stdcall.hpp"
#include "selvane/core/text.hpp"

// X11's <X11/X.h> makes None a macro; these names are the product's own.
#pragma push_macro("None")
#undef None

namespace selvane {

/// The mouse button of a mouse event, as a flag.
enum class MouseButton : std::uint32_t {
  None = 0,          ///< no button
  Left = 0x100000,   ///< the left button
  Right = 0x200000,  ///< the right button
  Middle = 0x400000, ///< the middle button
  XButton1 = 0x800000,  ///< the first extra button
  XButton2 = 0x1000000,  ///< the second extra button
};

/// A mouse event: which button, how many clicks, where (in the window's
/// client coordinates, 0-65535) and the wheel's turn.
struct MouseData {
  MouseButton button = MouseButton::None;  ///< the button pressed, released or double-clicked
  std::int32_t clicks = 0;  ///< always 0 from the video window, double clicks included
  std::int32_t x = 0;       ///< 0 to 65535; a position left of the window reads as a large number, not negative
  std::int32_t y = 0;       ///< 0 to 65535, likewise
  std::int32_t delta = 0;   ///< always 0 from the video window (wheel turns are not reported)

  friend bool operator==(const MouseData&, const MouseData&) = default;
};

/// A key event: the virtual-key code in bits 0-15 and the modifier flags
/// above them.
struct KeyData {
  /// The modifier flags, set for the keys held when the message is handled.
  ///@{
  static constexpr std::uint32_t shift = 0x10000;
  static constexpr std::uint32_t control = 0x20000;
  static constexpr std::uint32_t alt = 0x40000;
  ///@}

  std::uint32_t value = 0;  ///< the key code in bits 0-15, the modifier flags above

  /// The virtual-key code.
  [[nodiscard]] constexpr std::uint16_t key_code() const { return static_cast<std::uint16_t>(value & 0xFFFF); }
  /// True when the flag `modifier` (shift, control, alt) is set.
  [[nodiscard]] constexpr bool has(std::uint32_t modifier) const { return (value & modifier) != 0; }

  friend bool operator==(const KeyData&, const KeyData&) = default;
};

}  // namespace selvane

namespace SelvaneEngine {

/// The engine's video window. The object holds no state: its operations ask
/// the engine, and its events are class-wide, raised for every video window
/// the engine makes with this library's window procedure.
///
/// The events are raised on the thread the video window's messages arrive on
/// (under Windows' rules, the thread that created it), before the message is
/// answered. What a subscriber throws is caught there; the other subscribers
/// still run.
class CVideoWindow {
 public:
  /// Subscribers get no sender (a null pointer) and the event's data.
  using CMouseEventHandler = void(const void* sender, const selvane::MouseData& e);
  /// Subscribers get no sender (a null pointer) and the key data.
  using CKeyEventHandler = void(const void* sender, const selvane::KeyData& e);

  /// A mouse button (left, right, middle or an extra one) went down in the
  /// video window.
  static inline selvane::Event<CMouseEventHandler> OnMouseDown;
  /// A mouse button went up in the video window.
  static inline selvane::Event<CMouseEventHandler> OnMouseUp;
  /// A mouse button was double-clicked in the video window.
  static inline selvane::Event<CMouseEventHandler> OnMouseDoubleClick;
  /// A key went down in the video window (system keys, such as those held
  /// with Alt, are not reported).
  static inline selvane::Event<CKeyEventHandler> OnKeyDown;
  /// A key went up in the video window.
  static inline selvane::Event<CKeyEventHandler> OnKeyUp;

  /// An object without state; any number of them share the one video window.
  CVideoWindow() = default;

  /// Asks the engine to create its video window as a visible child of
  /// `parrent` at `rect`. False, without asking the engine, when there is no
  /// host window or it has no handle; otherwise the engine's answer.
  bool Create(const selvane::Rectangle& rect, const selvane::HostWindow* parrent) const;
  /// Moves the video window to `rect`; the engine's answer.
  bool MoveWindow(const selvane::Rectangle& rect) const;
  /// Leaves the placement to the engine; its answer.
  bool MoveWindow() const;
  /// Has the engine refit the video window to its parent.
  void UpdateSize() const;
  /// Saves a screenshot under `filename` (no text hands the engine a null
  /// pointer); the engine's answer.
  static bool CreateScreenShot(const selvane::Text& filename);
};

/// Library-internal: the window procedure handed to the engine with its
/// video window. Button and key messages raise the events above and answer
/// 0; every other message goes on with SendMessageW to `hWnd`, and the
/// answer is its answer. A message that comes back to this procedure for the
/// same window while it is being passed on goes to DefWindowProcW instead, so
/// a window whose own procedure is this one cannot recurse without end; so
/// does any message once 32 are being passed on within one another. Other
/// messages, for the same window too, go on while one is being passed on. A
/// subscriber's exception never reaches the engine.
selvane::message_result SELVANE_STDCALL VideoWindowEventCallBackProc(selvane::window_handle hWnd, selvane::message_id Msg,
                                                                      selvane::message_wparam wParam,
                                                                      selvane::message_lparam lParam);

}  // namespace SelvaneEngine

#pragma pop_macro("None")
