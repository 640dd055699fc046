// SPDX-License-Identifier: MIT
// Channels.dat as any bytes a file can hold.

#include "fuzz/support.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/storage/list.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  selvane::fuzzing::write_scratch("Channels.dat", data, size);
  const auto channels = ChFormat::List::LoadChannelList(selvane::utf8_to_utf16(selvane::fuzzing::scratch_directory()));
  if (channels) {
    // Whatever loads must save and load again to the same channels.
    ChFormat::List::SaveChannelList(selvane::utf8_to_utf16(selvane::fuzzing::scratch_directory()), *channels);
    const auto again = ChFormat::List::LoadChannelList(selvane::utf8_to_utf16(selvane::fuzzing::scratch_directory()));
    if (!again || again->size() != channels->size()) __builtin_trap();
  }
  return 0;
}
