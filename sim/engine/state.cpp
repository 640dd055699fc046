// SPDX-License-Identifier: MIT
#include "sim/engine/state.hpp"

namespace selvane::sim {
namespace {

engine_state make_fresh_state() {
  engine_state s;
  s.plugins.modules = hosted_modules();
  s.device_enabled.assign(world_devices().size(), true);
  // The dish starts where the switch's first input points.
  s.dish_position = world_satellites().front().position;
  return s;
}

}  // namespace

engine_state& state() {
  // Built on the first call, not at program start. reset_state assigns into this same object, so a
  // reference to it outlives a reset, while pointers into its containers do not.
  static engine_state instance = make_fresh_state();
  return instance;
}

void reset_state() {
  engine_state& s = state();
  // Must precede the assignment, which overwrites the only handle kept here to the menu.
  if (s.plugins.menu != nullptr) DestroyMenu(s.plugins.menu);
  s = make_fresh_state();
}

const world_device* named_device(const ChListFormat::TDeviceID* device) {
  if (device == nullptr) return &current_device();
  return find_device(*device);
}

const world_device& current_device() { return world_devices().at(state().current_device); }

}  // namespace selvane::sim
