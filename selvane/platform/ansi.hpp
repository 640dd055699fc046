#pragma once

/// @file
/// Conversions between UTF-16 and the ANSI code page, for the 8-bit text that
/// some records carry. Without best fit: a character that has no form in the
/// code page becomes "?", never a look-alike letter.

#include <string>
#include <string_view>

namespace selvane::platform {

/// `ansi`, 8-bit text in the system's ANSI code page (Windows-1252 on
/// posix), as UTF-16. Empty for the empty text and when the conversion fails.
[[nodiscard]] std::u16string ansi_to_utf16(std::string_view ansi);
/// `text` in the system's ANSI code page (Windows-1252 on posix); a character
/// without a form there becomes "?". Empty for the empty text and when the
/// conversion fails.
[[nodiscard]] std::string utf16_to_ansi(std::u16string_view text);

}  // namespace selvane::platform
