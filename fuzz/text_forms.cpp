// SPDX-License-Identifier: MIT
// The text forms of channel ids and IP addresses as any UTF-16 text.

#include "fuzz/support.hpp"
#include "selvane/model/channel_id.hpp"
#include "selvane/model/ip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = selvane::fuzzing::as_utf16(data, size);
  SelvaneEngine::CChannelID id;
  if (id.PutFromString(text)) {
    // What parses prints and parses back to the same id.
    SelvaneEngine::CChannelID again;
    if (!again.PutFromString(id.GetAsString())) __builtin_trap();
    again.m_PCR = id.m_PCR;
    if (!(again == id)) __builtin_trap();
  }
  SelvaneEngine::CIP ip;
  if (ip.IpFromString(text)) {
    SelvaneEngine::CIP again;
    if (!again.IpFromString(ip.IpToString()) || !(again == ip)) __builtin_trap();
  }
  return 0;
}
