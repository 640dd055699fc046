// SPDX-License-Identifier: MIT
// Tuning, the channel being played and the signal of the simulated engine.

#include "sim/plugins/cam.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/media.hpp"
#include "sim/engine/notifications.hpp"
#include "sim/world/reception.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim::functions {
namespace {

// Tunes the simulated engine and answers what it is tuned to. Both tuning calls look up a device,
// ask the simulated world what it receives, and store device and transponder in the shared engine
// state before announcing the change. Every check comes before the first write, so a refused
// request leaves the previous tuning in place. The two queries only read that state.
enum : std::int32_t { slot_ok = 2 };

}  // namespace

bool8 SELVANE_STDCALL Engine_SetChannel(ChListFormat::TChannelInfoStruct* channel,
                                        SelvaneEngine::TDiseqTreeItem* diseq) {
  engine_state& s = state();
  if (!s.started || channel == nullptr) return 0;
  const ChListFormat::TChannelInfoStruct wanted = *channel;
  const world_device* device = device_of(wanted.DevID);
  if (device == nullptr) return 0;
  const world_transponder* tr = receive(*device, diseq, wanted.SatPosition, request_for(wanted));
  if (tr == nullptr) return 0;
  const world_service* service = find_service(*tr, wanted.SID);
  if (service == nullptr) return 0;

  media_retuned();
  s.current_device = device_index(*device);
  s.tuned = tr;
  // The engine plays the application's channel as it was handed over, on
  // the device that receives it, with the signal it finds.
  s.channel = wanted;
  s.channel->DevID = packed_id(*device);
  // The record holds a signed byte, so a level above 127 would not survive here;
  // Device_GetSignalState reads the transponder's own figure instead.
  s.channel->Level = static_cast<std::int8_t>(tr->level);
  s.channel->Quality = static_cast<std::int8_t>(tr->quality);
  report_channel_change();
  plugins_after_tune();
  if (service->scrambled && s.ci_enabled && device->type == SelvaneEngine::ETunerTypes::DVB_S)
    send_ci_status(cam_slot, slot_ok, u"Descrambling " + service->name);
  return 1;
}

bool8 SELVANE_STDCALL Engine_SetTransponder(SelvaneEngine::TTransponderInfo4* transponder,
                                            SelvaneEngine::TDiseqTreeItem* diseq) {
  engine_state& s = state();
  if (!s.started || transponder == nullptr || diseq == nullptr) return 0;
  const SelvaneEngine::TTransponderInfo4 wanted = *transponder;
  // A DllID of 0 counts as no device named, and the DiSEqC item's device is used.
  const ChListFormat::TDeviceID named = wanted.DeviceID.DllID != 0 ? wanted.DeviceID : diseq->DeviceID;
  const world_device* device = device_of(named);
  if (device == nullptr) return 0;
  const world_transponder* tr = receive(*device, diseq, diseq->Position, request_for(wanted));
  if (tr == nullptr) return 0;
  media_retuned();
  s.current_device = device_index(*device);
  s.tuned = tr;
  // Only a transponder is tuned now: Engine_GetCurrentChannel gives null, while
  // Device_GetSignalState still reports a lock.
  s.channel.reset();
  report_channel_change();
  plugins_after_tune();
  return 1;
}

ChListFormat::TChannelInfoStruct* SELVANE_STDCALL Engine_GetCurrentChannel() {
  engine_state& s = state();
  // Points into the engine state, not at a copy: the next Engine_SetChannel overwrites the record
  // and Engine_SetTransponder ends its life.
  return s.channel ? &*s.channel : nullptr;
}

bool8 SELVANE_STDCALL Device_GetSignalState(std::int32_t* level, std::int32_t* quality, bool8* locked) {
  // A stopped engine reads as untuned: zeros and no lock, yet the call still returns 1.
  const world_transponder* tr = state().started ? state().tuned : nullptr;
  if (level != nullptr) *level = tr != nullptr ? tr->level : 0;
  if (quality != nullptr) *quality = tr != nullptr ? tr->quality : 0;
  if (locked != nullptr) *locked = tr != nullptr ? 1 : 0;
  return 1;
}

}  // namespace selvane::sim::functions
