// SPDX-License-Identifier: MIT
// Uses the library built as a subproject, and the simulated engine when the
// parent asked for it.

#include <selvane/selvane.hpp>
#if defined(PARENT_WANTS_SIM)
#include <selvane/sim/sim.hpp>
#endif

#include <cstdio>

int main() {
  SelvaneEngine::CChannelID id;
  if (!id.PutFromString(std::u16string(u"{1,2,3,4,5,6 dev 2,0,7,0,0}"))) return 1;
#if defined(PARENT_WANTS_SIM)
  selvane::engine::bind(selvane::sim::engine_table());
  if (!selvane::engine::missing_functions().empty()) return 1;
  std::puts("simulated engine bound");
#endif
  std::puts(selvane::utf16_to_utf8(id.GetAsString()).c_str());
  return 0;
}
