// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The engine's on-screen-display windows.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "selvane/boundary/osd_records.hpp"
#include "selvane/core/event.hpp"
#include "selvane/core/geometry.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/plugins/plugin_notifications.hpp"

namespace SelvaneEngine {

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
