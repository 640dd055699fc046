// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The rules a channel database or a channel tree file must keep to load,
/// in the one order both the loaders and the checks (file_check.hpp) test
/// them. Each rule reads only the bytes it is given: the caller hands over
/// what it actually read, and every count is measured against that. A rule
/// that fails fills `check` with the fault and the numbers that show it and
/// answers false; the loaders keep only the answer.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "selvane/storage/file_check.hpp"
#include "selvane/storage/list.hpp"
#include "selvane/storage/tree.hpp"

namespace selvane::detail {

/// The database versions that load.
inline constexpr std::uint32_t oldest_database_version = 20;
inline constexpr std::uint32_t newest_database_version = 199;
/// The tree file's signature and the newest version that loads (every one
/// from 0 up does).
inline constexpr std::uint32_t tree_magic = 0x42DFBC3A;
inline constexpr std::uint32_t newest_tree_version = 107;
/// Tree files before this version store ids without their multicast group,
/// in this many bytes each.
inline constexpr std::uint32_t multicast_tree_version = 107;
inline constexpr std::size_t short_tree_id_size = 29;

/// The database header against the file's length: signature, size, version
/// and where the records start. Records `version`, `count` and `stated`
/// whatever the answer.
bool database_header_loads(const ChListFormat::TStorageFileHeader& header, std::uint64_t file_size,
                           file_check& check);

/// Steps through the `count` records of a data area of `data_size` bytes,
/// starting at `data_offset` in the file, each by its own length, and hands
/// each whole record to `on_record`. `fetch(position)` gives the record at
/// `position` of the area, asked only where a whole record fits and at
/// positions that never go back; none where its bytes could not be had,
/// which ends the walk with false and `check` as it was. Otherwise false at
/// the first record that does not fit in the area or states a length below
/// the record's size; `index` and `offset` then name it, and are 0 when all
/// pass.
template <class Fetch, class OnRecord>
bool walk_database_records_by(std::size_t data_size, std::uint32_t count, std::uint64_t data_offset,
                              file_check& check, Fetch&& fetch, OnRecord&& on_record) {
  using ChListFormat::TChannelInfoStruct;
  constexpr std::size_t record_size = sizeof(TChannelInfoStruct);
  std::size_t position = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // A long record before may have stepped past the end already.
    if (position > data_size || data_size - position < record_size) {
      check.fault = file_fault::record_outside;
      check.index = i;
      check.offset = data_offset + position;
      return false;
    }
    const TChannelInfoStruct* record = fetch(position);
    if (record == nullptr) return false;
    // Each record says where the next starts; one shorter than the record
    // would overlap the next and is not a record of this format.
    const auto length = static_cast<std::int16_t>(record->Length);
    if (length < static_cast<std::int16_t>(record_size)) {
      check.fault = file_fault::record_length;
      check.index = i;
      check.offset = data_offset + position;
      check.found = static_cast<std::uint64_t>(static_cast<std::int64_t>(length));
      return false;
    }
    on_record(record);
    position += static_cast<std::size_t>(length);
  }
  return true;
}

/// The same walk over a data area `data` held whole in memory.
template <class OnRecord>
bool walk_database_records(const std::uint8_t* data, std::size_t data_size, std::uint32_t count,
                           std::uint64_t data_offset, file_check& check, OnRecord&& on_record) {
  return walk_database_records_by(
      data_size, count, data_offset, check,
      [data](std::size_t position) { return reinterpret_cast<const ChListFormat::TChannelInfoStruct*>(data + position); },
      on_record);
}

/// The tree header's first fields against the file's length: signature,
/// size, version and where the folders start. Records `version`, `count`
/// and `stated` whatever the answer.
bool tree_prefix_loads(const ChListFormat::CTmpChannelTreeNodeListFileHeader& prefix, std::uint64_t file_size,
                       file_check& check);

/// How much of the full header a file holds: older, shorter headers lack
/// the later fields, which then count as zero.
[[nodiscard]] inline std::uint32_t tree_header_read(const ChListFormat::CTmpChannelTreeNodeListFileHeader& prefix) {
  constexpr auto full = static_cast<std::uint32_t>(sizeof(ChListFormat::TChannelTreeFileHeader));
  return prefix.HeaderSize < full ? prefix.HeaderSize : full;
}

/// Whether the filters, after the header's `tree_header_read` bytes, end
/// where the header says the folders begin, or before.
bool tree_filters_load(const ChListFormat::TChannelTreeFileHeader& header, std::uint32_t header_size,
                       file_check& check);

/// The bytes of one stored id in a file of `version`.
[[nodiscard]] inline std::size_t stored_tree_id_size(std::uint32_t version) {
  return version < multicast_tree_version ? short_tree_id_size : sizeof(ChListFormat::TChannelIdEx2);
}

/// Steps through the `count` folders of the data area `data` (`data_size`
/// bytes from `data_offset` in a file of `version`) and hands each, with its
/// index, its record, its first id and its id count, to `on_folder`. False
/// at the first folder or id list that runs past the area; `index` and
/// `offset` then name the folder, and are 0 when all pass.
template <class OnFolder>
bool walk_tree_folders(const std::uint8_t* data, std::size_t data_size, std::uint32_t count, std::uint32_t version,
                       std::uint64_t data_offset, file_check& check, OnFolder&& on_folder) {
  using ChListFormat::TChannelTreeFolder;
  const std::size_t id_size = stored_tree_id_size(version);
  std::size_t position = 0;
  for (std::uint32_t f = 0; f < count; ++f) {
    if (data_size - position < sizeof(TChannelTreeFolder)) {
      check.fault = file_fault::folder_outside;
      check.index = f;
      check.offset = data_offset + position;
      return false;
    }
    TChannelTreeFolder folder{};
    std::memcpy(&folder, data + position, sizeof folder);
    const std::size_t folder_at = position;
    position += sizeof(TChannelTreeFolder);
    const std::uint32_t ids = folder.IdCount;
    if (ids > (data_size - position) / id_size) {
      check.fault = file_fault::ids_outside;
      check.index = f;
      check.offset = data_offset + folder_at;
      check.found = ids;
      return false;
    }
    on_folder(f, folder, data + position, ids);
    position += id_size * ids;
  }
  return true;
}

}  // namespace selvane::detail
