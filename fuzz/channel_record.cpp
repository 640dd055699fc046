// SPDX-License-Identifier: MIT
// A channel record as any 884 bytes, and every query of the channel made
// from it.

#include <cstring>

#include "selvane/model/channel.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ChListFormat::TChannelInfoStruct record{};
  std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
  const SelvaneEngine::CChannel channel(&record);
  (void)channel.GetChannelType();
  (void)channel.GetImageIndex();
  (void)channel.GetAudioPid();
  (void)channel.IsAc3();
  (void)channel.IsDishNetwork2();
  (void)SelvaneEngine::CChannel::IsEmptyName(channel.m_Caption);
  if (channel.m_LngStreams) {
    if (channel.m_LngStreams->size() > 40) __builtin_trap();
    for (const auto& stream : *channel.m_LngStreams) {
      (void)stream.GetChannelNumber();
      (void)stream.IsSubtitleStream();
      (void)stream.m_LanguageID.GetLanguageID();
    }
  }
  // Written back and read again, the channel stays the same channel; a
  // caption that filled its field comes back cut by its terminator.
  ChListFormat::TChannelInfoStruct again;
  channel.ToEngineFormat(&again);
  const SelvaneEngine::CChannel back(&again);
  if (back.m_ID.CompareID(channel.m_ID) != 0 || !channel.m_Caption->starts_with(*back.m_Caption) ||
      back.m_Caption->size() + 2 < channel.m_Caption->size())
    __builtin_trap();
  (void)channel.m_ID.GetAsString();
  return 0;
}
