// SPDX-License-Identifier: MIT
// Audio and video output: volume and mute, the audio stream of the tuned
// channel, picture values, the state of the buffers and of the channel, the
// settings record and the media filters the engine offers.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "sim/engine/clock.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/media.hpp"
#include "sim/engine/notifications.hpp"
#include "sim/engine/state.hpp"
#include "sim/media/transport_stream.hpp"

namespace selvane::sim {
namespace {

using SelvaneEngine::EDsFilterType;
using SelvaneEngine::TAVSettings;

// Carries no values, as both arguments are sent as zero: a receiver learns only that the output
// changed and reads AV_GetVolume and AV_GetMute for the rest.
constexpr std::uint32_t CMD_UPDATE_MUTE_AND_VOLUME = 1168;
constexpr std::int32_t max_volume = 100;
// The cache fills within five seconds of a tune.
constexpr std::int64_t cache_fill_ticks = 5 * ticks_per_second;

struct filter {
  EDsFilterType role;
  const char16_t* name;
  // Must differ in each row, since filter_name returns the first row whose GUID matches.
  std::uint8_t number;  // makes its GUID
};

// Order counts: first_filter returns the first row of a role, so the DirectSound device is the
// default renderer, and AV_EnumDsFilters lists a role's rows in this order.
constexpr filter filters[] = {
    {EDsFilterType::AudioRender, u"Default DirectSound Device", 1},
    {EDsFilterType::AudioRender, u"Selvane Simulated Speakers", 2},
    {EDsFilterType::AudioAc3, u"Selvane AC-3 Decoder", 3},
    {EDsFilterType::AudioMpa, u"Selvane MPEG Audio Decoder", 4},
    {EDsFilterType::VideoMpeg2, u"Selvane MPEG-2 Video Decoder", 5},
    {EDsFilterType::VideoH264, u"Selvane H.264 Video Decoder", 6},
    {EDsFilterType::AudioLines, u"Line 1", 7},
    {EDsFilterType::AudioLines, u"Line 2", 8},
};

// {5E1A00nn-5E1A-4000-8000-0000000000nn}
GUID filter_guid(std::uint8_t number) {
  // Starting from zeros leaves the bytes of Data4 between the first and the last clear. Number 3
  // gives {5E1A0003-5E1A-4000-8000-000000000003}.
  GUID id{};
  id.Data1 = 0x5E1A0000u | number;
  id.Data2 = 0x5E1A;
  id.Data3 = 0x4000;
  id.Data4[0] = 0x80;
  id.Data4[7] = number;
  return id;
}

// The table must hold a row for the role, because the search result is dereferenced as it is. Keep
// at least one row for each role that default_av_settings asks for.
const filter& first_filter(EDsFilterType role) {
  return *std::find_if(std::begin(filters), std::end(filters), [&](const filter& f) { return f.role == role; });
}

}  // namespace

TAVSettings default_av_settings() {
  TAVSettings s{};
  s.Volume = 80;
  s.SoundControl = TAVSettings::ESoundControl::SB_CARD;
  s.VideoOnMonitor = TAVSettings::EDirectDrawMode::DD_EM_ENABLE_IF_NEED;
  s.Brightness = s.Contrast = s.Saturation = 128;
  // The LL suffix makes the product 64-bit: 512 MiB is 536,870,912 bytes and would fit an int, but
  // 2048 in its place would not.
  s.TsBufferSize = 512LL * 1024 * 1024;
  s.MinCacheSize = 1024 * 1024;
  s.CacheSize = 2048;
  s.TsFileName.write(u"TimeShift.ts");
  s.bInMemory = 1;
  s.Flag2041 = 1;
  s.VrType = TAVSettings::ERenderType::VRT_VMR9;
  s.LetterBoxMode = TAVSettings::ELetterBox::LBM_NONE;
  // GUID and name come from one row so that they agree: Debug_GetFilterList shows this stored
  // name, whereas it looks up the decoders by GUID.
  const filter& renderer = first_filter(EDsFilterType::AudioRender);
  s.AudioRenderID = filter_guid(renderer.number);
  s.AudioRenderName.write(renderer.name);
  s.VideoMpeg2Guid = filter_guid(first_filter(EDsFilterType::VideoMpeg2).number);
  s.VideoH264Guid = filter_guid(first_filter(EDsFilterType::VideoH264).number);
  s.AudioMpaGuid = filter_guid(first_filter(EDsFilterType::AudioMpa).number);
  s.AudioAc3Guid = filter_guid(first_filter(EDsFilterType::AudioAc3).number);
  return s;
}

// Rebuilds each row's GUID and compares all 16 bytes, which works because GUID has no padding. An
// unknown GUID gives an empty name, which Debug_GetFilterList shows as "Unnamed filter".
std::u16string filter_name(GUID id) {
  for (const filter& f : filters) {
    const GUID candidate = filter_guid(f.number);
    if (std::memcmp(&candidate, &id, sizeof(GUID)) == 0) return f.name;
  }
  return u"";
}

// The buffer's length in clock ticks at the nominal rate. At 1,000,000 bytes per second, for
// example, the default 512 MiB would last about 536 seconds, or 5.36 billion ticks. AV_SetSettings
// stores the size as given, so zero or less can occur and counts as no buffer.
std::int64_t time_shift_capacity() {
  const std::int64_t bytes = state().media.av.TsBufferSize;
  return bytes > 0 ? bytes / ts::nominal_bytes_per_second * ticks_per_second : 0;
}

}  // namespace selvane::sim

namespace selvane::sim::functions {
namespace {

// Sets what is heard, and reports a change as the engine does.
void set_output(std::int32_t volume, bool mute) {
  media_state& media = state().media;
  const bool changed = media.volume != volume || media.mute != mute;
  media.volume = volume;
  media.mute = mute;
  // Sent after both stores, so code that reacts by asking for the volume or the mute gets the new
  // values.
  if (changed) notify(CMD_UPDATE_MUTE_AND_VOLUME, 0, 0);
}

bool is_audio(std::int8_t type) {
  return type == static_cast<std::int8_t>(SelvaneEngine::EStreamTypes::EST_AUDIO) ||
         type == static_cast<std::int8_t>(SelvaneEngine::EStreamTypes::EST_AC3_AUDIO);
}

bool same_service(const ChListFormat::TChannelInfoStruct& a, const ChListFormat::TChannelInfoStruct& b) {
  return a.SID == b.SID && a.TID == b.TID && a.Frequency == b.Frequency;
}

}  // namespace

bool8 SELVANE_STDCALL AV_IsStared() { return state().started && state().tuned != nullptr ? 1 : 0; }

bool8 SELVANE_STDCALL AV_GetMute() { return state().media.mute ? 1 : 0; }

void SELVANE_STDCALL AV_SetMute(bool8 mute, bool8 need_save) {
  media_state& media = state().media;
  // The settings record keeps its own mute beside the live one, written as 1 for any non-zero
  // argument.
  if (need_save != 0) media.av.Mute = mute != 0 ? 1 : 0;
  set_output(media.volume, mute != 0);
}

std::int32_t SELVANE_STDCALL AV_GetVolume() { return state().media.volume; }

// The engine's scale runs from 0 to 100; it keeps a volume within it.
void SELVANE_STDCALL AV_SetVolume(std::int32_t volume, bool8 need_save) {
  media_state& media = state().media;
  // 130 is kept as 100 and -5 as 0. Since the clamped value is what set_output compares, asking
  // for 130 at volume 100 sends no notification.
  const std::int32_t kept = std::clamp(volume, 0, max_volume);
  if (need_save != 0) media.av.Volume = kept;
  set_output(kept, media.mute);
}

// `stream` indexes the channel's stream slots and must name an audio stream;
// when it does not, `set_first` takes the channel's first audio stream
// instead, and without it nothing changes.
void SELVANE_STDCALL AV_SetAudioChannel(ChListFormat::TChannelInfoStruct* channel, std::int32_t stream,
                                        bool8 set_first) {
  if (channel == nullptr) return;
  // The count comes from the caller's record; clamped to the slots, it cannot lead the check and
  // the loop below past the end of LngStreams.
  const std::int32_t count =
      std::clamp<std::int32_t>(channel->LngStreamCount, 0, ChListFormat::TChannelInfoStruct::stream_slots);
  std::int32_t chosen = -1;
  if (stream >= 0 && stream < count && is_audio(channel->LngStreams[stream].StreamType)) {
    chosen = stream;
  } else if (set_first != 0) {
    for (std::int32_t i = 0; i < count && chosen < 0; ++i)
      if (is_audio(channel->LngStreams[i].StreamType)) chosen = i;
  }
  if (chosen < 0) return;
  channel->CurrentAudio = static_cast<std::int8_t>(chosen);
  engine_state& s = state();
  // The engine keeps its own channel record; without this, the diagnostics would go on reporting
  // the earlier audio stream.
  if (s.channel && same_service(*s.channel, *channel)) s.channel->CurrentAudio = static_cast<std::int8_t>(chosen);
}

void SELVANE_STDCALL AV_SetPictureParams(std::uint8_t brightness, std::uint8_t contrast, std::uint8_t saturation) {
  TAVSettings& av = state().media.av;
  av.Brightness = brightness;
  av.Contrast = contrast;
  av.Saturation = saturation;
}

void SELVANE_STDCALL AV_GetBufferInfo(SelvaneEngine::TBuffersStatus* status) {
  if (status == nullptr) return;
  const engine_state& s = state();
  status->TsBuffer = 0;
  status->Cache = 0;
  if (s.started && s.tuned != nullptr) {
    // Percent of the time-shift buffer and of the cache filled since the tune.
    const std::int64_t filled = clock_now() - s.media.player.buffer_start;
    const std::int64_t capacity = time_shift_capacity();
    // Multiplying before dividing keeps the percentage from staying 0 until the buffer is full:
    // 134 seconds into a 536-second buffer gives 25. No capacity gives 0 instead of a division by
    // zero.
    status->TsBuffer = capacity > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(100, filled * 100 / capacity)) : 0;
    status->Cache = static_cast<std::int32_t>(std::min<std::int64_t>(100, filled * 100 / cache_fill_ticks));
  }
  status->CacheErrors = 0;
  status->MultiplexorErrors = 0;
  status->bIsSyncRecord = s.media.sync_record ? 1 : 0;
  status->bIsDisabledVideoDecoder = s.media.video_decoder_disabled ? 1 : 0;
}

void SELVANE_STDCALL AV_SetSyncRecordMode(bool8 enable) { state().media.sync_record = enable != 0; }

void SELVANE_STDCALL AV_SetDisableVideoDecoderMode(bool8 disable) {
  state().media.video_decoder_disabled = disable != 0;
}

bool8 SELVANE_STDCALL AV_GraphInited() { return AV_IsStared(); }

bool8 SELVANE_STDCALL AV_GetChannelStatus(SelvaneEngine::TMediaChannelStatus* status) {
  // The caller sets Size beforehand. Whenever the answer is 0, the record is left as it was.
  if (status == nullptr || status->Size < sizeof(SelvaneEngine::TMediaChannelStatus)) return 0;
  const engine_state& s = state();
  if (!s.started || s.tuned == nullptr) return 0;
  // Null when no channel is set or the tuned transponder lacks the channel's service; then no sync
  // is reported, though traffic is.
  const world_service* service = s.channel ? find_service(*s.tuned, s.channel->SID) : nullptr;
  const bool scrambled = service != nullptr && service->scrambled;
  // The CAM sits in the satellite tuner's slot.
  const bool descrambled = s.ci_enabled && current_device().type == SelvaneEngine::ETunerTypes::DVB_S;
  status->bCrypted = scrambled ? 1 : 0;
  status->bNoKey = scrambled && !descrambled ? 1 : 0;
  status->bTrafficPressent = 1;
  // Reads bNoKey, so it has to come after it. A scrambled satellite service gives crypted 1, no
  // key 0, sync 1 with the CI enabled, and 1, 1, 0 without it.
  status->bMpeg2Sync = service != nullptr && status->bNoKey == 0 ? 1 : 0;
  status->bGraphRunning = 1;
  return 1;
}

void SELVANE_STDCALL AV_GetSettings(SelvaneEngine::TAVSettings* settings) {
  if (settings != nullptr) *settings = state().media.av;
}

void SELVANE_STDCALL AV_GetDefaultSettings(SelvaneEngine::TAVSettings* settings) {
  if (settings != nullptr) *settings = default_av_settings();
}

void SELVANE_STDCALL AV_SetSettings(SelvaneEngine::TAVSettings* settings) {
  if (settings == nullptr) return;
  media_state& media = state().media;
  // Copies the whole record, so the clamped volume has to be stored after it. Other fields, such
  // as TsBufferSize, are kept as given.
  media.av = *settings;
  // A kept volume stays on the engine's scale too.
  const std::int32_t requested = settings->Volume;
  const std::int32_t volume = std::clamp(requested, 0, max_volume);
  media.av.Volume = volume;
  set_output(volume, media.av.Mute != 0);
}

std::int32_t SELVANE_STDCALL AV_EnumDsFilters(SelvaneEngine::TDsFilterItem* items, std::int32_t capacity,
                                              std::int32_t type) {
  if (items == nullptr || capacity <= 0) return 0;
  std::int32_t count = 0;
  for (const filter& f : filters) {
    if (static_cast<std::int32_t>(f.role) != type) continue;
    if (count == capacity) break;
    SelvaneEngine::TDsFilterItem item{};
    item.Name.write(f.name);
    item.ID = filter_guid(f.number);
    items[count++] = item;
  }
  return count;
}

}  // namespace selvane::sim::functions
