// SPDX-License-Identifier: MIT
#pragma once

// The lines of a private-profile (INI) file as GetPrivateProfileStringW and
// WritePrivateProfileStringW tell them apart: CRLF, LF and CR end lines;
// blanks (spaces and tabs) around a line, inside the brackets of a section
// and around a key are ignored; a line starting with ";" is a comment; a
// section's name ends at its "]" or its line; a key line is any other line
// with an "=", its name what comes before. One reader for the reads, which
// see the file as decoded text, and for the writes, which edit it as bytes.

#include <cstddef>
#include <string_view>

namespace selvane::platform::posix {

enum class profile_line_kind { blank, comment, section, key, other };

// One line, by offsets into what it was read from.
struct profile_line {
  std::size_t begin = 0;  // first unit
  std::size_t end = 0;    // one past the last unit, before the line end
  std::size_t next = 0;   // one past the line end
  profile_line_kind kind = profile_line_kind::blank;
  std::size_t name_begin = 0;  // section or key name, without blanks
  std::size_t name_end = 0;
  std::size_t value_begin = 0;  // key lines: just after "="
};

// Decoded text seen as units for read_profile_line.
struct profile_text_units {
  std::u16string_view text;
  static constexpr std::size_t width = 1;
  [[nodiscard]] char16_t at(std::size_t offset) const { return text[offset]; }
};

inline bool is_profile_blank(char16_t c) { return c == u' ' || c == u'\t'; }

// The line that starts at `position`, in units `width` apart up to `stop`.
// `Units` has `at(offset)` and `width`: the text (profile_text_units) or the
// file's bytes (profile_units).
template <class Units>
profile_line read_profile_line(const Units& units, std::size_t position, std::size_t stop) {
  const std::size_t w = units.width;
  const auto trim = [&](std::size_t& begin, std::size_t& end) {
    while (begin < end && is_profile_blank(units.at(begin))) begin += w;
    while (end > begin && is_profile_blank(units.at(end - w))) end -= w;
  };
  const auto find = [&](std::size_t from, std::size_t to, char16_t c) {
    for (; from < to; from += w)
      if (units.at(from) == c) return from;
    return to;
  };
  profile_line l;
  l.begin = position;
  while (position < stop && units.at(position) != u'\r' && units.at(position) != u'\n') position += w;
  l.end = position;
  if (position < stop) {
    if (units.at(position) == u'\r' && position + w < stop && units.at(position + w) == u'\n') position += w;
    position += w;
  }
  l.next = position;
  std::size_t body_begin = l.begin;
  std::size_t body_end = l.end;
  trim(body_begin, body_end);
  if (body_begin == body_end) {
    l.kind = profile_line_kind::blank;
  } else if (units.at(body_begin) == u';') {
    l.kind = profile_line_kind::comment;
  } else if (units.at(body_begin) == u'[') {
    l.kind = profile_line_kind::section;
    l.name_begin = body_begin + w;
    l.name_end = find(l.name_begin, body_end, u']');
    trim(l.name_begin, l.name_end);
  } else if (const std::size_t equals = find(l.begin, l.end, u'='); equals != l.end) {
    l.kind = profile_line_kind::key;
    l.name_begin = l.begin;
    l.name_end = equals;
    l.value_begin = equals + w;
    trim(l.name_begin, l.name_end);
  } else {
    l.kind = profile_line_kind::other;
  }
  return l;
}

}  // namespace selvane::platform::posix
