// SPDX-License-Identifier: MIT
// Diagnostics: the log and analysis switches, the properties of what is
// played, the filters of the playback graph. The engine's diagnostic
// windows do not exist in a simulation; asking for them shows nothing.

#include <algorithm>
#include <string>
#include <vector>

#include "selvane/media/debug.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/media.hpp"
#include "sim/engine/state.hpp"
#include "sim/media/transport_stream.hpp"

namespace selvane::sim::functions {
namespace {

using SelvaneEngine::TAVSettings;

// The bit rate of a stream that sends one packet in every frame. Packets of 188 bytes at 25 frames
// per second, for example, would make 37,600.
constexpr std::int32_t bits_per_packet_second = static_cast<std::int32_t>(ts::packet_size * 8 * ts::frames_per_second);
constexpr std::int64_t first_filter_tag = 0x5E1A1000;

// Checks the index against the record's own count and against the array's slots before it reads
// the slot. A CurrentAudio out of range counts as not AC-3.
bool plays_ac3(const ChListFormat::TChannelInfoStruct& channel) {
  const std::int32_t current = channel.CurrentAudio;
  return current >= 0 && current < channel.LngStreamCount &&
         current < static_cast<std::int32_t>(ChListFormat::TChannelInfoStruct::stream_slots) &&
         channel.LngStreams[current].StreamType == static_cast<std::int8_t>(SelvaneEngine::EStreamTypes::EST_AC3_AUDIO);
}

// The default case can be reached: AV_SetSettings stores the renderer type it is given without
// checking it.
const char16_t* renderer_name(TAVSettings::ERenderType type) {
  switch (type) {
    case TAVSettings::ERenderType::VRT_VR: return u"Video Renderer";
    case TAVSettings::ERenderType::VRT_VMR: return u"Video Mixing Renderer 7";
    case TAVSettings::ERenderType::VRT_VMR9: return u"Video Mixing Renderer 9";
    case TAVSettings::ERenderType::VRT_ByGraph: return u"Renderer of the graph";
    case TAVSettings::ERenderType::VRT_ByCodec: return u"Renderer of the codec";
    case TAVSettings::ERenderType::VRT_Pelk: return u"Pelk Renderer";
    case TAVSettings::ERenderType::VRT_VMRx: return u"Video Mixing Renderer (best available)";
    default: return u"Unknown renderer";
  }
}

// What is played: the service of the tuned channel, or null.
const world_service* played_service() {
  const engine_state& s = state();
  // The channel must be set too, so a non-null result also tells callers that state().channel can
  // be dereferenced.
  if (!s.started || s.tuned == nullptr || !s.channel) return nullptr;
  return find_service(*s.tuned, s.channel->SID);
}

}  // namespace

void SELVANE_STDCALL Debug_SetParams(bool8 mpeg2_log, bool8 scanner_log, bool8 plugins_log) {
  media_state& media = state().media;
  media.log_mpeg2 = mpeg2_log != 0;
  media.log_scanner = scanner_log != 0;
  media.log_plugins = plugins_log != 0;
}

void SELVANE_STDCALL Debug_GetParams(bool8* mpeg2_log, bool8* scanner_log, bool8* plugins_log) {
  const media_state& media = state().media;
  // A caller that wants only one of the switches can pass null for the others.
  if (mpeg2_log != nullptr) *mpeg2_log = media.log_mpeg2 ? 1 : 0;
  if (scanner_log != nullptr) *scanner_log = media.log_scanner ? 1 : 0;
  if (plugins_log != nullptr) *plugins_log = media.log_plugins ? 1 : 0;
}

void SELVANE_STDCALL Debug_EnableMediaAnalysis(bool8 enable) { state().media.media_analysis = enable != 0; }

// Bit rates are measured only while the media analysis runs.
void SELVANE_STDCALL Debug_GetMediaProperties(SelvaneEngine::TMediaProperties2* properties) {
  if (properties == nullptr) return;
  // Filled apart and copied out at the end, so when nothing is played the caller gets a blank
  // record, not values from an earlier call.
  SelvaneEngine::TMediaProperties2 p{};
  const world_service* service = played_service();
  if (service != nullptr) {
    const media_state& media = state().media;
    const bool ac3 = plays_ac3(*state().channel);
    // With the video decoder disabled, a service that has video is described as audio only, and
    // its video bit rate is 0.
    const bool video = service->video_pid != 0 && !media.video_decoder_disabled;
    if (video) {
      p.Width = service->avc ? 1920 : 720;
      p.Height = service->avc ? 1080 : 576;
      p.FrameRate.write(u"25.000");
      p.Ratio.write(u"16:9");
      p.RenderMode.write(renderer_name(media.av.VrType));
      // The border is taken off both sides: a width of 1920 with a border of 100 leaves 1720.
      // Borders wider than the picture leave 0, not a negative size.
      p.WidthAfterCut = std::max(0, p.Width - 2 * media.av.LeftRightBorder);
      p.HeightAfterCut = std::max(0, p.Height - 2 * media.av.TopBottomBorder);
    } else {
      p.RenderMode.write(u"Audio only");
    }
    if (media.media_analysis) {
      p.VideoBitrate = video ? static_cast<std::int32_t>(ts::video_packets_per_frame) * bits_per_packet_second : 0;
      p.AudioBitrare = static_cast<std::int32_t>(ts::audio_packets_per_frame) * bits_per_packet_second;
    }
    p.AudioFormat.write(ac3 ? u"AC-3, 48000 Hz, 5.1 channels" : u"MPEG-1 Layer II, 48000 Hz, stereo");
  }
  *properties = p;
}

std::int32_t SELVANE_STDCALL Debug_GetFilterList(SelvaneEngine::TStringItem* items, std::int32_t capacity) {
  if (items == nullptr || capacity <= 0) return 0;
  const world_service* service = played_service();
  if (service == nullptr) return 0;
  const TAVSettings& av = state().media.av;
  // Unlike the media properties, this does not look at video_decoder_disabled, so the list keeps
  // its video filters while the decoder is off.
  const bool video = service->video_pid != 0;
  std::vector<std::u16string> graph = {u"Selvane TS Source", u"MPEG-2 Demultiplexer"};
  // The record's GUIDs are copied out before use: they sit unaligned.
  const GUID mpeg2 = av.VideoMpeg2Guid;
  const GUID h264 = av.VideoH264Guid;
  const GUID mpa = av.AudioMpaGuid;
  const GUID ac3 = av.AudioAc3Guid;
  const GUID& video_decoder = service->avc ? h264 : mpeg2;
  const GUID& audio_decoder = plays_ac3(*state().channel) ? ac3 : mpa;
  if (video) graph.push_back(filter_name(video_decoder));
  graph.push_back(filter_name(audio_decoder));
  // The renderer's name is taken from the settings as stored, not looked up by AudioRenderID, so a
  // name set through AV_SetSettings appears even if the filter table does not have it.
  graph.push_back(av.AudioRenderName.read());
  if (video) graph.push_back(renderer_name(av.VrType));
  std::int32_t count = 0;
  for (const std::u16string& name : graph) {
    if (count == capacity) break;
    SelvaneEngine::TStringItem item{};
    // The name is empty when a decoder's GUID is not in the filter table or the stored renderer
    // name is blank.
    item.Text.write(name.empty() ? u"Unnamed filter" : name);
    // Tags go up in steps of 0x10 in list order: the third filter gets 0x5E1A1020.
    item.Tag = first_filter_tag + 0x10 * count;
    items[count++] = item;
  }
  return count;
}

}  // namespace selvane::sim::functions
