// SPDX-License-Identifier: MIT
#pragma once

// Texts from channel files as a terminal shows them: control characters
// escaped, so a name cannot move the cursor or end a line, and widths in
// terminal cells, so columns of CJK names line up.

#include <cstddef>
#include <string>
#include <string_view>

namespace selvane::tool {

// `text` (UTF-16, as the record holds it) as UTF-8 with C0 and C1 control
// characters and DEL written as \xNN, a backslash as \\, and an unpaired
// surrogate as \uXXXX.
[[nodiscard]] std::string displayed(std::u16string_view text);

// Terminal cells a UTF-8 text takes: 2 for East Asian wide and fullwidth
// characters, 0 for combining marks and zero-width characters, 1 otherwise.
[[nodiscard]] std::size_t display_width(std::string_view utf8);

}  // namespace selvane::tool
