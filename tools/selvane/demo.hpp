#pragma once

// `selvane demo`: the library's whole tour against the simulated engine.

namespace selvane::tool {

// Binds the engine this build reaches: on Windows SelvaneEngine.dll from the
// program's directory, elsewhere the simulated engine in-process. False
// when there is none.
bool bind_engine();

// Runs `selvane demo [--dir DIR] [--json]`; `argv[0]` is "demo". Returns
// the process exit code: 0 when every step worked.
int demo(int argc, char** argv);

}  // namespace selvane::tool
