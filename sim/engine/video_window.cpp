// SPDX-License-Identifier: MIT
// The video window: a child window of the engine's own in the application's
// host window. Its key and mouse messages go to the window procedure the
// application handed over, with the host window as the window they are
// for, so what the procedure passes on reaches the application's window and
// never comes back here. A screenshot is a bitmap file of the test card the
// tuned channel shows: its name and the engine clock's time on colour bars.

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "selvane/platform/file_replace.hpp"
#include "sim/engine/clock.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/media.hpp"
#include "sim/engine/paths.hpp"
#include "sim/engine/state.hpp"
#include "sim/media/test_card.hpp"
#include "sim/media/video_coding.hpp"

namespace selvane::sim {
namespace {

constexpr char16_t video_class[] = u"SelvaneSimVideoWindow";
constexpr UINT key_first = 0x0100;    // WM_KEYDOWN
constexpr UINT key_last = 0x0109;     // WM_UNICHAR
constexpr UINT mouse_first = 0x0200;  // WM_MOUSEMOVE
constexpr UINT mouse_last = 0x020E;   // WM_MOUSEHWHEEL

LRESULT SELVANE_STDCALL video_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  media_state& media = state().media;
  if (window == media.video_window) {
    if (message == WM_DESTROY) {
      // The host window went, and its children with it.
      media.video_window = nullptr;
      media.video_parent = nullptr;
    } else if (media.video_procedure != nullptr &&
               ((message >= key_first && message <= key_last) || (message >= mouse_first && message <= mouse_last))) {
      return media.video_procedure(media.video_parent, message, wparam, lparam);
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A class outlives the engine that registered it: a DLL unloaded and loaded
// again elsewhere would find its old class, whose procedure points into
// code that is gone, and every window made of it would fail. So the class
// lives only while the engine has a video window.
void register_video_class() {
  UnregisterClassW(platform::wide(video_class), GetModuleHandleW(nullptr));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &video_window_procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = platform::wide(video_class);
  RegisterClassExW(&wc);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 24-bit bottom-up BMP of the picture.
std::vector<std::uint8_t> bitmap_file(const video::rgb_picture& picture) {
  const auto width = static_cast<std::size_t>(picture.width);
  const auto height = static_cast<std::size_t>(picture.height);
  const std::size_t row = (width * 3 + 3) / 4 * 4;
  const std::size_t pixels = row * height;
  std::vector<std::uint8_t> bmp(54 + pixels, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  put32(bmp, 10, 54);  // where the pixels start
  put32(bmp, 14, 40);  // BITMAPINFOHEADER
  put32(bmp, 18, static_cast<std::uint32_t>(width));
  put32(bmp, 22, static_cast<std::uint32_t>(height));
  bmp[26] = 1;   // planes
  bmp[28] = 24;  // bits per pixel
  put32(bmp, 34, static_cast<std::uint32_t>(pixels));
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* line = bmp.data() + 54 + row * (height - 1 - y);
    const std::uint8_t* source = picture.rgb.data() + width * 3 * y;
    for (std::size_t x = 0; x < width; ++x) {
      line[x * 3] = source[x * 3 + 2];  // blue first
      line[x * 3 + 1] = source[x * 3 + 1];
      line[x * 3 + 2] = source[x * 3];
    }
  }
  return bmp;
}

}  // namespace

void destroy_video_window() {
  media_state& media = state().media;
  const HWND window = media.video_window;
  media.video_window = nullptr;
  media.video_parent = nullptr;
  media.video_procedure = nullptr;
  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
  UnregisterClassW(platform::wide(video_class), GetModuleHandleW(nullptr));
}

}  // namespace selvane::sim

namespace selvane::sim::functions {

bool8 SELVANE_STDCALL VideoWindow_Create(std::uint32_t style, RECT* rect, HWND parent, WNDPROC procedure) {
  if (!state().started || rect == nullptr || parent == nullptr || !IsWindow(parent)) return 0;
  destroy_video_window();
  register_video_class();
  const RECT area = *rect;
  const HWND window = CreateWindowExW(0, platform::wide(video_class), platform::wide(u""), style, area.left, area.top,
                                      std::max<LONG>(0, area.right - area.left), std::max<LONG>(0, area.bottom - area.top),
                                      parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return 0;
  media_state& media = state().media;
  media.video_window = window;
  media.video_parent = parent;
  media.video_procedure = procedure;
  media.video_rect = area;
  return 1;
}

// Without a rectangle the window keeps where it is.
bool8 SELVANE_STDCALL VideoWindow_MoveWindow(RECT* rect) {
  media_state& media = state().media;
  if (media.video_window == nullptr) return 0;
  if (rect != nullptr) media.video_rect = *rect;
  return 1;
}

// The picture at the video window's size, as a bitmap file at `file_name`.
bool8 SELVANE_STDCALL VideoWindow_CreateScreenShot(const char16_t* file_name) {
  const engine_state& s = state();
  if (s.media.video_window == nullptr || !s.channel || s.channel->VideoPID == 0 || file_name == nullptr) return 0;
  const auto path = native_path(file_name);
  if (!path) return 0;
  const RECT& r = s.media.video_rect;
  const std::int32_t width = std::clamp<std::int32_t>(r.right - r.left, 1, 1920);
  const std::int32_t height = std::clamp<std::int32_t>(r.bottom - r.top, 1, 1080);
  const video::rgb_picture card =
      video::test_card(width, height, s.channel->Caption.read(), video::clock_time_text(clock_filetime(clock_now())));
  const std::vector<std::uint8_t> bmp = bitmap_file(card);
  return platform::replace_file(path->u16string(),
                                std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()))
             ? 1
             : 0;
}

}  // namespace selvane::sim::functions
