// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Conversions between UTF-16 and the ANSI code page, for the 8-bit text that
/// some records carry. Without best fit where the code page allows it: a
/// character that has no form in the code page becomes "?", never a
/// look-alike letter. UTF-8 (code page 65001, which Windows may have as its
/// ANSI code page) takes no such flag and has a form for every character.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace selvane::platform {

/// The code page that ANSI texts are converted in: the system's ANSI code
/// page (GetACP(); Windows-1252 on posix), unless a test chose another.
[[nodiscard]] unsigned ansi_code_page();
/// For tests: ANSI texts are converted in `code_page` from now on; 0 goes
/// back to the system's.
void choose_ansi_code_page(unsigned code_page);

/// `bytes`, text in `code_page`, as UTF-16; none when the conversion fails.
[[nodiscard]] std::optional<std::u16string> code_page_to_utf16(std::string_view bytes, unsigned code_page);
/// `text` in `code_page`, at most `limit` bytes: a longer text is cut
/// between two characters, never after a lead byte of a double-byte code
/// page, inside a UTF-8 sequence or between the halves of a surrogate pair.
/// None when the conversion fails.
[[nodiscard]] std::optional<std::string> utf16_to_code_page(std::u16string_view text, unsigned code_page,
                                                            std::size_t limit = std::string::npos);

/// `ansi`, 8-bit text in the ANSI code page (ansi_code_page()), as UTF-16.
/// Empty for the empty text and when the conversion fails.
[[nodiscard]] std::u16string ansi_to_utf16(std::string_view ansi);
/// `text` in the ANSI code page (ansi_code_page()); a character without a
/// form there becomes "?". Empty for the empty text and when the conversion
/// fails.
[[nodiscard]] std::string utf16_to_ansi(std::u16string_view text);

}  // namespace selvane::platform
