// SPDX-License-Identifier: MIT
#include "selvane/storage/file_check.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "selvane/storage/file_io.hpp"
#include "selvane/storage/list.hpp"
#include "selvane/storage/tree.hpp"

namespace selvane {
namespace {

using ChListFormat::CTmpChannelTreeNodeListFileHeader;
using ChListFormat::TChannelInfoStruct;
using ChListFormat::TChannelTreeFileHeader;
using ChListFormat::TChannelTreeFolder;
using ChListFormat::TStorageFileHeader;

constexpr std::uint32_t tree_magic = 0x42DFBC3A;
constexpr std::uint32_t newest_tree_version = 107;
constexpr std::size_t record_size = sizeof(TChannelInfoStruct);

// The whole file, read through a handle that neither writes nor creates.
struct opened_file {
  file_check result;
  std::vector<std::uint8_t> bytes;
};

opened_file read_whole(const std::u16string& file_name) {
  opened_file out;
  const detail::file_handle file(CreateFileW(platform::wide(file_name), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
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
  if (*size > 0 && !detail::read_exactly(file.get(), out.bytes.data(), *size)) out.result.fault = file_fault::unreadable;
  return out;
}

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
  check.version = header.FormatVersion;
  check.count = header.RecordCount;
  check.stated = header.FileSize;
  if (header.Magic != TStorageFileHeader::magic) {
    check.fault = file_fault::magic;
    check.found = header.Magic;
    check.expected = TStorageFileHeader::magic;
  } else if (header.FileSize != bytes.size()) {
    check.fault = file_fault::file_size;
  } else if (header.FormatVersion < 20 || header.FormatVersion > 199) {
    check.fault = file_fault::format_version;
    check.found = header.FormatVersion;
    check.expected = 199;
  } else if (header.DataOffset < sizeof(TStorageFileHeader) || header.DataOffset > header.FileSize) {
    check.fault = file_fault::data_offset;
    check.found = header.DataOffset;
  }
  if (!check.ok()) return check;

  // The records as the loader steps through them: each by its own length,
  // each whole inside the data area.
  std::size_t position = header.DataOffset;
  for (std::uint32_t i = 0; i < header.RecordCount; ++i) {
    check.index = i;
    check.offset = position;
    if (position > bytes.size() || bytes.size() - position < record_size) {
      check.fault = file_fault::record_outside;
      return check;
    }
    const auto length = static_cast<std::int16_t>(read_at<std::uint16_t>(bytes, position));
    if (length < static_cast<std::int16_t>(record_size)) {
      check.fault = file_fault::record_length;
      check.found = static_cast<std::uint64_t>(static_cast<std::int64_t>(length));
      return check;
    }
    position += static_cast<std::size_t>(length);
  }
  check.index = 0;
  check.offset = 0;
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
  check.version = prefix.FormatVersion;
  check.count = prefix.FolderCount;
  check.stated = prefix.FileSize;
  if (prefix.Magic != tree_magic) {
    check.fault = file_fault::magic;
    check.found = prefix.Magic;
    check.expected = tree_magic;
  } else if (prefix.FileSize != bytes.size()) {
    check.fault = file_fault::file_size;
  } else if (prefix.FormatVersion > newest_tree_version) {
    check.fault = file_fault::format_version;
    check.found = prefix.FormatVersion;
    check.expected = newest_tree_version;
  } else if (prefix.HeaderSize > prefix.FileSize) {
    check.fault = file_fault::data_offset;
    check.found = prefix.HeaderSize;
  }
  if (!check.ok()) return check;

  // Older, shorter headers lack the later fields, which then count as zero.
  TChannelTreeFileHeader header{};
  const std::size_t header_read = std::min<std::size_t>(prefix.HeaderSize, sizeof header);
  std::memcpy(&header, bytes.data(), header_read);
  if (header.FilterCount < 0 ||
      header_read + static_cast<std::size_t>(header.FilterCount) * sizeof(ChListFormat::TDynamicListFilterItem) >
          prefix.HeaderSize) {
    check.fault = file_fault::filters;
    check.found = static_cast<std::uint64_t>(static_cast<std::int64_t>(header.FilterCount));
    return check;
  }

  const std::size_t id_size = prefix.FormatVersion < newest_tree_version ? 29 : sizeof(ChListFormat::TChannelIdEx2);
  std::size_t position = prefix.HeaderSize;
  for (std::uint32_t f = 0; f < prefix.FolderCount; ++f) {
    check.index = f;
    check.offset = position;
    if (bytes.size() - position < sizeof(TChannelTreeFolder)) {
      check.fault = file_fault::folder_outside;
      return check;
    }
    const auto folder = read_at<TChannelTreeFolder>(bytes, position);
    position += sizeof(TChannelTreeFolder);
    if (folder.IdCount > (bytes.size() - position) / id_size) {
      check.fault = file_fault::ids_outside;
      check.found = folder.IdCount;
      return check;
    }
    position += folder.IdCount * id_size;
  }
  check.index = 0;
  check.offset = 0;
  return check;
}

}  // namespace selvane
