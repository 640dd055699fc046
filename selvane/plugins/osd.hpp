// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The engine's on-screen-display windows.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "selvane/core/event.hpp"
#include "selvane/core/geometry.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/plugins/plugin_notifications.hpp"
#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// The description of an OSD window, 933 bytes.
struct TOSDWindowParams {
  selvane::packed::wide_text<200> Name;  ///< offset 0: the window's name, zero-terminated, at most 199 characters
  selvane::packed::wide_text<200> Name2;  ///< offset 400: the name again
  std::uint8_t bFlag;  ///< offset 800: always 1
  RECT Rect;  ///< offset 801: left, top, right, bottom
  std::uint8_t Reserved1[4];  ///< offset 817: zero
  std::uint32_t TransparencyColor;  ///< offset 821: 0x00RRGGBB
  std::uint8_t Reserved2[104];  ///< offset 825: zero
  std::int32_t Transparency;  ///< offset 929: OSDWindowParams::m_Transparency
};

/// The creation parameters of an OSD window, 11 bytes.
struct TCreateOSDWindowParams {
  std::int32_t ID;  ///< offset 0: OSDWindowParams::m_ID
  std::uint8_t bRadioMode;  ///< offset 4: 8-bit boolean, OSDWindowParams::bRadioMode
  std::uint8_t Reserved[5];  ///< offset 5: zero
  std::uint8_t bAutoHide;  ///< offset 10: 8-bit boolean, OSDWindowParams::bAutoHide
};
#pragma pack(pop)
static_assert(sizeof(RECT) == 16);
static_assert(sizeof(TOSDWindowParams) == 933);
static_assert(offsetof(TOSDWindowParams, Name) == 0);
static_assert(offsetof(TOSDWindowParams, Name2) == 400);
static_assert(offsetof(TOSDWindowParams, bFlag) == 800);
static_assert(offsetof(TOSDWindowParams, Rect) == 801);
static_assert(offsetof(TOSDWindowParams, Reserved1) == 817);
static_assert(offsetof(TOSDWindowParams, TransparencyColor) == 821);
static_assert(offsetof(TOSDWindowParams, Reserved2) == 825);
static_assert(offsetof(TOSDWindowParams, Transparency) == 929);
static_assert(sizeof(TCreateOSDWindowParams) == 11);
static_assert(offsetof(TCreateOSDWindowParams, ID) == 0);
static_assert(offsetof(TCreateOSDWindowParams, bRadioMode) == 4);
static_assert(offsetof(TCreateOSDWindowParams, Reserved) == 5);
static_assert(offsetof(TCreateOSDWindowParams, bAutoHide) == 10);

/// On-screen-display windows. Static members only.
///
/// A window id is the engine's 32-bit window handle widened without sign, so
/// it is never negative; 0 names no window. The engine owns the windows: the
/// library keeps no table of them and checks no id, so an id of 0 or of a
/// destroyed window goes to the engine as it is.
class OSD {
 public:
  OSD() = delete;

  /// What a new window looks like; made empty, filled by the application.
  class OSDWindowParams {
   public:
    std::int32_t Left = 0;    ///< left edge, in the engine's coordinates, passed unchanged
    std::int32_t Top = 0;     ///< top edge
    std::int32_t Bottom = 0;  ///< bottom edge, not a height
    std::int32_t Right = 0;   ///< right edge, not a width
    /// The engine hides the window by itself after the auto-hide time of
    /// SetSettings.
    bool bAutoHide = false;
    bool bRadioMode = false;  ///< the window belongs to radio mode
    selvane::Text Name;  ///< at most 199 characters reach the engine
    std::int32_t m_Transparency = 0;  ///< passed unchanged
    /// Drawn transparent; its alpha byte does not reach the engine.
    selvane::Colour m_TransparencyColor;
    std::int32_t m_ID = 0;  ///< the application's own number, passed unchanged
  };

  /// Makes a window; its id, or 0 when the engine makes none.
  static std::int64_t Create(const OSDWindowParams& params);

  /// Paints the window with `gr`, whole, at its top left corner. The GDI
  /// objects made for it live only for the call. A bitmap without pixels
  /// (a width or height of 0 or less, or fewer or more pixels than width
  /// times height) paints nothing and the engine is not called.
  static void Draw(std::int64_t id, const selvane::Bitmap& gr);

  /// Shows the window, or hides it when `visible` is false; a hidden window
  /// lives on.
  static void Show(std::int64_t id, bool visible);

  /// Hides the window, then ends it.
  static void Destroy(std::int64_t id);

  /// The engine's general OSD settings: on or off, and the auto-hide time in
  /// the engine's units, both unchanged.
  static void SetSettings(bool enable, std::int32_t autoHideTime);

  /// The most windows the engine keeps; its answer unchanged.
  [[nodiscard]] static std::int32_t GetMaxWindowCount();

  /// `id` is the window id: the engine's 32-bit window handle widened without
  /// sign, so it is never negative.
  using COnHideWindow = std::function<void(std::int64_t id)>;

  /// The engine hid a window by itself (after its auto-hide time, say). The
  /// window lives on. Raised on the engine's notification callback thread,
  /// before the engine goes on; what a subscriber throws is caught there.
  static inline selvane::Event<COnHideWindow> OnHideWindow;
};

}  // namespace SelvaneEngine
