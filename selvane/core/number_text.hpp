// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Decimal numbers in UTF-16 text, for the text forms of identifiers.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvane {

/// Appends `value` in decimal: no leading zeros, a minus sign when negative.
template <std::integral T>
void append_decimal(std::u16string& out, T value) {
  char16_t digits[24];
  std::size_t count = 0;
  const bool negative = value < 0;
  // Unsigned magnitude, so the most negative value needs no special case.
  auto magnitude = static_cast<std::uint64_t>(value);
  if (negative) magnitude = ~magnitude + 1;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) out.push_back(u'-');
  while (count != 0) out.push_back(digits[--count]);
}

/// Parses a decimal integer in [minimum, maximum]: optional white space
/// around it (tab, line feed, vertical tab, form feed, carriage return,
/// space), an optional "+" or "-", then ASCII digits. None when the text is
/// anything else or the value is out of range.
[[nodiscard]] std::optional<std::int64_t> parse_decimal(std::u16string_view text,
                                                        std::int64_t minimum,
                                                        std::int64_t maximum);

}  // namespace selvane
