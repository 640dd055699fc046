// SPDX-License-Identifier: MIT
// What tests and the demo look at in the engine the process has bound.

#include <vector>

#include "sim/sim.hpp"

#if defined(_WIN32)
#include "selvane/platform/win32api.hpp"
#endif

namespace selvane::sim {

// Reads one on-screen window, a flag and its pixels, from the engine in use. On Windows that is
// the DLL already loaded in the process, asked twice through its export: first without a buffer
// for size and pixel count, then to fill the canvas.
std::optional<osd_window_view> bound_engine_osd_window(std::uint32_t handle) {
#if defined(_WIN32)
  using view_window_function = std::int32_t (*)(std::uint32_t, std::int32_t*, std::uint32_t*, std::int32_t);
  const HMODULE module = GetModuleHandleW(L"SelvaneEngine.dll");
  if (module == nullptr) return std::nullopt;
  const auto view_window = reinterpret_cast<view_window_function>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "selvane_sim_osd_window")));
  if (view_window == nullptr) return std::nullopt;
  std::int32_t info[3] = {};
  const std::int32_t count = view_window(handle, info, nullptr, 0);
  if (count < 0) return std::nullopt;
  osd_window_view view{info[2] != 0, Bitmap{info[0], info[1], std::vector<std::uint32_t>(static_cast<std::size_t>(count))}};
  // A count unlike the first call's means the window changed in between, so the result is dropped.
  if (view_window(handle, info, view.canvas.pixels.data(), count) != count) return std::nullopt;
  return view;
#else
  return osd_window(handle);
#endif
}

}  // namespace selvane::sim
