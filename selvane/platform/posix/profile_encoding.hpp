// SPDX-License-Identifier: MIT
#pragma once

// The encodings of private-profile (INI) files, as GetPrivateProfileStringW
// and WritePrivateProfileStringW read and write them: the ANSI code page
// unless the file starts with a byte-order mark (UTF-16LE, UTF-16BE or
// UTF-8). A file is a sequence of code units between its mark and its last
// whole unit: bytes, or UTF-16 units of two bytes each; an odd byte at the
// end of a UTF-16 file belongs to no unit.

#include <cstddef>
#include <string>
#include <string_view>

namespace selvane::platform::posix {

enum class profile_encoding { ansi, utf16le, utf16be, utf8 };

// The units of the file `bytes`, read in place.
struct profile_units {
  const std::string& bytes;
  profile_encoding format = profile_encoding::ansi;
  std::size_t start = 0;  // just after the byte-order mark
  std::size_t stop = 0;   // just after the last whole unit
  std::size_t width = 1;  // bytes a unit

  // The unit at byte `offset`, as far as lines and names go: a byte of a
  // text in the ANSI code page or UTF-8 stands for itself where it is
  // ASCII, and neither form uses an ASCII byte inside another character.
  [[nodiscard]] char16_t at(std::size_t offset) const {
    const auto first = static_cast<unsigned char>(bytes[offset]);
    if (width == 1) return first;
    const auto second = static_cast<unsigned char>(bytes[offset + 1]);
    return static_cast<char16_t>(format == profile_encoding::utf16be ? (first << 8) | second : first | (second << 8));
  }
};

// The encoding of `bytes` and where its units lie.
[[nodiscard]] profile_units profile_units_of(const std::string& bytes);

// The text of the units from byte `begin` to byte `end`.
[[nodiscard]] std::u16string decode_profile_units(const profile_units& units, std::size_t begin, std::size_t end);

// `text` in the encoding `format`, without a byte-order mark.
[[nodiscard]] std::string encode_profile_text(profile_encoding format, std::u16string_view text);

}  // namespace selvane::platform::posix
