// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/profile_edit.hpp"

#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {
namespace {

enum class encoding { ansi, utf16le, utf16be, utf8 };

// The file as a sequence of code units: bytes, or UTF-16 units of two bytes
// each, between its byte-order mark and its last whole unit. Every byte
// after `stop` (an odd one of a UTF-16 file) belongs to no line and stays.
struct unit_view {
  const std::string& bytes;
  encoding format = encoding::ansi;
  std::size_t start = 0;
  std::size_t stop = 0;
  std::size_t width = 1;

  [[nodiscard]] char16_t at(std::size_t offset) const {
    const auto first = static_cast<unsigned char>(bytes[offset]);
    if (width == 1) return first;
    const auto second = static_cast<unsigned char>(bytes[offset + 1]);
    return static_cast<char16_t>(format == encoding::utf16be ? (first << 8) | second : first | (second << 8));
  }
};

unit_view view_of(const std::string& bytes) {
  unit_view v{bytes};
  if (bytes.starts_with("\xFF\xFE")) {
    v.format = encoding::utf16le;
    v.start = 2;
    v.width = 2;
  } else if (bytes.starts_with("\xFE\xFF")) {
    v.format = encoding::utf16be;
    v.start = 2;
    v.width = 2;
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    v.format = encoding::utf8;
    v.start = 3;
  }
  v.stop = v.start + (bytes.size() - v.start) / v.width * v.width;
  return v;
}

// The text of the units from `begin` to `end`, for comparing names only.
std::u16string decode(const unit_view& v, std::size_t begin, std::size_t end) {
  std::u16string text;
  switch (v.format) {
    case encoding::utf16le:
    case encoding::utf16be:
      for (std::size_t i = begin; i < end; i += 2) text.push_back(v.at(i));
      break;
    case encoding::utf8:
      text = utf8_to_utf16(std::string_view(v.bytes).substr(begin, end - begin));
      break;
    case encoding::ansi:
      if (end > begin) {
        const int count = static_cast<int>(end - begin);
        const int length = MultiByteToWideChar(CP_ACP, 0, v.bytes.data() + begin, count, nullptr, 0);
        if (length > 0) {
          text.resize(static_cast<std::size_t>(length));
          MultiByteToWideChar(CP_ACP, 0, v.bytes.data() + begin, count, wide(text.data()), length);
        }
      }
      break;
  }
  return text;
}

std::string encode(encoding format, std::u16string_view text) {
  std::string bytes;
  switch (format) {
    case encoding::utf16le:
    case encoding::utf16be:
      for (const char16_t c : text) {
        const auto low = static_cast<char>(c & 0xFF);
        const auto high = static_cast<char>(c >> 8);
        bytes.push_back(format == encoding::utf16be ? high : low);
        bytes.push_back(format == encoding::utf16be ? low : high);
      }
      break;
    case encoding::utf8:
      bytes = utf16_to_utf8(text);
      break;
    case encoding::ansi:
      if (!text.empty()) {
        const WCHAR* units = wide(text.data());
        const int count = static_cast<int>(text.size());
        const int length =
            WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, count, nullptr, 0, nullptr, nullptr);
        if (length > 0) {
          bytes.resize(static_cast<std::size_t>(length));
          WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, count, bytes.data(), length, nullptr, nullptr);
        }
      }
      break;
  }
  return bytes;
}

enum class line_kind { blank, comment, section, key, other };

// One line, by byte offsets into the file.
struct raw_line {
  std::size_t begin = 0;  // first unit
  std::size_t end = 0;    // one past the last unit, before the line end
  std::size_t next = 0;   // one past the line end
  line_kind kind = line_kind::blank;
  std::size_t name_begin = 0;  // section or key name, without blanks
  std::size_t name_end = 0;
  std::u16string name;
};

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

std::vector<raw_line> split_lines(const unit_view& v) {
  const std::size_t w = v.width;
  const auto trimmed = [&](std::size_t& begin, std::size_t& end) {
    while (begin < end && is_blank(v.at(begin))) begin += w;
    while (end > begin && is_blank(v.at(end - w))) end -= w;
  };
  const auto find = [&](std::size_t from, std::size_t to, char16_t c) {
    for (; from < to; from += w)
      if (v.at(from) == c) return from;
    return to;
  };
  std::vector<raw_line> lines;
  for (std::size_t position = v.start; position < v.stop;) {
    raw_line l;
    l.begin = position;
    while (position < v.stop && v.at(position) != u'\r' && v.at(position) != u'\n') position += w;
    l.end = position;
    if (position < v.stop) {
      if (v.at(position) == u'\r' && position + w < v.stop && v.at(position + w) == u'\n') position += w;
      position += w;
    }
    l.next = position;
    std::size_t body_begin = l.begin;
    std::size_t body_end = l.end;
    trimmed(body_begin, body_end);
    if (body_begin == body_end) {
      l.kind = line_kind::blank;
    } else if (v.at(body_begin) == u';') {
      l.kind = line_kind::comment;
    } else if (v.at(body_begin) == u'[') {
      l.kind = line_kind::section;
      l.name_begin = body_begin + w;
      l.name_end = find(l.name_begin, body_end, u']');
    } else if (const std::size_t equals = find(l.begin, l.end, u'='); equals != l.end) {
      l.kind = line_kind::key;
      l.name_begin = l.begin;
      l.name_end = equals;
    } else {
      l.kind = line_kind::other;
    }
    if (l.kind == line_kind::section || l.kind == line_kind::key) {
      trimmed(l.name_begin, l.name_end);
      l.name = decode(v, l.name_begin, l.name_end);
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace

std::optional<std::string> edit_profile(const std::string& bytes, std::u16string_view section,
                                        std::optional<std::u16string_view> key,
                                        std::optional<std::u16string_view> value) {
  const unit_view v = view_of(bytes);
  const std::vector<raw_line> lines = split_lines(v);
  // The first section of that name: its header and one past its last line.
  std::size_t header = lines.size();
  std::size_t end = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != line_kind::section || !same_profile_name(lines[i].name, section)) continue;
    header = i;
    end = i + 1;
    while (end < lines.size() && lines[end].kind != line_kind::section) ++end;
    break;
  }
  const bool has_section = header < lines.size();
  std::string out = bytes;

  if (!key) {
    if (!has_section) return std::nullopt;
    const std::size_t to = end < lines.size() ? lines[end].begin : v.stop;
    out.erase(lines[header].begin, to - lines[header].begin);
    return out;
  }
  std::size_t index = lines.size();
  if (has_section) {
    for (std::size_t i = header + 1; i < end && index == lines.size(); ++i)
      if (lines[i].kind == line_kind::key && same_profile_name(lines[i].name, *key)) index = i;
  }
  if (!value) {
    if (index == lines.size()) return std::nullopt;
    out.erase(lines[index].begin, lines[index].next - lines[index].begin);
    return out;
  }

  std::u16string entry(*key);
  entry.append(u"=").append(*value);
  if (index < lines.size()) {
    // The key keeps its spelling in the file, byte for byte.
    const raw_line& l = lines[index];
    std::string replacement = bytes.substr(l.name_begin, l.name_end - l.name_begin);
    replacement += encode(v.format, std::u16string(u"=").append(*value));
    out.replace(l.begin, l.end - l.begin, replacement);
  } else if (has_section) {
    std::size_t last = header;
    for (std::size_t i = header + 1; i < end; ++i)
      if (lines[i].kind != line_kind::blank) last = i;
    entry.append(u"\r\n");
    std::size_t at = lines[last].next;
    if (lines[last].next == lines[last].end) {
      entry.insert(0, u"\r\n");  // the line had no line end: the file ends here
      at = lines[last].end;
    }
    out.insert(at, encode(v.format, entry));
  } else {
    std::u16string text;
    if (v.stop > v.start && v.at(v.stop - v.width) != u'\r' && v.at(v.stop - v.width) != u'\n') text = u"\r\n";
    text.append(u"[").append(section).append(u"]\r\n").append(entry).append(u"\r\n");
    out.insert(v.stop, encode(v.format, text));
  }
  return out;
}

}  // namespace selvane::platform::posix
