// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The channel database under any file name, for tools that keep channel
/// lists beside the player's own "Channels.dat" (exports, backups, merges).
/// List::LoadChannelList and List::SaveChannelList are these two with the
/// name path + "Channels.dat".

#include <optional>
#include <string>

#include "selvane/storage/list.hpp"

namespace selvane {

/// The channels of the database file `file_name`, or none when it is missing
/// (it is then created empty, as the player's loader does) or fails a check.
/// check_channel_database (file_check.hpp) tells why without creating it.
[[nodiscard]] std::optional<ChFormat::ChannelList> load_channel_database(const std::u16string& file_name);

/// Writes `channels` crash-safely to `file_name`; false, with the old file
/// standing, when anything failed or the list holds a null channel.
bool save_channel_database(const std::u16string& file_name, const ChFormat::ChannelList& channels);

/// The bytes save_channel_database writes for `channels`, for a file that is
/// written elsewhere (standard output, a pipe); none when the list holds a
/// null channel or more records than the format counts.
[[nodiscard]] std::optional<std::string> channel_database_bytes(const ChFormat::ChannelList& channels);

}  // namespace selvane
