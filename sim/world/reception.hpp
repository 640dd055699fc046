// SPDX-License-Identifier: MIT
#pragma once

// Which transponder a device receives: the rules of the dish, the DiSEqC
// switch and the positioner, shared by tuning and scanning.
//
// A satellite tuner reaches a satellite through its DiSEqC switch when the
// item's port is the switch input the satellite's dish hangs on, through the
// positioner (which then turns the dish to the satellite), or, with no
// DiSEqC at all, when the satellite is on the first input. Cable,
// terrestrial and IPTV devices ignore the dish.

#include <cstdint>

#include "selvane/model/tuning.hpp"
#include "sim/world.hpp"

namespace selvane::sim {

struct tune_request {
  std::int32_t frequency = 0;
  bool vertical = false;
  std::uint32_t multicast_group = 0;
  std::int32_t port = 0;
};

// What a transponder record and a channel record ask to tune.
[[nodiscard]] tune_request request_for(const SelvaneEngine::TTransponderInfo4& transponder);
[[nodiscard]] tune_request request_for(const ChListFormat::TChannelInfoStruct& channel);

// The transponder `device` receives for `request` through `diseq` (none:
// the dish as it stands), or null when there is no signal there.
[[nodiscard]] const world_transponder* receive(const world_device& device,
                                               const SelvaneEngine::TDiseqTreeItem* diseq,
                                               std::int32_t position, const tune_request& request);

// The device a record names: the world device, or the current device for a
// driver id of 0; null for a device the world does not have.
[[nodiscard]] const world_device* device_of(const ChListFormat::TDeviceID& id);

}  // namespace selvane::sim
