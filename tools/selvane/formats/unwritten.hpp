#pragma once

// Fields of the channel record that an output format has no place for:
// a writer names those its format cannot carry, and every channel that
// holds something in one of them is listed as a loss of that field.

#include <initializer_list>
#include <string>
#include <string_view>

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

}  // namespace unwritten

// Lists `c` under each of `fields` it holds something in.
inline void report_unwritten(const SelvaneEngine::CChannel& c, std::initializer_list<record_field> fields,
                             std::string_view format, loss_report& losses) {
  for (const record_field& field : fields) {
    if (!field.held(c)) continue;
    std::string kind = field.what;
    kind.append(" not written, ").append(format).append(" has no place for them");
    losses.add(kind, channel_place(c.m_Caption));
  }
}

}  // namespace selvane::tool
