// SPDX-License-Identifier: MIT
#include "sim/engine/paths.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "selvane/media/playback.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::sim {
namespace {

// Turns outside text into paths, file titles and buffer contents without splitting a UTF-16
// character, and formats times for file names. The surrogate tests underlie the text functions:
// native_path refuses an unpaired half, while safe_file_title replaces it. Both safe_file_title
// and copy_text cut through whole_units, so they share its rule for pairs.
constexpr std::size_t max_title = 100;

bool reserved(char16_t c) {
  return c < 0x20 || c == 0x7F || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos;
}

bool high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::size_t whole_units(std::u16string_view text, std::size_t room) {
  if (text.size() <= room) return text.size();
  // With room 5 and a high surrogate at index 4, 4 units stay. The room > 0 test keeps room - 1
  // from wrapping around.
  return room > 0 && high_surrogate(text[room - 1]) ? room - 1 : room;
}

std::optional<std::filesystem::path> native_path(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  std::u16string units(text);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // An unpaired surrogate has no file-system name on posix, and Windows
    // would take it as it is: neither is a path worth following.
    if (high_surrogate(units[i])) {
      if (i + 1 >= units.size() || !low_surrogate(units[i + 1])) return std::nullopt;
      // Steps over the low half, which the next round would otherwise refuse as unpaired.
      ++i;
    } else if (low_surrogate(units[i])) {
      return std::nullopt;
    }
#if !defined(_WIN32)
    if (units[i] == u'\\') units[i] = u'/';
#endif
  }
  // Building the path may convert the text to the platform's encoding, which can throw.
  try {
    return std::filesystem::path(units);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::u16string safe_file_title(std::u16string_view text) {
  std::u16string title;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (high_surrogate(c) && i + 1 < text.size() && low_surrogate(text[i + 1])) {
      title += c;
      title += text[++i];
    } else if (reserved(c) || high_surrogate(c) || low_surrogate(c)) {
      title += u'_';
    } else {
      title += c;
    }
  }
  const auto trimmed = [](char16_t c) { return c == u' ' || c == u'.'; };
  std::size_t begin = 0;
  while (begin < title.size() && trimmed(title[begin])) ++begin;
  std::size_t end = title.size();
  while (end > begin && trimmed(title[end - 1])) --end;
  title = title.substr(begin, end - begin);
  if (title.size() > max_title) {
    // The cut can expose a space or dot at the end, so the end is trimmed again: a space as 100th
    // unit leaves 99.
    title.resize(whole_units(title, max_title));
    while (!title.empty() && trimmed(title.back())) title.pop_back();
  }
  return title;
}

void copy_text(std::u16string_view text, char16_t* buffer, std::int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return;
  // A capacity of 1 gives length 0, and only the terminator is written.
  const std::size_t length = whole_units(text, static_cast<std::size_t>(capacity) - 1);
  std::copy_n(text.data(), length, buffer);
  buffer[length] = 0;
}

std::u16string file_time_stamp(std::int64_t filetime) {
  FILETIME ft{};
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(filetime) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(filetime) >> 32);
  const CivilTime t = SelvaneEngine::CPlayback::ConvertToDateTime(&ft).civil();
  char stamp[32];
  // The time takes dashes because a colon is among the reserved characters; zero-padded fields
  // from year to second make names sort by time.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d-%02d-%02d", static_cast<int>(t.year),
                static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                static_cast<int>(t.minute), static_cast<int>(t.second));
  return std::u16string(stamp, stamp + std::char_traits<char>::length(stamp));
}

}  // namespace selvane::sim
