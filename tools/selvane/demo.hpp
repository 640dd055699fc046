// SPDX-License-Identifier: MIT
#pragma once

// `selvane demo`: the library's whole tour against the simulated engine.

#include <filesystem>
#include <optional>
#include <string>

namespace selvane::tool {

// Binds the engine this build reaches: on Windows SelvaneEngine.dll from the
// program's directory, elsewhere the simulated engine in-process. False
// when there is none.
bool bind_engine();

// From now on bind_engine() leaves the binding as it is: the replay of a
// trace has bound its own engine for the tour.
void use_bound_engine();

// Runs `selvane demo [--dir DIR] [--json] [--plans [DVB_DIR]] [--trace FILE]`; `argv[0]`
// is "demo". --plans gives the satellites the real transponder plans of
// Debian's dtv-scan-tables in DVB_DIR (by default where this target finds
// the package), so the scan walks the real 19.2E plan. Returns the process
// exit code: 0 when every step worked. --trace records the engine boundary
// of the tour into FILE.
int demo(int argc, char** argv);

// Runs the tour of a trace again, as `selvane trace replay` does: its files
// go into `dir`, while the engine is told the folder `recorded_dir` the
// recorded tour told it, so that the calls match; that folder is only named,
// never written. `plans` as demo's --plans.
int rerun_tour(const std::filesystem::path& dir, const std::filesystem::path& recorded_dir,
               const std::optional<std::filesystem::path>& plans);

// The file the tour leaves in its folder: a folder that holds it is the
// tour's to write in again.
inline constexpr const char* tour_marker = ".selvane-tour";

// Makes `dir` for the tour, with the folders above it, and leaves the
// marker in it; why not, when the folder is refused or cannot be made, and
// then nothing is changed. A folder with a player's channel files (or
// guide) and no marker is the player's, and refused.
[[nodiscard]] std::optional<std::string> prepare_tour_folder(const std::filesystem::path& dir);

}  // namespace selvane::tool
