// SPDX-License-Identifier: MIT
#pragma once

// The channel files as the commands name them: a directory stands for its
// "Channels.dat", anything else is the file itself. Loads check first, so a
// file that does not load is reported with its reason and a missing one is
// never created.

#include <cstdint>
#include <optional>
#include <string>

#include "losses.hpp"
#include "selvane/storage/file_check.hpp"
#include "selvane/storage/list.hpp"

namespace selvane::tool {

// DIR/Channels.dat for a directory, the name itself otherwise.
[[nodiscard]] std::string database_file(const std::string& dir_or_file);

// One line that says why the file does not load ("loads" when it does).
[[nodiscard]] std::string describe(const file_check& check);

// Why a file did not load as a tree or as a channel database, with what
// it is instead where that is the other kind (a Channels.dat given as a
// tree), or with the trees the folder's index names where it is missing.
[[nodiscard]] std::string describe_tree_file(const std::string& file, const file_check& check);
[[nodiscard]] std::string describe_database_file(const std::string& file, const file_check& check);

// The channels of the database; fails as bad input, with the reason, when
// it does not load.
[[nodiscard]] ChFormat::ChannelList load_channels(const std::string& dir_or_file);

// The tree file; fails as bad input, with the reason, when it does not load.
[[nodiscard]] std::shared_ptr<ChFormat::CTreeParams> load_tree(const std::string& file);

// The bytes of the database file the library's saver makes of `channels`.
[[nodiscard]] std::string database_bytes(const ChFormat::ChannelList& channels);

// Everything of `channels` that a save would not keep, into `losses`: texts
// longer than their room in the record (63 characters for the name, 31 for
// the others, but for a service label that is the name, which keeps it) or
// cut at a zero character, streams after the fortieth, ports beyond 16 bits.
void report_unsaved(const ChFormat::ChannelList& channels, loss_report& losses);

// Saves crash-safely to the database named by `dir_or_file`.
void save_channels(const std::string& dir_or_file, const ChFormat::ChannelList& channels);

// Where the database file differs from what the library's saver makes of
// `channels` (its first differing byte), or none when they are the same
// bytes (also when the comparison cannot be made). Only a file in the saver's own layout survives a conversion to a
// format of the fields and back byte for byte.
[[nodiscard]] std::optional<std::uint64_t> layout_difference(const std::string& dir_or_file,
                                                             const ChFormat::ChannelList& channels);

// Whether two names reach the same file (or would, once it exists).
[[nodiscard]] bool same_file(const std::string& a, const std::string& b);

}  // namespace selvane::tool
