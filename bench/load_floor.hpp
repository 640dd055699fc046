// SPDX-License-Identifier: MIT
#pragma once

// The floors of a channel database load: the same channels the library
// makes, by the shortest correct code.

#include <filesystem>
#include <memory>
#include <optional>

#include "selvane/storage/list.hpp"

namespace selvane::bench {

// One channel from its record: each field copied, the four texts and the
// stream array new, no check but the stream count's bound.
[[nodiscard]] std::shared_ptr<SelvaneEngine::CChannel> floor_channel(const ChListFormat::TChannelInfoStruct& record);

// The channels of the database `file` made by floor_channel from its
// records, read 512 at a time into one buffer reused for every block; none
// when the file does not read. Only the header's record count is believed.
[[nodiscard]] std::optional<ChFormat::ChannelList> floor_load_in_blocks(const std::filesystem::path& file);

}  // namespace selvane::bench
