// SPDX-License-Identifier: MIT
#include "sim/world/reception.hpp"

#include "sim/engine/state.hpp"

namespace selvane::sim {
namespace {

// Decides whether a device gets a signal: it must be enabled, a satellite tuner's dish must reach
// the position, and a transponder must match the request. The dish position lives in the shared
// engine state, so a request through the positioner changes what later requests without a DiSEqC
// item can receive.
bool dish_reaches(const SelvaneEngine::TDiseqTreeItem* diseq, std::int32_t position) {
  const world_satellite* satellite = find_satellite(position);
  if (satellite == nullptr) return false;
  engine_state& s = state();
  if (diseq == nullptr) return s.dish_position == position || satellite->switch_port == 0;
  if (diseq->bPositioner != 0) {
    s.dish_position = position;
    return true;
  }
  if (static_cast<SelvaneEngine::EDiseqTypes>(diseq->Lnb.DiseqType) == SelvaneEngine::EDiseqTypes::DT_NONE)
    return satellite->switch_port == 0;
  return satellite->switch_port == diseq->Lnb.DiseqPort;
}

}  // namespace

tune_request request_for(const SelvaneEngine::TTransponderInfo4& transponder) {
  std::uint32_t group = 0;
  for (int i = 3; i >= 0; --i) group = (group << 8) | transponder.MulticastGroup[i];
  return {transponder.Frequency, transponder.IsVertPol != 0, group, transponder.Port};
}

tune_request request_for(const ChListFormat::TChannelInfoStruct& channel) {
  return {channel.Frequency, channel.IsVertPol != 0, channel.MulticastGroup, channel.Port};
}

const world_transponder* receive(const world_device& device, const SelvaneEngine::TDiseqTreeItem* diseq,
                                 std::int32_t position, const tune_request& request) {
  if (!state().device_enabled.at(device_index(device))) return nullptr;
  // Checked after the enabled test, so a disabled device does not turn the dish; once turned, it
  // stays so even if no transponder is then found.
  if (device.type == SelvaneEngine::ETunerTypes::DVB_S && !dish_reaches(diseq, position)) return nullptr;
  return find_transponder(device.type, position, request.frequency, request.vertical,
                          request.multicast_group, request.port);
}

const world_device* device_of(const ChListFormat::TDeviceID& id) {
  if (id.DllID == 0) return &current_device();
  return find_device(id);
}

}  // namespace selvane::sim
