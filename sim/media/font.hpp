// SPDX-License-Identifier: MIT
#pragma once

// The simulated engine's bitmap font: 5x7 glyphs for printable ASCII and the
// Latin-1 letters, in a cell of 5 columns and 10 rows. Rows 0 and 1 hold the
// accents of capitals, rows 2 to 8 the letter from cap height to the
// baseline, row 9 the descenders.

#include <array>
#include <cstdint>

namespace selvane::sim::font {

inline constexpr int glyph_width = 5;
inline constexpr int glyph_height = 10;
// Glyphs stand one column apart.
inline constexpr int advance = glyph_width + 1;

// Row by row, top first; bit 4 is the leftmost column.
struct glyph {
  std::array<std::uint8_t, glyph_height> rows{};

  [[nodiscard]] bool lit(int column, int row) const {
    return column >= 0 && column < glyph_width && row >= 0 && row < glyph_height &&
           ((rows[static_cast<std::size_t>(row)] >> (glyph_width - 1 - column)) & 1) != 0;
  }
};

// Whether the font draws `code_point` as itself.
[[nodiscard]] bool has_glyph(char32_t code_point);

// The glyph of `code_point`; the glyph of '?' for one the font lacks.
[[nodiscard]] glyph glyph_of(char32_t code_point);

}  // namespace selvane::sim::font
