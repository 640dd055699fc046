// SPDX-License-Identifier: MIT
#include <algorithm>
#include <optional>
#include <string>

#include "selvane/core/number_text.hpp"
#include "selvane/platform/file_replace.hpp"
#include "selvane/platform/win32api.hpp"
#include "selvane/storage/list.hpp"

namespace ChFormat {
namespace {

constexpr char16_t collection[] = u"ChannelTreeCollection";
constexpr char16_t count_key[] = u"Count";

// The index's file name. A name without a folder would send the profile
// functions of Windows to the Windows folder; it is the current folder's
// file, as for the other channel files.
std::u16string index_name(const selvane::Text& path) {
  std::u16string name = path.value_or(u"") + u"Channels.ini";
#if defined(_WIN32)
  if (name.find_first_of(u"\\/:") == std::u16string::npos) name.insert(0, u".\\");
#else
  if (name.find(u'/') == std::u16string::npos) name.insert(0, u"./");
#endif
  return name;
}

// The index's bytes: in the ANSI code page, as the profile functions write a
// new file, unless a name has no form there; then UTF-16 with its byte-order
// mark, which the profile functions read as well, so no name is lost.
std::string profile_bytes(const std::u16string& text) {
  std::string bytes(text.size(), '\0');
  BOOL lost = FALSE;
  const int length =
      text.empty() ? 0
                   : WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, selvane::platform::wide(text),
                                         static_cast<int>(text.size()), bytes.data(), static_cast<int>(bytes.size()),
                                         nullptr, &lost);
  if (length == static_cast<int>(text.size()) && !lost) return bytes;
  bytes = "\xFF\xFE";
  for (const char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

std::u16string name_key(std::uint32_t position) {
  std::u16string key = u"name";
  selvane::append_decimal(key, position);
  return key;
}

// The index's section as one read gives it: "key=value" entries in file
// order, each ending in a zero, the last in two. One read, so that a save
// of another process between two reads cannot mix two indexes; and the
// index's own count may be anything a hand or a broken disk wrote: only
// keys that exist are looked at.
std::vector<WCHAR> section_of(const std::u16string& file) {
  // A section's text is never longer in units than its file in bytes, so a
  // buffer of the file's size takes it in one call (a file that grows
  // meanwhile takes another).
  std::size_t capacity = 4096;
  const HANDLE handle = CreateFileW(selvane::platform::wide(file), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    DWORD high = 0;
    const DWORD size = GetFileSize(handle, &high);
    if (size != INVALID_FILE_SIZE && high == 0 && size + 16u > capacity) capacity = std::size_t{size} + 16;
    CloseHandle(handle);
  }
  std::vector<WCHAR> buffer(capacity);
  for (;;) {
    const DWORD got = GetPrivateProfileSectionW(selvane::platform::wide(collection), buffer.data(),
                                                static_cast<DWORD>(buffer.size()), selvane::platform::wide(file));
    if (got + 2 < buffer.size() || buffer.size() >= (1u << 28)) break;
    buffer.assign(buffer.size() * 4, 0);
  }
  return buffer;
}

bool same_key(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A value as the profile functions' string read gives it: blanks trimmed,
// one pair of matching quotes taken off, at most 999 characters as
// CIniFile::ReadString returns.
std::u16string string_value(std::u16string_view value) {
  while (!value.empty() && (value.front() == u' ' || value.front() == u'\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == u' ' || value.back() == u'\t')) value.remove_suffix(1);
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::u16string(value.substr(0, 999));
}

// A value as the profile functions' integer read gives it: blanks, a sign,
// then decimal digits up to the first other character, modulo 2^32.
std::int32_t int_value(std::u16string_view value) {
  std::size_t i = 0;
  while (i < value.size() && (value[i] == u' ' || (value[i] >= u'\t' && value[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) negative = value[i++] == u'-';
  std::uint32_t number = 0;
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
    number = number * 10 + static_cast<std::uint32_t>(value[i] - u'0');
  return static_cast<std::int32_t>(negative ? 0u - number : number);
}

// The position N of a key "nameN" as the writer spells it, or 0: "name05"
// or "name+5" is another key than "name5".
std::uint32_t name_position(std::u16string_view key) {
  if (key.size() < 5 || key.size() > 14 || key[4] == u'0') return 0;
  for (std::size_t i = 0; i < 4; ++i)
    if ((key[i] | 0x20) != u"name"[i]) return 0;
  std::uint64_t number = 0;
  for (const char16_t c : key.substr(4)) {
    if (c < u'0' || c > u'9') return 0;
    number = number * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  return number > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(number);
}

}  // namespace

std::vector<std::u16string> List::LoadTreeList(const selvane::Text& path) {
  // Count and the names from the first key of each name, as reading them
  // one by one would find them.
  std::optional<std::int32_t> count;
  std::vector<std::pair<std::uint32_t, std::u16string>> by_position;
  const std::vector<WCHAR> section = section_of(index_name(path));
  for (std::size_t at = 0; at < section.size() && section[at] != 0;) {
    std::size_t end = at;
    while (end < section.size() && section[end] != 0) ++end;
    const std::u16string_view entry(selvane::platform::utf16(section.data() + at), end - at);
    at = end + 1;
    const std::size_t equals = entry.find(u'=');
    if (equals == std::u16string_view::npos) continue;
    const std::u16string_view key = entry.substr(0, equals);
    const std::u16string_view value = entry.substr(equals + 1);
    if (same_key(key, count_key)) {
      if (!count) count = int_value(value);
    } else if (const std::uint32_t position = name_position(key); position != 0) {
      by_position.emplace_back(position, string_value(value));
    }
  }
  std::vector<std::u16string> names;
  if (!count || *count <= 0) return names;
  // Positions 1 to Count in order, the first key of a position counting;
  // those without a name would read empty and be skipped.
  const auto by_number = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(by_position.begin(), by_position.end(), by_number))
    std::stable_sort(by_position.begin(), by_position.end(), by_number);
  std::uint32_t last = 0;
  for (auto& [position, name] : by_position) {
    if (position > static_cast<std::uint32_t>(*count)) break;
    if (position == last) continue;
    last = position;
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

bool List::SaveTreeList(const selvane::Text& path, const std::vector<std::u16string>& names) {
  if (names.size() > 0x7FFFFFFF) return false;
  // A value ends at its line: a name that breaks it would make a key or a
  // section of its own of what follows and lose every later name, and one
  // with a zero in it is cut there by the reading profile functions. Such a
  // list is refused before anything is written, so the index stays whole.
  for (const std::u16string& name : names)
    if (name.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos) return false;
  // The whole index at once, as the profile functions would write it into a
  // new file: one section, Count, then name1 and on.
  std::u16string text = u"[";
  text.append(collection).append(u"]\r\n").append(count_key).push_back(u'=');
  selvane::append_decimal(text, static_cast<std::uint32_t>(names.size()));
  text.append(u"\r\n");
  for (std::size_t i = 0; i < names.size(); ++i)
    text.append(name_key(static_cast<std::uint32_t>(i + 1))).append(u"=").append(names[i]).append(u"\r\n");
  return selvane::platform::replace_file(index_name(path), profile_bytes(text));
}

}  // namespace ChFormat
