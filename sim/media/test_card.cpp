// SPDX-License-Identifier: MIT
#include "sim/media/test_card.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "selvane/core/utf.hpp"
#include "sim/media/font.hpp"
#include "sim/media/video_coding.hpp"

namespace selvane::sim::video {
namespace {

// Larger cards are not drawn larger than an 8K picture.
constexpr int largest_side = 8192;

// The characters of a UTF-16 text; a lone surrogate is a character the font lacks.
std::vector<char32_t> characters(std::u16string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // The length is tested before the next unit is read, so a high surrogate at the very end is
    // kept as it is. The pair D83D DE00 becomes 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

// One font column is taken off after the last character, so that its spacing does not push centred
// text to the left.
int text_width(std::size_t length, int scale) {
  return length == 0 ? 0 : static_cast<int>(length) * font::advance * scale - scale;
}

// Font pixels of 8x8 (or a multiple) on the 8-pixel grid fall on whole
// transform blocks, so even a coder that keeps one value a block keeps the
// text as it is.
constexpr int grid = 8;

// Takes the largest whole scale that fits both the height and nine tenths of the width, then
// centres the line. The scale never falls below 1, so a text too long even for that starts at the
// left edge and draw_text cuts it off.
text_placement place(int width, int top, int tallest, std::size_t length) {
  const int usable = width * 9 / 10;
  int scale = std::max(1, tallest / font::glyph_height);
  // The test for an empty text avoids a division by zero. The quotient can itself be 0 for a long
  // text, which the next line raises to 1.
  if (length > 0) scale = std::min(scale, usable / (static_cast<int>(length) * font::advance));
  scale = std::max(scale, 1);
  // Rounds down, so the text still fits: 21 becomes 16. Scales below 8 stay as they are, and then
  // x is not moved to the grid either.
  if (scale >= grid) scale = scale / grid * grid;
  int x = std::max(0, (width - text_width(length, scale)) / 2);
  if (scale % grid == 0) x = x / grid * grid;
  return {x, top, scale};
}

void draw_text(rgb_picture& card, const text_placement& at, const std::vector<char32_t>& text) {
  const auto row_bytes = static_cast<std::size_t>(card.width) * 3;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const font::glyph g = font::glyph_of(text[index]);
    const int left = at.x + static_cast<int>(index) * font::advance * at.scale;
    // Later characters lie further right still, so none of them could show.
    if (left >= card.width) break;
    for (int row = 0; row < font::glyph_height; ++row) {
      for (int column = 0; column < font::glyph_width; ++column) {
        if (!g.lit(column, row)) continue;
        for (int dy = 0; dy < at.scale; ++dy) {
          const int y = at.y + row * at.scale + dy;
          if (y < 0 || y >= card.height) continue;
          for (int dx = 0; dx < at.scale; ++dx) {
            const int x = left + column * at.scale + dx;
            if (x < 0 || x >= card.width) continue;
            // Three bytes a pixel and no padding between rows. The tests on x and y above keep
            // this inside the buffer, which must already have its full size.
            std::uint8_t* pixel = card.rgb.data() + static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x) * 3;
            pixel[0] = pixel[1] = pixel[2] = text_level;
          }
        }
      }
    }
  }
}

}  // namespace

test_card_layout lay_out_test_card(int width, int height, std::size_t name_length, std::size_t time_length) {
  test_card_layout layout;
  layout.bars_height = height * 2 / 3 / grid * grid;
  const int band = height - layout.bars_height;
  int gap = band / 24;
  if (gap >= grid) gap = gap / grid * grid;
  // Two lines of text as high as the band holds, with a gap around each.
  const int tallest = std::max(0, (band - 3 * gap) / 2);
  // The line height comes from the band alone, not from the scale place settles on, so the time
  // stays at the same height however long the name is.
  const int line = std::max(1, tallest / font::glyph_height) * font::glyph_height;
  layout.name = place(width, layout.bars_height + gap, tallest, name_length);
  layout.time = place(width, layout.bars_height + 2 * gap + line, tallest, time_length);
  return layout;
}

std::string clock_time_text(std::int64_t filetime) {
  constexpr std::int64_t ticks_per_second = 10'000'000;
  // The remainder of a negative time is negative, so a day is added and the remainder taken again:
  // one second before zero gives 86399, shown as 23:59:59.
  const std::int64_t seconds_of_day = ((filetime / ticks_per_second) % 86'400 + 86'400) % 86'400;
  const auto two = [](std::int64_t value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  };
  std::string text = two(seconds_of_day / 3600);
  // 45296 seconds come out as 12:34:56. Each part is below 100, as the two digits need.
  text.append(":").append(two(seconds_of_day / 60 % 60)).append(":").append(two(seconds_of_day % 60));
  return text;
}

rgb_picture test_card(int width, int height, std::u16string_view channel_name, std::string_view time_text) {
  rgb_picture card;
  card.width = std::clamp(width, 0, largest_side);
  card.height = std::clamp(height, 0, largest_side);
  // A zero or negative side gives an empty 0x0 picture, so the divisions by the width below never
  // meet a zero.
  if (card.width == 0 || card.height == 0) {
    card.width = card.height = 0;
    return card;
  }
  const auto row_bytes = static_cast<std::size_t>(card.width) * 3;
  // The zeros are the black of the band under the bars, where only the lit pixels of the text are
  // written later.
  card.rgb.assign(row_bytes * static_cast<std::size_t>(card.height), 0);
  const std::vector<char32_t> name = characters(channel_name);
  const std::vector<char32_t> time = characters(utf8_to_utf16(time_text));
  // The lengths are counts of characters, not of UTF-16 units, so a surrogate pair takes one cell
  // here as it does in draw_text.
  const test_card_layout layout = lay_out_test_card(card.width, card.height, name.size(), time.size());
  for (int y = 0; y < layout.bars_height; ++y) {
    std::uint8_t* line = card.rgb.data() + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < card.width; ++x) {
      // x is below the width, so the index stays within 0 to 7. At 1920 pixels each bar is 240
      // wide, and the last pixel gives 15352 / 1920, which is 7.
      const std::uint32_t colour = bar_colours[static_cast<std::size_t>(x) * 8 / static_cast<std::size_t>(card.width)];
      line[x * 3] = static_cast<std::uint8_t>(colour >> 16);
      line[x * 3 + 1] = static_cast<std::uint8_t>(colour >> 8);
      line[x * 3 + 2] = static_cast<std::uint8_t>(colour);
    }
  }
  draw_text(card, layout.name, name);
  draw_text(card, layout.time, time);
  return card;
}

}  // namespace selvane::sim::video
