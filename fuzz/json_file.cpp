// SPDX-License-Identifier: MIT
// The tool's JSON channel reader on any file, and every writer on what it read.

#include "fuzz/tool_formats.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  selvane::fuzzing::read_then_write_every_format("json", data, size);
  return 0;
}
