// SPDX-License-Identifier: MIT
// Scan environments, transponder scans, single-channel updates and the
// play-time PMT parser of the simulated engine.

#include <algorithm>

#include "sim/engine/functions.hpp"
#include "sim/engine/notifications.hpp"
#include "sim/world/reception.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim::functions {
namespace {

using namespace engine::notification_codes;

// More known channels than an update needs are not kept.
constexpr std::int32_t max_known_channels = 1000;

scan_environment_state* find_environment(scan_environment* handle) {
  for (scan_environment_state& env : state().environments)
    if (env.handle == reinterpret_cast<std::uintptr_t>(handle)) return &env;
  return nullptr;
}

std::uintptr_t next_handle() {
  static std::uintptr_t last = 0;
  return ++last;
}

ChListFormat::TChannelInfoStruct record_of(const SelvaneEngine::CChannel& channel) {
  ChListFormat::TChannelInfoStruct rec{};
  channel.ToEngineFormat(&rec);
  return rec;
}

bool same_service(const ChListFormat::TChannelInfoStruct& a, const ChListFormat::TChannelInfoStruct& b) {
  return a.TID == b.TID && a.SID == b.SID && a.NID == b.NID && a.SatPosition == b.SatPosition &&
         a.Frequency == b.Frequency && a.MulticastGroup == b.MulticastGroup;
}

// A known channel as its PMT shows it now: PIDs, streams and tuning values
// from the transponder; what the user chose (caption, number, mask, adult
// flag, the selected streams) stays.
ChListFormat::TChannelInfoStruct refreshed(const ChListFormat::TChannelInfoStruct& known,
                                           const world_transponder& tr, const world_service& service,
                                           const world_device& device) {
  ChListFormat::TChannelInfoStruct rec = record_of(make_channel(tr, service, device_id(device), known.LNB));
  rec.Caption = known.Caption;
  rec.ChannelNumber = known.ChannelNumber;
  rec.ChannelMask = known.ChannelMask;
  rec.AdultChannel = known.AdultChannel;
  if (known.CurrentAudio >= 0 && known.CurrentAudio < rec.LngStreamCount) rec.CurrentAudio = known.CurrentAudio;
  if (known.CurrentSubtitle < rec.LngStreamCount) rec.CurrentSubtitle = known.CurrentSubtitle;
  return rec;
}

void hand_over(scan_environment_state& env, ChListFormat::TChannelInfoStruct** results, std::int32_t* count) {
  *results = env.results.empty() ? nullptr : env.results.data();
  *count = static_cast<std::int32_t>(env.results.size());
}

// Rescans the environment's one known channel.
bool8 update_known(scan_environment_state& env, ChListFormat::TChannelInfoStruct** results, std::int32_t* count) {
  const ChListFormat::TChannelInfoStruct& known = env.known.front();
  const world_device* device = device_of(known.DevID);
  if (device == nullptr) return 0;
  const world_transponder* tr = receive(*device, &env.diseq, known.SatPosition, request_for(known));
  const world_service* service = tr != nullptr ? find_service(*tr, known.SID) : nullptr;
  if (service == nullptr) return 0;
  env.results.assign(1, refreshed(known, *tr, *service, *device));
  hand_over(env, results, count);
  return 1;
}

void append_services(scan_environment_state& env, const world_transponder& tr, const world_device& device) {
  for (const world_service& service : tr.services) {
    const auto rec = record_of(make_channel(tr, service, device_id(device), env.diseq.Lnb.DiseqPort));
    const bool seen = std::any_of(env.results.begin(), env.results.end(),
                                  [&](const auto& r) { return same_service(r, rec); });
    if (!seen) env.results.push_back(rec);
    if (env.single_service) break;
  }
}

}  // namespace

scan_environment* SELVANE_STDCALL Scanner_CreateEnvironment(ChListFormat::TChannelInfoStruct* channels,
                                                            std::int32_t count,
                                                            SelvaneEngine::TDiseqTreeItem* diseq,
                                                            bool8 exclusive, bool8 single_service) {
  if (!state().started || diseq == nullptr || (channels == nullptr && count > 0)) return nullptr;
  scan_environment_state env;
  env.handle = next_handle();
  env.diseq = *diseq;
  env.exclusive = exclusive != 0;
  env.single_service = single_service != 0;
  const std::int32_t kept = std::clamp(count, 0, max_known_channels);
  if (kept > 0) env.known.assign(channels, channels + kept);
  state().environments.push_back(std::move(env));
  return reinterpret_cast<scan_environment*>(state().environments.back().handle);
}

// With a transponder: scans it through the environment's dish. Without one:
// updates the environment's known channel, or (a scan beside playback)
// scans the transponder being played. A transponder without signal is a
// scan that finds nothing.
bool8 SELVANE_STDCALL Scanner_ScanTrasponder(scan_environment* environment,
                                             SelvaneEngine::TTransponderInfo4* transponder,
                                             ChListFormat::TChannelInfoStruct** results,
                                             std::int32_t* count) {
  scan_environment_state* env = find_environment(environment);
  if (env == nullptr || results == nullptr || count == nullptr || !state().started) return 0;
  if (transponder == nullptr) {
    if (!env->known.empty()) return update_known(*env, results, count);
    if (state().tuned == nullptr) return 0;
    append_services(*env, *state().tuned, current_device());
    hand_over(*env, results, count);
    return 1;
  }
  const SelvaneEngine::TTransponderInfo4 wanted = *transponder;
  const ChListFormat::TDeviceID named = env->diseq.DeviceID.DllID != 0 ? env->diseq.DeviceID : wanted.DeviceID;
  const world_device* device = device_of(named);
  if (device == nullptr) return 0;
  if (const world_transponder* tr = receive(*device, &env->diseq, env->diseq.Position, request_for(wanted)))
    append_services(*env, *tr, *device);
  hand_over(*env, results, count);
  return 1;
}

void SELVANE_STDCALL Scanner_DestroyEnvironment(scan_environment* environment) {
  state().environments.remove_if(
      [&](const scan_environment_state& env) { return env.handle == reinterpret_cast<std::uintptr_t>(environment); });
}

// Scans run to their end within the call, so there is nothing to cut short.
void SELVANE_STDCALL Scanner_Terminated() {}

// A scan takes the tuner: playback stops.
void SELVANE_STDCALL Scanner_StopProccessesBeforScanner() {
  state().tuned = nullptr;
  state().channel.reset();
}

// The parser runs when the engine's options switch it on.
bool8 SELVANE_STDCALL Scanner_PlayTimePmtParser_GetChannel(ChListFormat::TChannelInfoStruct* channel) {
  const engine_state& s = state();
  if (channel == nullptr || s.options.bPlayTimePmtParser == 0 || !s.channel || s.tuned == nullptr) return 0;
  const world_service* service = find_service(*s.tuned, s.channel->SID);
  if (service == nullptr) return 0;
  *channel = refreshed(*s.channel, *s.tuned, *service, current_device());
  return 1;
}

bool8 SELVANE_STDCALL Scanner_PlayTimePmtParser_UpdateCurrentChannel() {
  engine_state& s = state();
  ChListFormat::TChannelInfoStruct updated{};
  if (Scanner_PlayTimePmtParser_GetChannel(&updated) == 0) return 0;
  s.channel = updated;
  notify(CMD_PMT_PARSER_CHANNEL_UPDATE, 0, 0);
  return 1;
}

}  // namespace selvane::sim::functions
