// SPDX-License-Identifier: MIT
// The DiSEqC 1.2 positioner and USALS of the simulated satellite tuner.
// The commands act on the device in use; other devices have no motor.

#include "sim/engine/functions.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim::functions {
namespace {

// One step of GoEast or GoWest, in tenths of a degree.
constexpr std::int32_t step = 1;

bool has_motor() { return current_device().positioner; }

bool8 answer(bool ok) { return ok ? 1 : 0; }

}  // namespace

// Goes to a stored position; without one, to the orbital position `alias`
// when it names a satellite.
bool8 SELVANE_STDCALL Device_Diseq_Goto(std::int32_t position, std::int32_t alias) {
  if (!has_motor()) return 0;
  engine_state& s = state();
  const auto stored = s.stored_positions.find(position);
  if (stored != s.stored_positions.end()) {
    s.dish_position = stored->second;
    return 1;
  }
  if (find_satellite(alias) == nullptr) return 0;
  s.dish_position = alias;
  return 1;
}

bool8 SELVANE_STDCALL Device_Diseq_Stop() { return answer(has_motor()); }

bool8 SELVANE_STDCALL Device_Diseq_Store(std::int32_t position) {
  if (!has_motor()) return 0;
  state().stored_positions[position] = state().dish_position;
  return 1;
}

bool8 SELVANE_STDCALL Device_Diseq_GoEast() {
  engine_state& s = state();
  if (!has_motor() || (s.east_limit && s.dish_position + step > *s.east_limit)) return 0;
  s.dish_position += step;
  return 1;
}

bool8 SELVANE_STDCALL Device_Diseq_GoWest() {
  engine_state& s = state();
  if (!has_motor() || (s.west_limit && s.dish_position - step < *s.west_limit)) return 0;
  s.dish_position -= step;
  return 1;
}

bool8 SELVANE_STDCALL Device_Diseq_EastLimit() {
  if (!has_motor()) return 0;
  state().east_limit = state().dish_position;
  return 1;
}

bool8 SELVANE_STDCALL Device_Diseq_WestLimit() {
  if (!has_motor()) return 0;
  state().west_limit = state().dish_position;
  return 1;
}

bool8 SELVANE_STDCALL Device_Diseq_ResetLimits() {
  if (!has_motor()) return 0;
  state().east_limit.reset();
  state().west_limit.reset();
  return 1;
}

bool8 SELVANE_STDCALL Device_Diseq_SetUsalsSettings(bool8 enabled, double latitude, double longitude) {
  if (!has_motor() || !(latitude >= -90.0 && latitude <= 90.0) ||
      !(longitude >= -180.0 && longitude <= 180.0))
    return 0;
  engine_state& s = state();
  s.usals_enabled = enabled != 0;
  s.latitude = latitude;
  s.longitude = longitude;
  return 1;
}

bool8 SELVANE_STDCALL Device_Diseq_GetUsalsSettings(bool8* enabled, double* latitude, double* longitude) {
  if (enabled == nullptr || latitude == nullptr || longitude == nullptr) return 0;
  const engine_state& s = state();
  *enabled = s.usals_enabled ? 1 : 0;
  *latitude = s.latitude;
  *longitude = s.longitude;
  return answer(has_motor());
}

}  // namespace selvane::sim::functions
