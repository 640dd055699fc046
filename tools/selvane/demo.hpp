#pragma once

// `selvane demo`: the library's whole tour against the simulated engine.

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

// The file the tour leaves in its folder: a replay of a tour's trace runs
// the tour again only in a folder that holds it (or in none yet), since a
// trace names its folder and may come from anywhere.
inline constexpr const char* tour_marker = ".selvane-tour";

}  // namespace selvane::tool
