// SPDX-License-Identifier: MIT
#include "selvane/storage/file_check.hpp"

#include <cstring>
#include <vector>

#include "selvane/storage/file_io.hpp"
#include "selvane/storage/file_rules.hpp"

namespace selvane {
namespace {

using ChListFormat::CTmpChannelTreeNodeListFileHeader;
using ChListFormat::TChannelTreeFileHeader;
using ChListFormat::TStorageFileHeader;

// The whole file, read through a handle that neither writes nor creates.
struct opened_file {
  // Counts as ok until a step records a fault, so read_whole writes a fault on failure alone.
  file_check result;
  // Meaningful only while result is ok: after a failed read it already has the file's full size,
  // but not its content.
  std::vector<std::uint8_t> bytes;
};

opened_file read_whole(const std::u16string& file_name) {
  opened_file out;
  const detail::file_handle file(CreateFileW(platform::wide(file_name), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    // Taken right after the failed open, before another system call can replace it. A missing file
    // or folder is told apart from one that exists but cannot be opened, for instance because
    // another program is writing it.
    const DWORD error = GetLastError();
    out.result.fault = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? file_fault::missing
                                                                                     : file_fault::unreadable;
    return out;
  }
  const auto size = detail::file_size(file.get());
  if (!size) {
    out.result.fault = file_fault::unreadable;
    return out;
  }
  out.result.actual_size = *size;
  out.bytes.resize(*size);
  // An empty file skips the read and stays ok with no bytes; the callers then report it as
  // short_header.
  if (*size > 0 && !detail::read_exactly(file.get(), out.bytes.data(), *size)) out.result.fault = file_fault::unreadable;
  return out;
}

// Copies instead of casting the pointer, since an offset in the byte buffer need not suit T's
// alignment. It checks no bounds: callers compare the size first.
template <class T>
T read_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

}  // namespace

file_check check_channel_database(const std::u16string& file_name) {
  auto [check, bytes] = read_whole(file_name);
  if (!check.ok()) return check;
  if (bytes.size() < sizeof(TStorageFileHeader)) {
    check.fault = file_fault::short_header;
    return check;
  }
  const auto header = read_at<TStorageFileHeader>(bytes, 0);
  // Has to pass before the walk, which trusts DataOffset: the subtraction there is unsigned and
  // would wrap for an offset beyond the end.
  if (!detail::database_header_loads(header, bytes.size(), check)) return check;
  // The callback is empty because the walk is run for what it records in check, not for the
  // channels.
  detail::walk_database_records(bytes.data() + header.DataOffset, bytes.size() - header.DataOffset,
                                header.RecordCount, header.DataOffset, check, [](const auto*) {});
  return check;
}

file_check check_tree_file(const std::u16string& file_name) {
  auto [check, bytes] = read_whole(file_name);
  if (!check.ok()) return check;
  if (bytes.size() < sizeof(CTmpChannelTreeNodeListFileHeader)) {
    check.fault = file_fault::short_header;
    return check;
  }
  const auto prefix = read_at<CTmpChannelTreeNodeListFileHeader>(bytes, 0);
  if (!detail::tree_prefix_loads(prefix, bytes.size(), check)) return check;
  // Zeroed first, so fields beyond the bytes that tree_header_read allows for this prefix read as
  // zero.
  TChannelTreeFileHeader header{};
  std::memcpy(&header, bytes.data(), detail::tree_header_read(prefix));
  if (!detail::tree_filters_load(header, prefix.HeaderSize, check)) return check;
  // Folders start where the file's own HeaderSize says, not at sizeof the struct.
  detail::walk_tree_folders(bytes.data() + prefix.HeaderSize, bytes.size() - prefix.HeaderSize, prefix.FolderCount,
                            prefix.FormatVersion, prefix.HeaderSize, check, [](auto&&...) {});
  return check;
}

}  // namespace selvane
