// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The simulated engine: an engine of our own that answers the engine
/// functions as the real engine behaves, over a built-in world of devices,
/// satellites, networks and services (sim/world.hpp), so the library, the
/// tool and an application run with no hardware and no closed binary.
///
/// Posix binds it in-process: engine::bind(sim::engine_table()). On Windows
/// it is also the library SelvaneEngine.dll, which exports every function
/// under its decorated name, selvane_sim_reset, selvane_sim_osd_window and
/// selvane_sim_advance_clock (which drives the engine's clock) for tests, and
/// selvane_sim_use_plans to choose real transponder plans
/// (sim/satellite_plans.hpp).

#include <cstdint>
#include <optional>

#include "selvane/boundary/binding.hpp"
#include "selvane/core/geometry.hpp"

namespace selvane::sim {

/// The table of the simulated engine: every engine function, those the
/// simulation does not cover yet answering zero, false or null.
[[nodiscard]] const engine::EngineApi& engine_table();

/// Stops the engine and brings it back to the state of a fresh load, for
/// tests that need one: the built-in transponder plans included, its clock
/// at the machine's pace again.
void reset();

/// What an OSD window of this engine shows: whether it is shown, and its
/// canvas, the window's size, with what was drawn on it (ARGB, top row
/// first; transparent black where nothing was).
struct osd_window_view {
  bool visible = false;  ///< shown on the screen
  Bitmap canvas;         ///< what it holds, at the window's size
};

/// The OSD window with this handle in this copy of the engine, or none.
[[nodiscard]] std::optional<osd_window_view> osd_window(std::uint32_t handle);

/// The same of the engine the process has bound: on Windows that of the
/// SelvaneEngine.dll loaded (through its export selvane_sim_osd_window),
/// elsewhere this one. None also when no such engine is loaded.
[[nodiscard]] std::optional<osd_window_view> bound_engine_osd_window(std::uint32_t handle);

/// For tests: the engine's clock stands still from now on and moves only by
/// `milliseconds` at each call, and what runs by it (playback, time shift,
/// the recording's file) moves with it, until reset().
void advance_clock(std::uint32_t milliseconds);

}  // namespace selvane::sim
