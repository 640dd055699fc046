// SPDX-License-Identifier: MIT
#pragma once

// A channel's "tuning" in the JSON: what a DVB text format said beyond the
// record (formats/tuning.hpp), so that a text format converted to JSON and
// on to another loses nothing the two hold. Each member is there only where
// the source said it; the codes are the tool's (VDR's numbers: 23 for the
// rate 2/3, 999 automatic), "system" is libdvbv5's name of the delivery
// system.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "formats/tuning.hpp"

namespace selvane::tool {

// The member of a "tuning" object called `key`, a name that lives as long
// as the program, or null for a member the tuning has not.
[[nodiscard]] const char* tuning_key(std::string_view key);

// The object of what `tuning` holds; an empty object where it holds nothing.
[[nodiscard]] nlohmann::ordered_json tuning_to_json(const dvb_tuning& tuning);

// Fails as bad input, naming `where` and the member, on a value the tuning
// cannot hold.
[[nodiscard]] dvb_tuning tuning_from_json(const nlohmann::ordered_json& object, const std::string& where);

}  // namespace selvane::tool
