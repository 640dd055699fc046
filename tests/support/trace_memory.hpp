// SPDX-License-Identifier: MIT
// What the frames of a trace read take in memory, for the checks (a test and
// a fuzz target) that the reader keeps to what a file's size allows.
#pragma once

#include <cstddef>

#include "selvane/trace/trace_format.hpp"

namespace selvane::testing {

// Every buffer of the frames read, at its capacity.
inline std::size_t memory_of(const engine::trace::Contents& contents) {
  using namespace engine::trace;
  const auto of_memory = [](const Memory& m) { return m.before.capacity() + m.after.capacity(); };
  std::size_t bytes = contents.frames.capacity() * sizeof(Frame);
  for (const Frame& f : contents.frames) {
    bytes += f.arguments.capacity() * sizeof(Value) + of_memory(f.payload) + of_memory(f.result.memory);
    for (const Value& v : f.arguments) bytes += of_memory(v.memory);
  }
  return bytes;
}

}  // namespace selvane::testing
