// SPDX-License-Identifier: MIT
#include "selvane/media/av.hpp"

#include "selvane/boundary/binding.hpp"
#include "selvane/model/channel.hpp"

namespace SelvaneEngine {

using selvane::packed::from_bool8;
using selvane::packed::to_bool8;

// Forwards sound and picture requests to the engine through api() and translates the answers.
// Flags cross the boundary as one-byte booleans, through to_bool8 and from_bool8. Where the engine
// fills a record, the method zeroes a local one, passes its address and copies the fields into a
// new object for the caller. No result is kept here, so two reads in a row may differ.
bool AV::IsStarted() { return from_bool8(selvane::engine::api().AV_IsStared()); }

bool AV::GetMute() { return from_bool8(selvane::engine::api().AV_GetMute()); }

void AV::SetMute(bool v, bool needSave) { selvane::engine::api().AV_SetMute(to_bool8(v), to_bool8(needSave)); }

std::int32_t AV::GetVolume() { return selvane::engine::api().AV_GetVolume(); }

void AV::SetVolume(std::int32_t v, bool needSave) {
  selvane::engine::api().AV_SetVolume(v, to_bool8(needSave));
}

void AV::SetAudioChannel(const std::shared_ptr<CChannel>& ch, std::int32_t idx, bool set_first) {
  // The engine reads a whole channel record; without a channel there is
  // nothing sound to hand it.
  if (!ch) return;
  ChListFormat::TChannelInfoStruct rec{};
  ch->ToEngineFormat(&rec);
  selvane::engine::api().AV_SetAudioChannel(&rec, idx, to_bool8(set_first));
  // Has to follow the engine call, which gets the record by address and may change CurrentAudio in
  // it.
  ch->m_CurrentAudio = rec.CurrentAudio;
}

void AV::SetPictureParams(std::int32_t Brightness, std::int32_t Contrast, std::int32_t Saturation) {
  // The casts wrap instead of clamping: 300 arrives as 44, and -56 as 200.
  selvane::engine::api().AV_SetPictureParams(static_cast<std::uint8_t>(Brightness),
                                             static_cast<std::uint8_t>(Contrast),
                                             static_cast<std::uint8_t>(Saturation));
}

AV::CBuffersStatus AV::GetBufferInfo() {
  TBuffersStatus rec{};
  selvane::engine::api().AV_GetBufferInfo(&rec);
  CBuffersStatus status;
  status.m_TsBuffer = rec.TsBuffer;
  status.m_Cache = rec.Cache;
  status.m_CacheErrors = rec.CacheErrors;
  status.m_MultiplexorErrors = rec.MultiplexorErrors;
  status.m_bIsSyncRecord = from_bool8(rec.bIsSyncRecord);
  status.m_bIsDisabledVideoDecoder = from_bool8(rec.bIsDisabledVideoDecoder);
  return status;
}

void AV::SetSyncRecordMode(bool sync) { selvane::engine::api().AV_SetSyncRecordMode(to_bool8(sync)); }

void AV::SetDisableVideoDecoderMode(bool disable) {
  selvane::engine::api().AV_SetDisableVideoDecoderMode(to_bool8(disable));
}

bool AV::IsGraphInited() { return from_bool8(selvane::engine::api().AV_GraphInited()); }

void AV::MainWindowSysCommand(std::uint32_t cmd) { selvane::engine::api().AV_MainWindowSysCommand(cmd); }

std::shared_ptr<AV::CMediaChannelStatus> AV::GetChannelStatus() {
  TMediaChannelStatus rec{};
  // Set after the zeroing, which would clear it, and before the call, so that the engine finds the
  // record's byte size in it.
  rec.Size = sizeof(TMediaChannelStatus);
  // A false answer discards the record, so callers must test the pointer. A status with every flag
  // false is a different result: the engine answered and set none of them.
  if (!from_bool8(selvane::engine::api().AV_GetChannelStatus(&rec))) return nullptr;
  auto status = std::make_shared<CMediaChannelStatus>();
  status->m_bCrypted = from_bool8(rec.bCrypted);
  status->m_bNoKey = from_bool8(rec.bNoKey);
  status->m_bTrafficPressent = from_bool8(rec.bTrafficPressent);
  status->m_bMpeg2Sync = from_bool8(rec.bMpeg2Sync);
  status->m_bGraphRunning = from_bool8(rec.bGraphRunning);
  return status;
}

}  // namespace SelvaneEngine
