// SPDX-License-Identifier: MIT
#pragma once

// Changes of a private-profile file made on its bytes: a write replaces the
// bytes of the one line it changes, or adds its own, and every other byte of
// the file stays as it was, whatever it holds: bytes that are no text in the
// file's encoding, an odd byte at the end of a UTF-16 file, the file's own
// line ends, blanks and comments.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvane::platform::posix {

// Section and key names match without regard to case, as Windows matches
// them (ASCII and Latin-1 letters).
inline char16_t fold_profile_name(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  return c;
}

inline bool same_profile_name(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_profile_name(a[i]) != fold_profile_name(b[i])) return false;
  return true;
}

// The bytes of the file `bytes` with `key` of `section` set to `value`,
// the key deleted (no value) or the whole section deleted (no key); none
// when there is nothing to delete. New text goes in the file's encoding:
// the one its byte-order mark names, else the ANSI code page.
[[nodiscard]] std::optional<std::string> edit_profile(const std::string& bytes, std::u16string_view section,
                                                      std::optional<std::u16string_view> key,
                                                      std::optional<std::u16string_view> value);

}  // namespace selvane::platform::posix
