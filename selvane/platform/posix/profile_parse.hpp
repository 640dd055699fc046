// SPDX-License-Identifier: MIT
#pragma once

// A private-profile (INI) file as GetPrivateProfileStringW,
// GetPrivateProfileSectionW, GetPrivateProfileIntW and
// GetPrivateProfileStructW read it: sections and keys match without regard
// to case, the first of duplicate sections or keys wins, and lines before
// the first section or in a repeated one belong to none.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "selvane/platform/posix/profile_edit.hpp"

namespace selvane::platform::posix {

// Names compared and hashed without regard to case, so a read finds its
// section and key without making a folded copy of either.
struct folded_hash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view name) const {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char16_t c : name) hash = (hash ^ fold_profile_name(c)) * 1099511628211ull;
    return static_cast<std::size_t>(hash);
  }
};
struct folded_equal {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return same_profile_name(a, b); }
};
template <class Value>
using by_folded_name = std::unordered_map<std::u16string, Value, folded_hash, folded_equal>;

// A file as the reads see it: for each section name its first section,
// and in it each key's first value, all found by name without regard to
// case; the names in file order for the listings.
struct parsed_profile {
  struct section {
    std::vector<std::u16string> key_names;
    std::vector<std::u16string> lines;  // "key=value", every key line in order
    by_folded_name<std::u16string> values;
  };
  std::vector<std::u16string> section_names;  // every header
  by_folded_name<std::size_t> first_section;  // index in sections
  std::vector<section> sections;

  [[nodiscard]] const section* find(std::u16string_view name) const {
    const auto found = first_section.find(name);
    return found == first_section.end() ? nullptr : &sections[found->second];
  }
};

// The file whose bytes are `bytes`, in whichever encoding it has.
[[nodiscard]] std::shared_ptr<const parsed_profile> parse_profile(const std::string& bytes);

}  // namespace selvane::platform::posix
