// SPDX-License-Identifier: MIT
// The tree index Channels.ini as any bytes a file can hold.

#include "fuzz/support.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/storage/list.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  selvane::fuzzing::write_scratch("Channels.ini", data, size);
  const std::u16string directory = selvane::utf8_to_utf16(selvane::fuzzing::scratch_directory());
  const auto names = ChFormat::List::LoadTreeList(directory);
  for (const auto& name : names)
    if (name.empty()) __builtin_trap();
  return 0;
}
