// SPDX-License-Identifier: MIT
#include "formats/modulation.hpp"

namespace selvane::tool {

// Translates between a channel's Qam number and a modulation, with the tuner type as part of the
// key; a lookup result of 0 means no such pairing.
std::optional<sim::modulation_scheme> modulation_of(const SelvaneEngine::CChannel& channel) {
  return sim::modulation_of(channel.m_ID.m_DevID.m_Type, channel.m_Qam);
}

bool set_modulation(SelvaneEngine::CChannel& channel, sim::modulation_scheme modulation) {
  const std::uint32_t qam = sim::qam_number(channel.m_ID.m_DevID.m_Type, modulation);
  if (qam == 0) return false;
  channel.m_Qam = qam;
  return true;
}

}  // namespace selvane::tool
