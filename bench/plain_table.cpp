// SPDX-License-Identifier: MIT
// The baseline of the untraced call: an engine table in a translation unit
// of its own, reached through an accessor as the facades reach theirs, and
// never touched by a trace.

#include "selvane/boundary/binding.hpp"

namespace selvane::bench {

engine::EngineApi& plain_table() {
  static engine::EngineApi table;
  return table;
}

const engine::EngineApi& plain_api() { return plain_table(); }

}  // namespace selvane::bench
