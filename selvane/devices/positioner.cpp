// SPDX-License-Identifier: MIT
#include "selvane/boundary/binding.hpp"
#include "selvane/devices/device.hpp"

namespace SelvaneEngine {
namespace {

using selvane::packed::from_bool8;
using selvane::packed::to_bool8;

// A coordinate cut to 4 decimal places: its product with 10000 in double
// precision, truncated toward zero to a 32-bit integer, divided back. Both
// steps go through a volatile double because 32-bit x86 may otherwise keep
// them in an 80-bit register: 0.0007, whose product rounds up to 7.0 in
// double precision, would then lose a step and come back as 0.0006.
// A value whose product is no 32-bit integer (NaN, or beyond any coordinate)
// cannot be cut that way and comes back as the engine gave it.
double cut_to_4_places(double value) {
  const volatile double product = value * 10000.0;
  const double p = product;
  if (!(p > -2147483649.0 && p < 2147483648.0)) return value;
  const volatile double cut = static_cast<double>(static_cast<std::int32_t>(p)) / 10000.0;
  return cut;
}

}  // namespace

bool Device::DiseqPositioner::Goto(std::int32_t position, std::int32_t alias) {
  return from_bool8(selvane::engine::api().Device_Diseq_Goto(position, alias));
}

bool Device::DiseqPositioner::Stop() { return from_bool8(selvane::engine::api().Device_Diseq_Stop()); }

bool Device::DiseqPositioner::Store(std::int32_t pos) {
  return from_bool8(selvane::engine::api().Device_Diseq_Store(pos));
}

bool Device::DiseqPositioner::GoEast() { return from_bool8(selvane::engine::api().Device_Diseq_GoEast()); }

bool Device::DiseqPositioner::GoWest() { return from_bool8(selvane::engine::api().Device_Diseq_GoWest()); }

bool Device::DiseqPositioner::EastLimit() {
  return from_bool8(selvane::engine::api().Device_Diseq_EastLimit());
}

bool Device::DiseqPositioner::WestLimit() {
  return from_bool8(selvane::engine::api().Device_Diseq_WestLimit());
}

bool Device::DiseqPositioner::ResetLimits() {
  return from_bool8(selvane::engine::api().Device_Diseq_ResetLimits());
}

bool Device::DiseqPositioner::SetUsalsSettings(const CUsalsSettings& s) {
  return from_bool8(
      selvane::engine::api().Device_Diseq_SetUsalsSettings(to_bool8(s.m_bEnabled), s.m_Latitude, s.m_Longitude));
}

Device::CUsalsSettings Device::DiseqPositioner::GetUsalsSettings() {
  selvane::engine::bool8 enabled = 0;
  double latitude = 0.0;
  double longitude = 0.0;
  selvane::engine::api().Device_Diseq_GetUsalsSettings(&enabled, &latitude, &longitude);
  CUsalsSettings settings;
  settings.m_bEnabled = from_bool8(enabled);
  settings.m_Latitude = cut_to_4_places(latitude);
  settings.m_Longitude = cut_to_4_places(longitude);
  return settings;
}

}  // namespace SelvaneEngine
