#pragma once

// `selvane demo`: the library's whole tour against the simulated engine.

namespace selvane::tool {

// Binds the engine this build reaches: on Windows SelvaneEngine.dll from the
// program's directory, elsewhere the simulated engine in-process. False
// when there is none.
bool bind_engine();

// Runs `selvane demo [--dir DIR] [--json] [--plans [DVB_DIR]]`; `argv[0]`
// is "demo". --plans gives the satellites the real transponder plans of
// Debian's dtv-scan-tables in DVB_DIR (by default where this target finds
// the package), so the scan walks the real 19.2E plan. Returns the process
// exit code: 0 when every step worked.
int demo(int argc, char** argv);

}  // namespace selvane::tool
