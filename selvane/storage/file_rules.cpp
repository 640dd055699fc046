// SPDX-License-Identifier: MIT
#include "selvane/storage/file_rules.hpp"

namespace selvane::detail {

using ChListFormat::CTmpChannelTreeNodeListFileHeader;
using ChListFormat::TChannelTreeFileHeader;
using ChListFormat::TDynamicListFilterItem;
using ChListFormat::TStorageFileHeader;

// The tests form one chain, so only the first broken rule is recorded. `check` must arrive with no
// fault set, because a pass leaves `fault` untouched and the answer is read from it.
bool database_header_loads(const TStorageFileHeader& header, std::uint64_t file_size, file_check& check) {
  check.version = header.FormatVersion;
  check.count = header.RecordCount;
  check.stated = header.FileSize;
  if (header.Magic != TStorageFileHeader::magic) {
    check.fault = file_fault::magic;
    check.found = header.Magic;
    check.expected = TStorageFileHeader::magic;
  } else if (header.FileSize != file_size) {
    check.fault = file_fault::file_size;
  } else if (header.FormatVersion < oldest_database_version || header.FormatVersion > newest_database_version) {
    check.fault = file_fault::format_version;
    check.found = header.FormatVersion;
    check.expected = newest_database_version;
  } else if (header.DataOffset < sizeof(TStorageFileHeader) || header.DataOffset > header.FileSize) {
    // An offset of 20 up to `FileSize` itself passes; the latter leaves an empty data area.
    // `FileSize` is a sound bound here because the earlier test matched it to the real length.
    check.fault = file_fault::data_offset;
    check.found = header.DataOffset;
  }
  return check.ok();
}

bool tree_prefix_loads(const CTmpChannelTreeNodeListFileHeader& prefix, std::uint64_t file_size, file_check& check) {
  check.version = prefix.FormatVersion;
  check.count = prefix.FolderCount;
  check.stated = prefix.FileSize;
  if (prefix.Magic != tree_magic) {
    check.fault = file_fault::magic;
    check.found = prefix.Magic;
    check.expected = tree_magic;
  } else if (prefix.FileSize != file_size) {
    check.fault = file_fault::file_size;
  } else if (prefix.FormatVersion > newest_tree_version) {
    check.fault = file_fault::format_version;
    check.found = prefix.FormatVersion;
    check.expected = newest_tree_version;
  } else if (prefix.HeaderSize > prefix.FileSize) {
    // There is no lower bound, since older files have shorter headers.
    check.fault = file_fault::data_offset;
    check.found = prefix.HeaderSize;
  }
  return check.ok();
}

bool tree_filters_load(const TChannelTreeFileHeader& header, std::uint32_t header_size, file_check& check) {
  const std::size_t header_read = header_size < sizeof header ? header_size : sizeof header;
  // The sign is tested first because a count of -1 would wrap to -16 bytes, and 2190 - 16 = 2174
  // would pass a `header_size` of 2190. With 2222, two filters fit exactly (2190 + 32) and a third
  // fails.
  if (header.FilterCount < 0 ||
      header_read + static_cast<std::size_t>(header.FilterCount) * sizeof(TDynamicListFilterItem) > header_size) {
    check.fault = file_fault::filters;
    // Sign extension keeps a negative count recoverable by casting `found` back to signed.
    check.found = static_cast<std::uint64_t>(static_cast<std::int64_t>(header.FilterCount));
    return false;
  }
  return true;
}

}  // namespace selvane::detail
