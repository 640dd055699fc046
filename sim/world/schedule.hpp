// SPDX-License-Identifier: MIT
#pragma once

// The programme schedules of the world's services: what the EPG module
// decodes for a service, the same on every run. The broadcast day starts
// at 06:00 UTC on 22 December 2026, and the EPG module's "now" is its first
// programme.

#include <cstdint>
#include <string>
#include <vector>

#include "selvane/model/channel.hpp"
#include "sim/world.hpp"

namespace selvane::sim {

struct scheduled_programme {
  std::int64_t start;     // FILETIME: 100-ns ticks since 1601, UTC
  std::int64_t duration;  // 100-ns ticks
  std::u16string title;
  std::u16string description;
};

// The schedule of `service`, in start order: half-hour programmes for TV,
// hour-long ones for radio.
[[nodiscard]] std::vector<scheduled_programme> schedule(const world_service& service);

// The world's service that a channel record names, or null.
[[nodiscard]] const world_service* world_service_of(const ChListFormat::TChannelInfoStruct& channel);

// "06:00-06:30 Title - Description": one line of the EPG module.
[[nodiscard]] std::u16string epg_line(const scheduled_programme& programme);

}  // namespace selvane::sim
