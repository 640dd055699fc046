// SPDX-License-Identifier: MIT
// OSD windows of the simulated engine: each keeps a canvas of its size, onto
// which block copies from the application's memory DC land between
// OSD_Canvas_BeginDraw and OSD_Canvas_EndDraw. Nothing is put on a screen;
// the canvas is what a test looks at.
//
// Switching the OSD off hides every shown window; the engine reports each
// as hidden by itself (1171 with lParam 0), as it does when a window's
// auto-hide time runs out.

#include <algorithm>
#include <vector>

#include "selvane/platform/bitmap.hpp"
#include "selvane/plugins/osd.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/notifications.hpp"
#include "sim/sim.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim {
namespace {

using engine::notification_codes::CMD_OSD_WINDOW_HIDE;

// The largest canvas a window gets, per side: a full HD screen and more.
constexpr std::int64_t max_canvas_side = 4096;

osd_window_state* find_window(std::uint32_t handle) {
  auto& windows = state().plugins.osd_windows;
  const auto found = windows.find(handle);
  return found != windows.end() ? &found->second : nullptr;
}

// Copies the part of `source` at (sx, sy), width by height, that lies in
// both bitmaps onto `target` at (x, y). In 64 bits: no position the
// application passes overflows.
void copy_pixels(const Bitmap& source, std::int64_t sx, std::int64_t sy, Bitmap& target, std::int64_t x,
                 std::int64_t y, std::int64_t width, std::int64_t height) {
  const std::int64_t first_column = std::max({std::int64_t{0}, -x, -sx});
  const std::int64_t end_column = std::min({width, std::int64_t{target.width} - x, std::int64_t{source.width} - sx});
  const std::int64_t first_row = std::max({std::int64_t{0}, -y, -sy});
  const std::int64_t end_row = std::min({height, std::int64_t{target.height} - y, std::int64_t{source.height} - sy});
  for (std::int64_t r = first_row; r < end_row; ++r)
    for (std::int64_t c = first_column; c < end_column; ++c)
      target.pixels[static_cast<std::size_t>((y + r) * target.width + x + c)] =
          source.pixels[static_cast<std::size_t>((sy + r) * source.width + sx + c)];
}

}  // namespace

std::optional<osd_window_view> osd_window(std::uint32_t handle) {
  const osd_window_state* window = find_window(handle);
  if (window == nullptr) return std::nullopt;
  return osd_window_view{window->visible, window->canvas};
}

namespace functions {

std::uint32_t SELVANE_STDCALL OSD_AddWindow(SelvaneEngine::TCreateOSDWindowParams* create,
                                           SelvaneEngine::TOSDWindowParams* params) {
  plugins_state& plugins = state().plugins;
  if (!state().started || create == nullptr || params == nullptr) return 0;
  if (plugins.osd_windows.size() >= static_cast<std::size_t>(max_osd_windows)) return 0;
  const SelvaneEngine::TOSDWindowParams description = *params;
  const std::int64_t width = std::int64_t{description.Rect.right} - description.Rect.left;
  const std::int64_t height = std::int64_t{description.Rect.bottom} - description.Rect.top;
  if (width <= 0 || height <= 0 || width > max_canvas_side || height > max_canvas_side) return 0;

  osd_window_state window;
  window.name = description.Name.read();
  window.left = description.Rect.left;
  window.top = description.Rect.top;
  window.id = create->ID;
  window.radio_mode = create->bRadioMode != 0;
  window.auto_hide = create->bAutoHide != 0;
  window.transparency = description.Transparency;
  window.transparency_colour = description.TransparencyColor;
  window.canvas.width = static_cast<std::int32_t>(width);
  window.canvas.height = static_cast<std::int32_t>(height);
  window.canvas.pixels.assign(static_cast<std::size_t>(width * height), 0);
  const std::uint32_t handle = plugins.next_osd_window++;
  plugins.osd_windows.emplace(handle, std::move(window));
  return handle;
}

void SELVANE_STDCALL OSD_DeleteWindow(std::uint32_t window) { state().plugins.osd_windows.erase(window); }

// A shown window stays hidden while the OSD is off.
void SELVANE_STDCALL OSD_Window_Show(std::uint32_t window) {
  if (osd_window_state* w = find_window(window); w != nullptr && state().plugins.osd_enabled) w->visible = true;
}

void SELVANE_STDCALL OSD_Window_Hide(std::uint32_t window) {
  if (osd_window_state* w = find_window(window)) w->visible = false;
}

void SELVANE_STDCALL OSD_Canvas_BeginDraw(std::uint32_t window) {
  if (osd_window_state* w = find_window(window)) w->drawing = true;
}

void SELVANE_STDCALL OSD_Canvas_EndDraw(std::uint32_t window) {
  if (osd_window_state* w = find_window(window)) w->drawing = false;
}

// Copies from the bitmap selected into `source`. Only a plain copy
// (SRCCOPY), only while the window is being drawn.
bool8 SELVANE_STDCALL OSD_Canvas_BitBlt(std::uint32_t window, std::int32_t x, std::int32_t y, std::int32_t width,
                                        std::int32_t height, HDC source, std::int32_t source_x,
                                        std::int32_t source_y, std::uint32_t rop) {
  osd_window_state* w = find_window(window);
  if (w == nullptr || !w->drawing || rop != SRCCOPY || source == nullptr) return 0;
  const auto selected = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
  // A copy of the pixels; the bitmap stays the application's.
  const std::optional<Bitmap> pixels = platform::bitmap_from_handle(selected);
  if (!pixels) return 0;
  copy_pixels(*pixels, source_x, source_y, w->canvas, x, y, width, height);
  return 1;
}

std::int32_t SELVANE_STDCALL OSD_Canvas_GetMaxWindowCount() { return max_osd_windows; }

void SELVANE_STDCALL OSD_SetSettings(bool8 enable, std::int32_t auto_hide_time) {
  plugins_state& plugins = state().plugins;
  plugins.osd_enabled = enable != 0;
  plugins.osd_auto_hide_time = auto_hide_time;
  if (plugins.osd_enabled) return;
  std::vector<std::uint32_t> hidden;
  for (auto& [handle, window] : plugins.osd_windows) {
    if (!window.visible) continue;
    window.visible = false;
    hidden.push_back(handle);
  }
  // Told after the walk: a subscriber may destroy windows.
  for (const std::uint32_t handle : hidden) notify(CMD_OSD_WINDOW_HIDE, static_cast<WPARAM>(handle), 0);
}

}  // namespace functions
}  // namespace selvane::sim
