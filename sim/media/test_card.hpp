// SPDX-License-Identifier: MIT
#pragma once

// Where the test card puts what it shows, and the clock's time as it shows
// it: video::test_card draws with these, and so may a test that looks for
// the texts in a picture.

#include <cstddef>
#include <cstdint>
#include <string>

namespace selvane::sim::video {

// 75% colour bars, left to right: white, yellow, cyan, green, magenta, red,
// blue, black, as 0xRRGGBB.
inline constexpr std::uint32_t bar_colours[8] = {0xBFBFBF, 0xBFBF00, 0x00BFBF, 0x00BF00,
                                                 0xBF00BF, 0xBF0000, 0x0000BF, 0x000000};
// The texts are white on the black band below the bars.
inline constexpr std::uint8_t text_level = 0xFF;

// The top left corner of a text's first character cell, and how many
// pixels wide and high one pixel of the font is drawn.
struct text_placement {
  int x = 0;
  int y = 0;
  int scale = 1;
};

struct test_card_layout {
  int bars_height = 0;  // the bars fill rows 0 to bars_height - 1
  text_placement name;
  text_placement time;
};

// The layout of a width x height card whose channel name and time text have
// these many characters: each text centred, as large as fits.
[[nodiscard]] test_card_layout lay_out_test_card(int width, int height, std::size_t name_length,
                                                 std::size_t time_length);

// "hh:mm:ss" of a FILETIME count, UTC: the time the engine's pictures show.
[[nodiscard]] std::string clock_time_text(std::int64_t filetime);

}  // namespace selvane::sim::video
