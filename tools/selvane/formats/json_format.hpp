#pragma once

// Channels as JSON: every field of the channel record, so a database
// converted to JSON and back is the same file byte for byte. The schema is
// documented in the README; "kind" and "scrambled" are written for readers
// and ignored when read ("scrambled" is bit 0 of "service_status").

#include <nlohmann/json.hpp>

#include "selvane/storage/list.hpp"

namespace selvane::tool {

using json = nlohmann::ordered_json;

[[nodiscard]] json channels_to_json(const ChFormat::ChannelList& channels);
// Fails as bad input, naming the channel and the field, on a value the
// record cannot hold. Missing fields take the values of a new channel.
[[nodiscard]] ChFormat::ChannelList channels_from_json(const json& array);

[[nodiscard]] const char* kind_name(SelvaneEngine::EChannelType kind);

}  // namespace selvane::tool
