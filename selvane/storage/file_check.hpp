// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Read-only inspection of the channel files: whether a file would load and,
/// when it would not, the first rule it breaks with the numbers that show it.
/// The loaders give none for every fault alike, and create a missing file on
/// the way; these checks open nothing for writing and create nothing, so a
/// tool or a support dialog can say why a list did not load without changing
/// the directory it looks at.

#include <cstdint>
#include <string>

namespace selvane {

/// The first fault found, in the order the loaders test.
enum class file_fault {
  none,             ///< the file loads
  missing,          ///< no such file
  unreadable,       ///< it exists but cannot be opened or read (a folder, locked)
  short_header,     ///< shorter than its header: actual_size bytes
  magic,            ///< wrong signature: found
  file_size,        ///< the header's size (stated) is not the file's (actual_size)
  format_version,   ///< a version the loader refuses: found
  data_offset,      ///< the records would start outside the file: found
  record_length,    ///< record `index` at `offset` states a length (found) below its size
  record_outside,   ///< record `index` at `offset` does not fit in the data area
  filters,          ///< tree: the filter count (found) does not fit before the folders
  folder_outside,   ///< tree: folder `index` at `offset` does not fit in the file
  ids_outside,      ///< tree: the ids of folder `index` (found of them) run past the file's end
};

/// The answer of a check, by value: the fault and the numbers that show it.
/// Fields a fault does not use stay 0.
struct file_check {
  file_fault fault = file_fault::none;  ///< the first fault, or `none` when the file loads
  std::uint64_t actual_size = 0;    ///< the file's length, when it could be opened
  std::uint64_t stated = 0;         ///< what the header says the length is
  std::uint64_t found = 0;          ///< the offending value
  std::uint64_t expected = 0;       ///< magic: the signature wanted; versions: the highest accepted
  std::uint32_t index = 0;          ///< record or folder number, from 0
  std::uint64_t offset = 0;         ///< byte offset of that record or folder in the file
  std::uint32_t version = 0;        ///< the header's format version, once read
  std::uint32_t count = 0;          ///< records or folders the header counts

  /// True when the file would load.
  [[nodiscard]] bool ok() const { return fault == file_fault::none; }
};

/// Inspects a channel database ("Channels.dat" or a copy under another name)
/// by the rules of its loader: a file passes exactly when it loads.
[[nodiscard]] file_check check_channel_database(const std::u16string& file_name);

/// Inspects a channel tree file by the rules of its loader.
[[nodiscard]] file_check check_tree_file(const std::u16string& file_name);

}  // namespace selvane
