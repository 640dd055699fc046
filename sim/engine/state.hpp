// SPDX-License-Identifier: MIT
#pragma once

// What the simulated engine remembers between calls. One engine per
// process, like the real one; reset() brings it back to its first state.
// Called from one thread at a time: the engine calls back on the caller's
// thread, synchronously.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "selvane/boundary/lifecycle_records.hpp"
#include "selvane/devices/device.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/tuning.hpp"
#include "selvane/platform/win32api.hpp"
#include "sim/engine/media.hpp"
#include "sim/plugins/plugins.hpp"
#include "sim/world.hpp"

namespace selvane::sim {

// A scan environment: its dish, its modes and the result array that grows
// with every scan in it. The array is the engine's; the library reads it.
struct scan_environment_state {
  // The handle the engine gave out: a number never given out twice, so a
  // handle kept after its environment is gone never names a newer one.
  std::uintptr_t handle = 0;
  SelvaneEngine::TDiseqTreeItem diseq{};
  bool exclusive = false;
  bool single_service = false;
  std::vector<ChListFormat::TChannelInfoStruct> known;  // channels to update
  std::vector<ChListFormat::TChannelInfoStruct> results;
};

// The CI dialogue of a slot.
enum class cam_screen { closed, main, card_info, subscriptions, pin_request, parental, version };

struct engine_state {
  SelvaneEngine::TStartParams start{};
  bool started = false;
  bool suspended = false;
  SelvaneEngine::TOptions2 options{};

  std::vector<bool> device_enabled;  // one per world device
  std::size_t current_device = 0;    // index into world_devices()

  // What is tuned: a channel (then `channel` holds the engine's record) or a
  // bare transponder.
  const world_transponder* tuned = nullptr;
  std::optional<ChListFormat::TChannelInfoStruct> channel;

  std::list<scan_environment_state> environments;

  // Channels the application last handed over when asked (1162), and the
  // captions of its action list (1161).
  std::int32_t application_channels = 0;
  std::vector<std::string> action_captions;
  std::vector<std::string> action_commands;  // ANSI, as read, beside their captions

  // The positioner of the satellite tuner and USALS.
  std::int32_t dish_position = 0;
  std::map<std::int32_t, std::int32_t> stored_positions;
  std::optional<std::int32_t> east_limit;
  std::optional<std::int32_t> west_limit;
  bool usals_enabled = false;
  double latitude = 0.0;
  double longitude = 0.0;

  bool ci_enabled = true;
  cam_screen cam_shown = cam_screen::closed;
  bool parental_unlocked = false;

  plugins_state plugins;

  media_state media;
};

[[nodiscard]] engine_state& state();

// Forgets everything: the state of a freshly loaded engine.
void reset_state();

// The device a null device pointer or a device record names, or null for
// a device the world does not have.
[[nodiscard]] const world_device* named_device(const ChListFormat::TDeviceID* device);
[[nodiscard]] const world_device& current_device();

}  // namespace selvane::sim
