// SPDX-License-Identifier: MIT
#pragma once

// How this engine numbers a modulation in a channel's or transponder's Qam:
// per kind of tuner, since the same number means another modulation on
// another network. Satellites: 2 QPSK, 3 8PSK, 4 16APSK, 5 32APSK. Cable and
// terrestrial networks: the constellation size, 16 to 256 for QAM, and 4 for
// the QPSK of DVB-T (4-QAM). 0 states no modulation: the tuner finds it.
//
// The world, its dvbv5 plans and the selvane tool's channel formats all take
// the numbers from here, so a channel written by one reads back the same in
// another.

#include <cstdint>
#include <optional>
#include <string_view>

#include "selvane/model/device_id.hpp"

namespace selvane::sim {

enum class modulation_scheme : std::uint8_t { qpsk, psk8, apsk16, apsk32, qam16, qam32, qam64, qam128, qam256 };

struct modulation_number {
  SelvaneEngine::ETunerTypes network;
  modulation_scheme modulation;
  std::uint32_t qam;
};

inline constexpr modulation_number modulation_numbers[] = {
    {SelvaneEngine::ETunerTypes::DVB_S, modulation_scheme::qpsk, 2},
    {SelvaneEngine::ETunerTypes::DVB_S, modulation_scheme::psk8, 3},
    {SelvaneEngine::ETunerTypes::DVB_S, modulation_scheme::apsk16, 4},
    {SelvaneEngine::ETunerTypes::DVB_S, modulation_scheme::apsk32, 5},
    {SelvaneEngine::ETunerTypes::DVB_C, modulation_scheme::qam16, 16},
    {SelvaneEngine::ETunerTypes::DVB_C, modulation_scheme::qam32, 32},
    {SelvaneEngine::ETunerTypes::DVB_C, modulation_scheme::qam64, 64},
    {SelvaneEngine::ETunerTypes::DVB_C, modulation_scheme::qam128, 128},
    {SelvaneEngine::ETunerTypes::DVB_C, modulation_scheme::qam256, 256},
    {SelvaneEngine::ETunerTypes::DVB_T, modulation_scheme::qpsk, 4},
    {SelvaneEngine::ETunerTypes::DVB_T, modulation_scheme::qam16, 16},
    {SelvaneEngine::ETunerTypes::DVB_T, modulation_scheme::qam64, 64},
    {SelvaneEngine::ETunerTypes::DVB_T, modulation_scheme::qam256, 256},
};

// Each number stands for one modulation of its network and back, or the
// two ways of reading the table would part.
[[nodiscard]] constexpr bool modulation_numbers_are_unique() {
  for (const modulation_number& a : modulation_numbers)
    for (const modulation_number& b : modulation_numbers)
      if (&a != &b && a.network == b.network && (a.qam == b.qam || a.modulation == b.modulation)) return false;
  for (const modulation_number& row : modulation_numbers)
    if (row.qam == 0) return false;
  return true;
}
static_assert(modulation_numbers_are_unique());

// The Qam of `modulation` on `network`; 0 when that network has no such
// modulation.
[[nodiscard]] constexpr std::uint32_t qam_number(SelvaneEngine::ETunerTypes network, modulation_scheme modulation) {
  for (const modulation_number& row : modulation_numbers)
    if (row.network == network && row.modulation == modulation) return row.qam;
  return 0;
}

// The modulation a Qam stands for on `network`; none for 0 and for a
// number the network does not use.
[[nodiscard]] constexpr std::optional<modulation_scheme> modulation_of(SelvaneEngine::ETunerTypes network,
                                                                       std::uint32_t qam) {
  for (const modulation_number& row : modulation_numbers)
    if (row.network == network && row.qam == qam) return row.modulation;
  return std::nullopt;
}

// The name libdvbv5's channel and plan files give a modulation ("PSK/8").
[[nodiscard]] std::string_view dvbv5_modulation_name(modulation_scheme modulation);
// The modulation of a dvbv5 name, without regard to case; none for a name
// that is not one of the above (QAM/AUTO included).
[[nodiscard]] std::optional<modulation_scheme> dvbv5_modulation(std::string_view name);

}  // namespace selvane::sim
