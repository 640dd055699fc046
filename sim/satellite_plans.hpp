// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Real transponder plans for the world's satellites, read from the files
/// that Debian's dtv-scan-tables installs (`DIR/dvb-s/<Satellite>-<position>`,
/// DIR usually /usr/share/dvb). A satellite of the world whose position has
/// such files takes its transponders from them, with services generated on
/// each the same way on every run; the other satellites, and all of them
/// when no plans are chosen, keep the world's built-in plans.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dvbv5_plan.hpp"  // beside it, here and where it is installed

namespace selvane::sim {

/// The real plan of one satellite of the world.
struct satellite_plan {
  std::int32_t position = 0;  ///< the satellite's position in tenths of a degree east
  std::vector<std::u16string> files;     ///< names of the plan files it came from, in the order read
  std::vector<plan_entry> transponders;  ///< by frequency, then horizontal before vertical
};

/// A satellite file of the package holds at most a few hundred transponders;
/// more files than this at one position are not read.
inline constexpr std::size_t max_plan_files = 32;

/// Where this target finds the package: /usr/share/dvb, and on Windows
/// `Z:\usr\share\dvb`, where Wine shows the Linux file system. On a Windows
/// without Wine nothing is there and the built-in plans stand.
[[nodiscard]] std::filesystem::path default_plans_directory();

/// A position as the package's file names end: 192 is "19.2E", -50 "5.0W".
[[nodiscard]] std::string position_name(std::int32_t position);

/// The plans DIR/dvb-s holds for the world's satellites. A satellite's files
/// are those named "...-<position_name>", read in name order and merged: a
/// transponder within 2 MHz of one already taken on the same polarisation is
/// that transponder again (the tuner could not tell them apart). Satellites
/// without files, or whose files give no transponder, are left out; so is
/// everything when DIR or DIR/dvb-s cannot be listed.
[[nodiscard]] std::vector<satellite_plan> find_satellite_plans(const std::filesystem::path& dir);

/// Stops the engine and forgets everything, as reset() does, and gives the
/// satellites of find_satellite_plans(dir) their real plans. An empty `dir`
/// brings back the built-in plans. Returns the plans the world took.
std::vector<satellite_plan> use_satellite_plans(const std::filesystem::path& dir);

/// use_satellite_plans(dir) in the engine the process has bound, whose world
/// a tour walks. Elsewhere that engine is this copy; on Windows it is
/// SelvaneEngine.dll, with a world of its own: the DLL takes the plans
/// through its export selvane_sim_use_plans and this copy the same, so that
/// what this copy answers (transponder_plan) is what the engine receives.
/// None when the DLL cannot take them (none is loaded, it has no such
/// export, or it took another number of plans); this copy then goes back to
/// its built-in plans.
[[nodiscard]] std::optional<std::vector<satellite_plan>> bound_engine_use_satellite_plans(
    const std::filesystem::path& dir);

}  // namespace selvane::sim
