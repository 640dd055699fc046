// SPDX-License-Identifier: MIT
#pragma once

// Channels as JSON: every field of the channel record, so a database
// converted to JSON and back is the same file byte for byte. The schema is
// documented in the README; "kind" and "scrambled" are written for readers
// and ignored when read ("scrambled" is bit 0 of "service_status").

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

#include "formats/tuning.hpp"
#include "selvane/storage/list.hpp"
#include "tool_support.hpp"

namespace selvane::tool {

using json = nlohmann::ordered_json;

// The array of the channels as json::dump(2) lays it out, and a line break,
// made one channel at a time: a list of 100,000 channels is never a tree of
// a million values.
// With `tuning` (one for each channel, or none), each channel whose source
// said more than the record has it as its "tuning".
void write_channels_json(const ChFormat::ChannelList& channels, text_sink& text,
                         const std::vector<dvb_tuning>& tuning = {});
// Fails as bad input, naming the channel and the field, on a value the
// record cannot hold. Missing fields take the values of a new channel.
// Where a channel has a "tuning", `tuning` gets one for each channel.
[[nodiscard]] ChFormat::ChannelList channels_from_json_text(std::string_view text,
                                                            std::vector<dvb_tuning>* tuning = nullptr);

// Where a channel read back from its JSON differs from itself, as an offset
// into its 884-byte record: the first unit of a text that UTF-8 cannot carry
// (an unpaired surrogate, which becomes U+FFFD), or none.
[[nodiscard]] std::optional<std::size_t> first_byte_not_carried(const SelvaneEngine::CChannel& c);
// The first value of the channel that channels_from_json refuses though the
// record holds it ("video_pid 9000": PIDs are 0 to 8191, frequencies not
// negative), or empty.
[[nodiscard]] std::string refused_value(const SelvaneEngine::CChannel& c);

[[nodiscard]] const char* kind_name(SelvaneEngine::EChannelType kind);

}  // namespace selvane::tool
