// SPDX-License-Identifier: MIT
#include "selvane/core/number_text.hpp"

namespace selvane {
namespace {

bool is_white_space(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

std::optional<std::int64_t> parse_decimal(std::u16string_view text, std::int64_t minimum,
                                          std::int64_t maximum) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_white_space(text[begin])) ++begin;
  while (end > begin && is_white_space(text[end - 1])) --end;
  bool negative = false;
  if (begin < end && (text[begin] == u'+' || text[begin] == u'-')) {
    negative = text[begin] == u'-';
    ++begin;
  }
  // Blank text and a lone sign end here; otherwise they would parse as 0.
  if (begin == end) return std::nullopt;
  std::int64_t magnitude = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    const std::int64_t digit = c - u'0';
    // Checked before multiplying, so the next line cannot overflow: at 922337203685477580 a digit
    // 7 still fits, an 8 does not.
    if (magnitude > (INT64_MAX - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

}  // namespace selvane
