// SPDX-License-Identifier: MIT
#pragma once

// A channel's modulation for the channel formats: its Qam read and set in
// the engine's numbering for the channel's kind of tuner, from the one table
// the simulated engine numbers its transponders by (sim/world/modulation.hpp).

#include <optional>

#include "selvane/model/channel.hpp"
#include "sim/world/modulation.hpp"

namespace selvane::tool {

// The modulation the channel's Qam stands for; none for Qam 0 (not stated)
// and for a number the channel's kind of tuner does not use.
[[nodiscard]] std::optional<sim::modulation_scheme> modulation_of(const SelvaneEngine::CChannel& channel);

// Sets the channel's Qam to the number of `modulation` for its kind of
// tuner; false, and the Qam unchanged, when that tuner has no such
// modulation. The channel's device type must be set first.
[[nodiscard]] bool set_modulation(SelvaneEngine::CChannel& channel, sim::modulation_scheme modulation);

}  // namespace selvane::tool
