// SPDX-License-Identifier: MIT
#pragma once

// DVB subtitles as a transport stream carries them: display sets of a page
// composition, one region with its colour table and one bitmap object coded
// as 4-bit pixel strings, field by field, and the end of the set.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selvane::sim::subtitles {

// The subtitle the engine shows: a new cue every `cue_ticks` of the clock
// from the start of what is shown, each for that long.
inline constexpr std::int64_t cue_ticks = 20'000'000;

// The text of cue `number` (from 0), the clock's time at its start given.
[[nodiscard]] std::string cue_text(std::uint64_t number, std::string_view time_text);

// A picture in the entries of the colour table: 0 transparent, 1 the text,
// 2 its outline, 3 the box behind it.
struct indexed_bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom
};

// The text drawn in the engine's font, scaled up, outlined, in a box.
[[nodiscard]] indexed_bitmap render(std::string_view text);

// The PES data of one display set showing `bitmap` on page `page_id` with
// its top left corner at (x, y) of a 720x576 display, for `timeout_seconds`:
// a display definition, the page (a mode change when `version` is 0,
// otherwise an acquisition point), the region, the colour table, the
// object and the end of the set.
[[nodiscard]] std::vector<std::uint8_t> display_set(std::uint16_t page_id, const indexed_bitmap& bitmap, int x, int y,
                                                    std::uint8_t version, std::uint8_t timeout_seconds);

}  // namespace selvane::sim::subtitles
