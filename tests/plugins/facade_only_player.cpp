// SPDX-License-Identifier: MIT
// A player that includes one plug-in facade, subscribes to its event and
// calls none of the facades' functions: the engine's notification reaches
// the event all the same. Exit status 0 when it did.
#include <cstdint>
#include <cstdio>

#include "selvane/engine/notification.hpp"
#include "selvane/plugins/osd.hpp"

int main() {
  std::int64_t hidden = -1;
  SelvaneEngine::OSD::OnHideWindow.subscribe([&](std::int64_t id) { hidden = id; });
  const std::int32_t answer = SelvaneEngine::CmdCallBackProc(1171, 7, 0);
  if (answer != 1 || hidden != 7) {
    std::fprintf(stderr, "facade_only_player: answer %d, window %lld hidden\n", static_cast<int>(answer),
                 static_cast<long long>(hidden));
    return 1;
  }
  return 0;
}
