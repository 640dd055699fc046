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

/// Converts UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string utf16_to_utf8(std::u16string_view utf16);

}  // namespace selvane
