// SPDX-License-Identifier: MIT
// Records of the EPG stream as any bytes, delivered twice: the collection
// takes each start time once and reads no record past its bytes.

#include <cstring>
#include <memory>

#include "selvane/plugins/epg_stream.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using SelvaneEngine::EPGEventEngine;
  using SelvaneEngine::EPGStreamManager;
  auto record = std::make_unique<EPGEventEngine>();
  std::memset(static_cast<void*>(record.get()), 0, sizeof(EPGEventEngine));
  std::memcpy(static_cast<void*>(record.get()), data, size < sizeof(EPGEventEngine) ? size : sizeof(EPGEventEngine));
  // Mostly records of the right size, so that the fuzzer reaches the reader.
  if (size > 0 && (data[0] & 1) != 0) record->Size = EPGEventEngine::record_size;

  EPGStreamManager::Disable();
  SelvaneEngine::EPGStreamManager_StreamCallback(record.get());
  SelvaneEngine::EPGStreamManager_StreamCallback(record.get());
  const std::int32_t count = EPGStreamManager::GetCount();
  if (count > 1) __builtin_trap();
  if (count == 1) {
    const auto ev = EPGStreamManager::GetItem(0);
    if (!ev || !EPGStreamManager::FindObject(ev->m_Time)) __builtin_trap();
    if (ev->m_Caption->size() > 257 || ev->m_Text->size() > 2050) __builtin_trap();
  }
  return 0;
}
