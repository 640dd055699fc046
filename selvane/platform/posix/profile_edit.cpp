// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/profile_edit.hpp"

#include <vector>

#include "selvane/platform/posix/profile_encoding.hpp"
#include "selvane/platform/posix/profile_lines.hpp"

namespace selvane::platform::posix {
namespace {

// One line with its name, by byte offsets into the file.
struct raw_line : profile_line {
  std::u16string name;
};

// Offsets count bytes from the start of the whole file, byte-order mark included, so edit_profile
// can apply them to the string directly.
std::vector<raw_line> split_lines(const profile_units& v) {
  std::vector<raw_line> lines;
  for (std::size_t position = v.start; position < v.stop;) {
    raw_line l{read_profile_line(v, position, v.stop), {}};
    position = l.next;
    if (l.kind == profile_line_kind::section || l.kind == profile_line_kind::key)
      l.name = decode_profile_units(v, l.name_begin, l.name_end);
    lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace

std::optional<std::string> edit_profile(const std::string& bytes, std::u16string_view section,
                                        std::optional<std::u16string_view> key,
                                        std::optional<std::u16string_view> value) {
  const profile_units v = profile_units_of(bytes);
  const std::vector<raw_line> lines = split_lines(v);
  // The first section of that name: its header and one past its last line.
  std::size_t header = lines.size();
  std::size_t end = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The kind is tested first because comments and blank lines carry an empty name, which an
    // empty `section` would match.
    if (lines[i].kind != profile_line_kind::section || !same_profile_name(lines[i].name, section)) continue;
    header = i;
    end = i + 1;
    while (end < lines.size() && lines[end].kind != profile_line_kind::section) ++end;
    break;
  }
  const bool has_section = header < lines.size();
  // The offsets in `lines` describe `bytes`, not this copy; they hold because each path below
  // changes the copy just once.
  std::string out = bytes;

  if (!key) {
    if (!has_section) return std::nullopt;
    // Stops at v.stop rather than at the file's size, so an odd last byte of a UTF-16 file
    // survives.
    const std::size_t to = end < lines.size() ? lines[end].begin : v.stop;
    out.erase(lines[header].begin, to - lines[header].begin);
    return out;
  }
  std::size_t index = lines.size();
  if (has_section) {
    // The search ends at the first match: of duplicate keys, the first is the one parse_profile
    // keeps a value for.
    for (std::size_t i = header + 1; i < end && index == lines.size(); ++i)
      if (lines[i].kind == profile_line_kind::key && same_profile_name(lines[i].name, *key)) index = i;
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
    replacement += encode_profile_text(v.format, std::u16string(u"=").append(*value));
    // The range starts at the line's first unit and stops before its line end: "  Key = 1"
    // followed by LF, set to 2, becomes "Key=2" followed by the same LF.
    out.replace(l.begin, l.end - l.begin, replacement);
  } else if (has_section) {
    // The new key goes after the last line that is not blank, so empty lines before the next
    // header stay there.
    std::size_t last = header;
    for (std::size_t i = header + 1; i < end; ++i)
      if (lines[i].kind != profile_line_kind::blank) last = i;
    entry.append(u"\r\n");
    std::size_t at = lines[last].next;
    if (lines[last].next == lines[last].end) {
      entry.insert(0, u"\r\n");  // the line had no line end: the file ends here
      at = lines[last].end;
    }
    out.insert(at, encode_profile_text(v.format, entry));
  } else {
    std::u16string text;
    // An unfinished last line must be ended first, or the header would join it: "a=1" would become
    // "a=1[s]". The v.start test keeps an empty file from being read before its first unit.
    if (v.stop > v.start && v.at(v.stop - v.width) != u'\r' && v.at(v.stop - v.width) != u'\n') text = u"\r\n";
    text.append(u"[").append(section).append(u"]\r\n").append(entry).append(u"\r\n");
    out.insert(v.stop, encode_profile_text(v.format, text));
  }
  return out;
}

}  // namespace selvane::platform::posix
