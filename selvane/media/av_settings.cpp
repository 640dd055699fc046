// SPDX-License-Identifier: MIT
// The settings record of the audio and video output and the engine's list
// of media filters.

#include <algorithm>
#include <cstring>

#include "selvane/boundary/binding.hpp"
#include "selvane/media/av.hpp"
#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {
namespace {

using selvane::packed::from_bool8;
using selvane::packed::to_bool8;

// Converts the output's settings and the engine's filter list between packed records and the
// library's objects. GetSettings and GetDefaultSettings zero a record, let the engine fill it and
// pass it to FromEngine; SetSettings goes the other way through ToEngine. Both conversions list
// the same fields, so a new setting needs a line in each. Filter identities pass through id_of and
// guid_of, which the enumeration shares. The capacity here sizes the enumeration's buffer, is told
// to the engine and limits how many entries are read back.
constexpr std::int32_t filter_list_capacity = 100;

// Takes the GUID by value, so FromGuid gets the address of a local copy and not of a field inside
// an engine record.
AV::CDsFilterID id_of(GUID guid) {
  AV::CDsFilterID id;
  id.FromGuid(&guid);
  return id;
}

GUID guid_of(const AV::CDsFilterID& id) {
  GUID guid{};
  id.ToGuid(&guid);
  return guid;
}

}  // namespace

void AV::CDsFilterID::FromGuid(const GUID* guid) {
  // The host is little-endian, so the GUID's memory bytes are the halves.
  std::memcpy(&m_IDLo, reinterpret_cast<const unsigned char*>(guid), 8);
  // Bytes 8 to 15 form the high half. For a GUID whose memory bytes are 00, 01, 02 up to 0F,
  // m_IDLo becomes 0x0706050403020100 and m_IDHi 0x0F0E0D0C0B0A0908; GetHmID then gives
  // 0x03020100.
  std::memcpy(&m_IDHi, reinterpret_cast<const unsigned char*>(guid) + 8, 8);
}

// The exact inverse of FromGuid: the bytes go back in the same order, so a GUID survives the round
// trip unchanged. The target must have room for 16 bytes, and all of them are overwritten.
void AV::CDsFilterID::ToGuid(GUID* guid) const {
  std::memcpy(reinterpret_cast<unsigned char*>(guid), &m_IDLo, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(guid) + 8, &m_IDHi, 8);
}

// Does not clear `rec` first, so bytes outside the assigned fields keep what the caller left
// there; SetSettings passes a zeroed record for that reason.
void AV::CSettings::ToEngine(TAVSettings* rec) const {
  rec->Volume = m_Volume;
  rec->Mute = to_bool8(m_Mute);
  rec->SoundControl = static_cast<TAVSettings::ESoundControl>(m_SoundControl);
  rec->LineID = m_LineID;
  rec->VideoOnMonitor = static_cast<TAVSettings::EDirectDrawMode>(m_VideoOnMonitor);
  // Values outside 0 to 255 do not survive a round trip: -1 is written as 255, and FromEngine
  // would read 255 back.
  rec->Brightness = static_cast<std::uint8_t>(m_dwBrightness);
  rec->Contrast = static_cast<std::uint8_t>(m_dwContrast);
  rec->Saturation = static_cast<std::uint8_t>(m_dwSaturation);
  rec->TsBufferSize = m_TsBufferSize;
  rec->MinCacheSize = m_MinCacheSize;
  rec->CacheSize = m_CacheSize;
  rec->TsFileName.write(m_TsFileName);
  rec->bInMemory = to_bool8(m_bInMemory);
  // No member of CSettings holds this byte, so a 0 that the engine had here becomes 1 once
  // settings are read and set again.
  rec->Flag2041 = 1;
  rec->VideoGraph.write(m_VideoGraph);
  rec->VideoAC3Graph.write(m_VideoAC3Graph);
  rec->VideoAvcGraph.write(m_VideoAvcGraph);
  rec->RadioGraph.write(m_RadioGraph);
  rec->VrType = static_cast<TAVSettings::ERenderType>(m_VrType);
  rec->LetterBoxMode = static_cast<TAVSettings::ELetterBox>(m_LetterBoxMode);
  rec->MaxRecordSpeed = m_MaxRecordSpeed;
  rec->TopBottomBorder = m_TopBottomBorder;
  rec->LeftRightBorder = m_LeftRightBorder;
  rec->bCustomGraphMode = to_bool8(m_bCustomGraphMode);
  // Settings made without arguments have no renderer: it goes as the empty
  // name with a zero identity rather than failing.
  const CDsFilterInfo no_renderer;
  // Binds to one of two existing objects without copying; no_renderer therefore has to stay alive
  // until the identity and name are written below.
  const CDsFilterInfo& renderer = m_AudioRender ? *m_AudioRender : no_renderer;
  rec->AudioRenderID = guid_of(renderer.m_ID);
  rec->AudioRenderName.write(renderer.m_Name);
  rec->VideoMpeg2Guid = guid_of(m_VideoMpeg2Guid);
  rec->VideoH264Guid = guid_of(m_VideoH264Guid);
  rec->AudioMpaGuid = guid_of(m_AudioMpaGuid);
  rec->AudioAc3Guid = guid_of(m_AudioAc3Guid);
}

void AV::CSettings::FromEngine(const TAVSettings* rec) {
  m_Volume = rec->Volume;
  m_Mute = from_bool8(rec->Mute);
  m_SoundControl = static_cast<ESoundCOntrol>(rec->SoundControl);
  m_LineID = rec->LineID;
  m_VideoOnMonitor = static_cast<EDD_ENABLE_MODE>(rec->VideoOnMonitor);
  m_dwBrightness = rec->Brightness;
  m_dwContrast = rec->Contrast;
  m_dwSaturation = rec->Saturation;
  m_TsBufferSize = rec->TsBufferSize;
  m_MinCacheSize = rec->MinCacheSize;
  m_CacheSize = rec->CacheSize;
  m_TsFileName = rec->TsFileName.read();
  m_bInMemory = from_bool8(rec->bInMemory);
  m_VideoGraph = rec->VideoGraph.read();
  m_VideoAC3Graph = rec->VideoAC3Graph.read();
  m_VideoAvcGraph = rec->VideoAvcGraph.read();
  m_RadioGraph = rec->RadioGraph.read();
  // The number is not checked against the enumerators: 7 would be stored as 7, so a switch over
  // m_VrType needs a default branch.
  m_VrType = static_cast<ERenderType>(rec->VrType);
  m_LetterBoxMode = static_cast<ELetterBox>(rec->LetterBoxMode);
  m_MaxRecordSpeed = rec->MaxRecordSpeed;
  m_TopBottomBorder = rec->TopBottomBorder;
  m_LeftRightBorder = rec->LeftRightBorder;
  m_bCustomGraphMode = from_bool8(rec->bCustomGraphMode);
  // A new object instead of writing through the old pointer: copies of a CSettings share their
  // m_AudioRender, and filling it in place would change those copies too.
  m_AudioRender = std::make_shared<CDsFilterInfo>();
  m_AudioRender->m_Name = rec->AudioRenderName.read();
  m_AudioRender->m_ID = id_of(rec->AudioRenderID);
  m_VideoMpeg2Guid = id_of(rec->VideoMpeg2Guid);
  m_VideoH264Guid = id_of(rec->VideoH264Guid);
  m_AudioMpaGuid = id_of(rec->AudioMpaGuid);
  m_AudioAc3Guid = id_of(rec->AudioAc3Guid);
}

AV::CSettings AV::GetSettings() {
  // Zeroed because the call reports no failure here: whatever the engine leaves unwritten must
  // still be readable by FromEngine.
  TAVSettings rec{};
  selvane::engine::api().AV_GetSettings(&rec);
  CSettings settings;
  settings.FromEngine(&rec);
  return settings;
}

AV::CSettings AV::GetDefaultSettings() {
  TAVSettings rec{};
  selvane::engine::api().AV_GetDefaultSettings(&rec);
  CSettings settings;
  settings.FromEngine(&rec);
  return settings;
}

void AV::SetSettings(const CSettings& settings) {
  TAVSettings rec{};
  settings.ToEngine(&rec);
  selvane::engine::api().AV_SetSettings(&rec);
}

std::vector<std::shared_ptr<AV::CDsFilterInfo>> AV::EnumDsFilters(EDsFilterType type) {
  std::vector<std::shared_ptr<CDsFilterInfo>> filters;
  // 11600 bytes: on the heap rather than the caller's stack, released on return.
  const auto items = std::make_unique<TDsFilterItem[]>(filter_list_capacity);
  const std::int32_t count = selvane::engine::api().AV_EnumDsFilters(
      items.get(), filter_list_capacity, static_cast<std::int32_t>(type));
  // Never more than the room the engine was given.
  const std::int32_t filled = std::clamp(count, 0, filter_list_capacity);
  // Relies on the clamp above: an answer of -1 has become 0, while cast directly to std::size_t it
  // would ask for an enormous reservation. An answer of 130 has become 100, so the loop stays
  // inside the buffer.
  filters.reserve(static_cast<std::size_t>(filled));
  for (std::int32_t i = 0; i < filled; ++i) {
    auto info = std::make_shared<CDsFilterInfo>();
    info->m_Name = items[static_cast<std::size_t>(i)].Name.read();
    info->m_ID = id_of(items[static_cast<std::size_t>(i)].ID);
    filters.push_back(std::move(info));
  }
  return filters;
}

}  // namespace SelvaneEngine
