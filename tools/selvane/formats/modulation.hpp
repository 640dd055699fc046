#pragma once

// The record's modulation value (CChannel::m_Qam) as the engine numbers it,
// per delivery system: for satellites 2 QPSK, 3 8PSK, 4 16APSK and 5 32APSK;
// for cable and terrestrial channels the constellation size of QAM (16 to
// 256), and 2 for terrestrial QPSK; 0 leaves it to the tuner. Every format
// goes through this one table, both ways, so that a value read from one
// format is written to another as the same modulation.

#include <cstdint>
#include <optional>

#include "selvane/model/device_id.hpp"

namespace selvane::tool {

enum class modulation { automatic, qpsk, psk_8, apsk_16, apsk_32, qam_16, qam_32, qam_64, qam_128, qam_256 };

// The record's value for `m` on a channel of `device`, or none when that
// delivery system has no such modulation (8PSK on cable).
[[nodiscard]] std::optional<std::uint32_t> qam_value(SelvaneEngine::ETunerTypes device, modulation m);
// The modulation the record's `qam` stands for on `device`, or none when the
// engine has no such number there.
[[nodiscard]] std::optional<modulation> modulation_of(SelvaneEngine::ETunerTypes device, std::uint32_t qam);

}  // namespace selvane::tool
