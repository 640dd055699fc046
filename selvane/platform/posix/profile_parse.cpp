// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/profile_parse.hpp"

#include "selvane/platform/posix/profile_encoding.hpp"
#include "selvane/platform/posix/profile_lines.hpp"

namespace selvane::platform::posix {
namespace {

std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && is_profile_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_profile_blank(s.back())) s.remove_suffix(1);
  return s;
}

// A value as a read of its key gives it: one pair of matching quotes off.
std::u16string read_value(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::u16string(value);
}

}  // namespace

std::shared_ptr<const parsed_profile> parse_profile(const std::string& bytes) {
  const profile_units units = profile_units_of(bytes);
  const std::u16string text = decode_profile_units(units, units.start, units.stop);
  const profile_text_units lines{text};
  auto out = std::make_shared<parsed_profile>();
  // The section being read; none before the first and in a repeated one (a
  // plain index: GCC 12 takes an optional's value for uninitialised here).
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t current = none;
  for (std::size_t position = 0; position < text.size();) {
    const profile_line l = read_profile_line(lines, position, text.size());
    position = l.next;
    const std::u16string_view name(text.data() + l.name_begin, l.name_end - l.name_begin);
    if (l.kind == profile_line_kind::section) {
      out->section_names.emplace_back(name);
      const auto [at, added] = out->first_section.try_emplace(std::u16string(name), out->sections.size());
      current = none;
      if (added) {
        current = at->second;
        out->sections.emplace_back();
      }
    } else if (l.kind == profile_line_kind::key && current != none) {
      auto& section = out->sections[current];
      section.key_names.emplace_back(name);
      // The value as it was written, without the blanks around it: what a
      // listing of the whole section shows.
      const std::u16string_view written =
          trim(std::u16string_view(text.data() + l.value_begin, l.end - l.value_begin));
      std::u16string entry(name);
      entry.append(u"=").append(written);
      section.lines.push_back(std::move(entry));
      section.values.try_emplace(std::u16string(name), read_value(written));
    }
  }
  return out;
}

}  // namespace selvane::platform::posix
