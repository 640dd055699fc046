// SPDX-License-Identifier: MIT
#pragma once

// Fields of the channel record that an output format has no place for:
// a writer names those its format cannot carry, and every channel that
// holds something in one of them is listed as a loss of that field.

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "losses.hpp"
#include "selvane/model/channel.hpp"

namespace selvane::tool {

struct record_field {
  const char* what;  // plural, as a loss names it: "providers"
  bool (*held)(const SelvaneEngine::CChannel& c);
};

namespace unwritten {

using SelvaneEngine::CChannel;

// 8191, the PID of no stream, is what a playlist's channel has for its PIDs.
inline bool real_pid(int pid) { return pid != 0 && pid != 0x1FFF; }

inline bool any_stream(const CChannel& c, bool (*test)(const SelvaneEngine::CChannelLngStream&)) {
  if (!c.m_LngStreams) return false;
  for (const auto& s : *c.m_LngStreams)
    if (test(s)) return true;
  return false;
}

inline constexpr record_field providers{
    "providers", [](const CChannel& c) { return c.m_ProviderLabel && !c.m_ProviderLabel->empty(); }};
inline constexpr record_field network_names{
    "network names", [](const CChannel& c) { return c.m_NetworkName && !c.m_NetworkName->empty(); }};
inline constexpr record_field service_labels{"service labels other than the name", [](const CChannel& c) {
                                               return c.m_ServiceLabel && !c.m_ServiceLabel->empty() &&
                                                      c.m_ServiceLabel != c.m_Caption;
                                             }};
inline constexpr record_field ids{"service, transport and network ids", [](const CChannel& c) {
                                    return c.m_ID.m_SID != 0 || c.m_ID.m_TID != 0 || c.m_ID.m_NID != 0;
                                  }};
inline constexpr record_field video_pids{"video PIDs", [](const CChannel& c) { return real_pid(c.m_VideoPID); }};
inline constexpr record_field audio_streams{"audio streams", [](const CChannel& c) {
                                              return any_stream(c, [](const SelvaneEngine::CChannelLngStream& s) {
                                                return s.IsAudioStream() && real_pid(s.m_Pid);
                                              });
                                            }};
inline constexpr record_field other_streams{"subtitle, teletext and CA entries", [](const CChannel& c) {
                                              return any_stream(c, [](const SelvaneEngine::CChannelLngStream& s) {
                                                return !s.IsAudioStream();
                                              });
                                            }};
inline constexpr record_field stream_languages{"stream languages", [](const CChannel& c) {
                                                 return any_stream(c, [](const SelvaneEngine::CChannelLngStream& s) {
                                                   return s.IsAudioStream() && s.m_LanguageID.GetAsUInt() != 0;
                                                 });
                                               }};
inline constexpr record_field service_pids{"teletext, PCR, PMT and ECM PIDs", [](const CChannel& c) {
                                             return c.m_TeletextPID != 0 ||
                                                    (c.m_PCR_PID != 0 && c.m_PCR_PID != c.m_VideoPID) ||
                                                    c.m_PMT_PID != 0 || c.m_ECM_PID != 0;
                                           }};
inline constexpr record_field positions{"satellite positions",
                                        [](const CChannel& c) { return c.m_ID.m_SatPosition != 0; }};
inline constexpr record_field avc_flags{"AVC video flags", [](const CChannel& c) { return c.m_bIsAvcVideo; }};
inline constexpr record_field scrambled_flags{"scrambled flags", [](const CChannel& c) { return c.IsScrambled(); }};

// What the player and the engine keep of a channel beside its tuning, which
// no text format has a place for. A channel made from a text file holds the
// values of a new channel, which are not listed.
inline constexpr record_field player_fields[] = {
    {"adult flags", [](const CChannel& c) { return c.m_AdultChannel; }},
    {"channel masks", [](const CChannel& c) { return c.m_ChannelMask != 0; }},
    {"chosen audio and subtitle streams",
     [](const CChannel& c) { return c.m_CurrentAudio != 0 || c.m_CurrentSubtitle != 0; }},
    {"update permissions", [](const CChannel& c) { return c.m_IsCanUpdate; }},
    {"ratio values", [](const CChannel& c) { return c.m_Ratio != 0; }},
    {"signal quality and level readings",
     [](const CChannel& c) { return c.m_Quality != 100 || c.m_Level != 100; }},
    {"service status bits other than scrambled", [](const CChannel& c) { return (c.m_ServiceStatus & ~1) != 0; }},
    {"tuner device and PCR ids",
     [](const CChannel& c) { return c.m_ID.m_DevID.m_SubID != 0 || c.m_ID.m_DevID.m_DllID != 0 || c.m_ID.m_PCR != 0; }},
};

}  // namespace unwritten

// Lists `c` under each of `fields` it holds something in, and under each
// of the player's fields: values the format has no place for.
inline void report_unwritten(const SelvaneEngine::CChannel& c, std::initializer_list<record_field> fields,
                             std::string_view format, loss_report& losses) {
  std::vector<record_field> all(fields);
  all.insert(all.end(), std::begin(unwritten::player_fields), std::end(unwritten::player_fields));
  for (const record_field& field : all) {
    if (!field.held(c)) continue;
    std::string kind = field.what;
    kind.append(" not written, ").append(format).append(" has no place for them");
    losses.add(kind, channel_place(c.m_Caption), outcome::no_place);
  }
}

}  // namespace selvane::tool
