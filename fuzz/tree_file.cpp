// SPDX-License-Identifier: MIT
// A channel tree file as any bytes a file can hold.

#include "fuzz/support.hpp"
#include "selvane/storage/list.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string name = selvane::fuzzing::write_scratch("t.tree", data, size);
  if (const auto params = ChFormat::List::LoadTree(name)) {
    ChFormat::List::SaveTree(name, *params);
    if (!ChFormat::List::LoadTree(name)) __builtin_trap();
  }
  return 0;
}
