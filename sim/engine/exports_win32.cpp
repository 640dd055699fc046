// SPDX-License-Identifier: MIT
// The exports of SelvaneEngine.dll: every engine function under the name
// that the DLL's module-definition file makes _Name@N, each a jump through
// the simulated engine's table. A jump keeps the caller's stack and return
// address as they are, so the table's stdcall function takes the arguments
// and cleans them up itself, whatever they are; no export needs to know its
// parameters.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "sim/satellite_plans.hpp"
#include "sim/sim.hpp"

#if !defined(_WIN32) || !defined(__i386__)
#error "the engine DLL's exports are for 32-bit x86 Windows"
#endif

// The address each export jumps to, under a C name the jump can spell.
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  extern "C" { decltype(selvane::engine::EngineApi::Name) selvane_sim_target_##Name = nullptr; }
#include "selvane/boundary/engine_functions.def"

namespace {

// Runs when the DLL is loaded, before any export can be called.
[[maybe_unused]] const bool targets_set = [] {
  const selvane::engine::EngineApi& table = selvane::sim::engine_table();
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) selvane_sim_target_##Name = table.Name;
#include "selvane/boundary/engine_functions.def"
  return true;
}();

}  // namespace

using namespace selvane::engine;

// A naked body holds nothing but the jump; the parameters are the callee's.
#pragma GCC diagnostic ignored "-Wunused-parameter"

#define SELVANE_ENGINE_FUNCTION(Result, Name, Params)                 \
  extern "C" [[gnu::naked]] Result SELVANE_STDCALL Name Params {      \
    asm("jmp *_selvane_sim_target_" #Name);                           \
  }
#include "selvane/boundary/engine_functions.def"

// For tests: stops the engine and forgets everything, as a fresh load.
extern "C" void selvane_sim_reset() { selvane::sim::reset(); }

// For the programs that load this DLL: stops the engine, forgets everything
// and gives the world's satellites the real plans in the folder `dir`
// (a zero-terminated UTF-16 path; null or empty: the built-in plans, as a
// fresh load). Returns how many satellites took a real plan.
extern "C" std::int32_t selvane_sim_use_plans(const wchar_t* dir) {
  const std::filesystem::path folder = dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
  return static_cast<std::int32_t>(selvane::sim::use_satellite_plans(folder).size());
}

// For tests: the OSD window `handle`. Its width, height and whether it is
// shown (0 or 1) go into info[0], info[1] and info[2], and as many of its
// pixels as `capacity` holds into `pixels`, top row first. Answers the
// window's pixel count, or -1 when there is no such window.
extern "C" std::int32_t selvane_sim_osd_window(std::uint32_t handle, std::int32_t* info, std::uint32_t* pixels,
                                               std::int32_t capacity) {
  const auto window = selvane::sim::osd_window(handle);
  if (!window || info == nullptr) return -1;
  const std::vector<std::uint32_t>& canvas = window->canvas.pixels;
  info[0] = window->canvas.width;
  info[1] = window->canvas.height;
  info[2] = window->visible ? 1 : 0;
  if (pixels != nullptr && capacity > 0)
    std::copy_n(canvas.begin(), std::min(canvas.size(), static_cast<std::size_t>(capacity)), pixels);
  return static_cast<std::int32_t>(canvas.size());
}

// For tests: drives the engine's clock (see sim::advance_clock).
extern "C" void selvane_sim_advance_clock(std::uint32_t milliseconds) { selvane::sim::advance_clock(milliseconds); }
