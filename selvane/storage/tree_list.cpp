#include <set>
#include <string>

#include "selvane/core/number_text.hpp"
#include "selvane/platform/file_replace.hpp"
#include "selvane/platform/win32api.hpp"
#include "selvane/storage/ini_file.hpp"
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

// The key names of the index's section, read once. The index's own count
// may be anything a hand or a broken disk wrote; only keys that exist are
// worth a read, so a count of two billion costs no more than the keys there
// are.
std::vector<std::u16string> key_names(const std::u16string& file) {
  std::vector<WCHAR> buffer(4096);
  for (;;) {
    const DWORD got = GetPrivateProfileStringW(selvane::platform::wide(collection), nullptr, nullptr, buffer.data(),
                                               static_cast<DWORD>(buffer.size()), selvane::platform::wide(file));
    if (got + 2 < buffer.size() || buffer.size() >= (1u << 26)) break;
    buffer.resize(buffer.size() * 4);
  }
  std::vector<std::u16string> names;
  for (std::size_t i = 0; i < buffer.size() && buffer[i] != 0;) {
    std::u16string name;
    while (i < buffer.size() && buffer[i] != 0) name.push_back(static_cast<char16_t>(buffer[i++]));
    ++i;
    names.push_back(std::move(name));
  }
  return names;
}

// The position N of a key "nameN" as the writer spells it, or 0.
std::uint32_t name_position(const std::u16string& key) {
  if (key.size() < 5 || key.size() > 14) return 0;
  for (std::size_t i = 0; i < 4; ++i)
    if ((key[i] | 0x20) != u"name"[i]) return 0;
  const auto number = selvane::parse_decimal(std::u16string_view(key).substr(4), 1, 0xFFFFFFFF);
  // "name05" or "name+5" is another key than "name5".
  if (!number || name_key(static_cast<std::uint32_t>(*number)).size() != key.size()) return 0;
  return static_cast<std::uint32_t>(*number);
}

}  // namespace

std::vector<std::u16string> List::LoadTreeList(const selvane::Text& path) {
  const std::u16string file = index_name(path);
  const IniFiles::CIniFile ini(file);
  const std::int32_t count = ini.ReadInt(collection, count_key, 0);
  std::vector<std::u16string> names;
  if (count <= 0) return names;

  // Positions 1 to count in order, as if each were read; those without a
  // key would read empty and be skipped.
  std::set<std::uint32_t> positions;
  for (const auto& key : key_names(file)) {
    const std::uint32_t position = name_position(key);
    if (position >= 1 && position <= static_cast<std::uint32_t>(count)) positions.insert(position);
  }
  for (const std::uint32_t position : positions) {
    std::u16string name = ini.ReadString(collection, name_key(position), u"");
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

bool List::SaveTreeList(const selvane::Text& path, const std::vector<std::u16string>& names) {
  if (names.size() > 0x7FFFFFFF) return false;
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
