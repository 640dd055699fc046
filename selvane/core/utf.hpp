// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Conversions between UTF-8 and UTF-16.

#include <string>
#include <string_view>

namespace selvane {

/// Converts UTF-8 to UTF-16. Malformed sequences (overlong forms, surrogates,
/// code points above U+10FFFF, truncated sequences) become U+FFFD each, so the
/// result is always well-formed.
[[nodiscard]] std::u16string utf8_to_utf16(std::string_view utf8);

/// The length of the well-formed UTF-8 sequence that `bytes` starts with:
/// 1 to 4, or 0 when it starts with none (an overlong form, a surrogate, a
/// value above U+10FFFF, a cut sequence, a stray byte, or no byte at all).
[[nodiscard]] std::size_t utf8_sequence_length(std::string_view bytes);

/// Converts UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string utf16_to_utf8(std::u16string_view utf16);

/// Appends the UTF-8 form of the code point `cp` (at most U+10FFFF, not a
/// surrogate) to `out`.
void append_utf8(std::string& out, char32_t cp);

}  // namespace selvane
