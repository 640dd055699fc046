// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The player's channel files: the channel database "Channels.dat", the tree
/// index "Channels.ini" and one file per channel tree.
///
/// Saves are crash-safe: the complete new file is written under a temporary
/// name beside the old one, flushed to disk and then moved over the old file
/// in one step, so a crash, a power cut or a full disk during a save leaves
/// the old file whole. Each save answers whether the new file is in place.

#include <cstdint>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "selvane/core/text.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/storage/tree.hpp"

namespace ChListFormat {

#pragma pack(push, 1)
/// The header of "Channels.dat", 20 bytes; the channel records follow.
struct TStorageFileHeader {
  static constexpr std::uint32_t magic = 0x22DFBC3B;  ///< the signature (bytes 3B BC DF 22 in the file)

  std::uint32_t Magic;          ///< offset 0: always `magic`
  std::uint32_t FormatVersion;  ///< offset 4: written as 114; 20 to 199 load
  std::uint32_t DataOffset;     ///< offset 8: where the records start; written as 20
  std::uint32_t FileSize;       ///< offset 12: the whole file in bytes, header included
  std::uint32_t RecordCount;    ///< offset 16: the number of 884-byte `TChannelInfoStruct` records
};
#pragma pack(pop)
static_assert(sizeof(TStorageFileHeader) == 20);
static_assert(offsetof(TStorageFileHeader, Magic) == 0);
static_assert(offsetof(TStorageFileHeader, FormatVersion) == 4);
static_assert(offsetof(TStorageFileHeader, DataOffset) == 8);
static_assert(offsetof(TStorageFileHeader, FileSize) == 12);
static_assert(offsetof(TStorageFileHeader, RecordCount) == 16);

}  // namespace ChListFormat

namespace ChFormat {

/// A channel list as the channel database holds it; the channels are shared
/// with whoever holds the list.
using ChannelList = std::vector<std::shared_ptr<SelvaneEngine::CChannel>>;

/// Static operations only. `path` names a directory and ends in a path
/// separator; the file name follows it directly, so an empty path (or none)
/// names the file in the current directory.
///
/// Every save replaces its file whole or not at all (platform::replace_file):
/// racing savers in any threads and processes each leave a whole file, a
/// read-only file fails the save before anything is written, a file at a
/// symbolic link is written through the link (on posix keeping its mode and
/// owner), and a save that a reader holds off for two seconds fails.
/// GetLastError() tells why a save failed.
class List {
 public:
  List() = delete;

  /// The channels of path + "Channels.dat" in file order, new and the
  /// caller's; none when the file is missing or fails a check (magic, size,
  /// version, or records that do not fit the file). A missing file is created
  /// empty, as the player has always done. An empty database is an empty
  /// list, not none.
  [[nodiscard]] static std::optional<ChannelList> LoadChannelList(const selvane::Text& path);
  /// Saves `channels` in list order; false, with the old file standing, when
  /// anything failed or the list holds a null channel.
  static bool SaveChannelList(const selvane::Text& path, const ChannelList& channels);

  /// The tree names of path + "Channels.ini" in order, empty names skipped;
  /// empty when the file or its keys are missing. The index is read with
  /// one call, so a save of another process cannot mix two indexes.
  [[nodiscard]] static std::vector<std::u16string> LoadTreeList(const selvane::Text& path);
  /// Rewrites the index with exactly these names, written whole in one go:
  /// in the ANSI code page, or as UTF-16 when a name has no form there.
  /// False, with the old index standing, when it cannot be replaced or a
  /// name holds a line break or a zero unit, which a name cannot keep there.
  static bool SaveTreeList(const selvane::Text& path, const std::vector<std::u16string>& names);

  /// The tree in `file_name`, or none when the file is missing (it is then
  /// created empty) or fails a check, inside as well as in its header. All
  /// folders are read with one read into one buffer, released before the
  /// call returns.
  [[nodiscard]] static std::shared_ptr<CTreeParams> LoadTree(const selvane::Text& file_name);
  /// Saves the tree; a tree caption of 64 characters or more is first cut to
  /// 63 in the caller's tree, folder captions are stored cut the same way,
  /// and a cut that would split a surrogate pair keeps 62. False, with the old file standing, when
  /// anything failed, the tree is missing or it has more than 32767 filters
  /// (more than its file can count).
  static bool SaveTree(const selvane::Text& file_name, const CTreeParams& params);
};

}  // namespace ChFormat
