// SPDX-License-Identifier: MIT
#include "sim/media/subtitle_coding.hpp"

#include <algorithm>

#include "sim/media/bit_writer.hpp"
#include "sim/media/font.hpp"

namespace selvane::sim::subtitles {
namespace {

// Turns a line of text into a picture of four colour table entries, and packs such a picture into
// the bytes of one DVB subtitle display set. render draws enlarged glyphs on a box and outlines
// them. display_set has field and put_run code the picture's two fields, and segment wrap each
// part under the same page id. The values render writes are indices into the table display_set
// sends, so the two must change together. Nothing is kept between calls: version and position come
// from the caller.
constexpr std::uint8_t data_identifier = 0x20;  // DVB subtitles
constexpr std::uint8_t subtitle_stream_id = 0x00;
constexpr std::uint8_t segment_sync = 0x0F;
constexpr std::uint8_t page_composition = 0x10;
constexpr std::uint8_t region_composition = 0x11;
constexpr std::uint8_t clut_definition = 0x12;
constexpr std::uint8_t object_data = 0x13;
constexpr std::uint8_t display_definition = 0x14;
constexpr std::uint8_t end_of_display_set = 0x80;
constexpr std::uint8_t end_of_data = 0xFF;
constexpr std::uint8_t region_id = 0;
constexpr std::uint8_t clut_id = 0;
constexpr std::uint16_t object_id = 0;
constexpr int scale = 3;
constexpr int margin = 6;  // box around the text

// Colour table entries: Y, Cr, Cb, T (0 opaque, 255 transparent).
struct entry {
  std::uint8_t y, cr, cb, t;
};
// Cr and Cb of 128 leave only greys: white at Y 235 for the text, black at Y 16 for the rest. The
// box has T 128, so about half of the video shows through it.
constexpr entry entries[4] = {{16, 128, 128, 255}, {235, 128, 128, 0}, {16, 128, 128, 0}, {16, 128, 128, 128}};

// Most significant byte first, whatever the machine's own order; 719, which is 0x02CF, goes out as
// 02 CF. Bits above the lowest 16 are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// Six bytes go before the data, and the length among them counts the data alone. It has 16 bits,
// so the data must not exceed 65535 bytes.
void segment(std::vector<std::uint8_t>& out, std::uint8_t type, std::uint16_t page_id,
             const std::vector<std::uint8_t>& data) {
  out.push_back(segment_sync);
  out.push_back(type);
  put16(out, page_id);
  put16(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// One run of `count` pixels of `colour` in the 4-bit code, in pieces the
// codes can say.
void put_run(bit_writer& bits, std::uint8_t colour, int count) {
  // Each pass takes the longest code that fits and leaves the remainder to the next: 300 pixels
  // become 280 and 20, and 8 become 7 and 1.
  while (count > 0) {
    if (count >= 25) {
      const int n = std::min(count, 280);
      bits.put(0, 4), bits.put(0xF, 4), bits.put(static_cast<std::uint32_t>(n - 25), 8), bits.put(colour, 4);
      count -= n;
    } else if (count >= 9) {
      bits.put(0, 4), bits.put(0xE, 4), bits.put(static_cast<std::uint32_t>(count - 9), 4), bits.put(colour, 4);
      count = 0;
    } else if (count >= 4) {
      const int n = std::min(count, 7);
      bits.put(0, 4), bits.put(0x2 | 0, 2), bits.put(static_cast<std::uint32_t>(n - 4), 2), bits.put(colour, 4);
      count -= n;
    } else if (colour != 0) {
      // A nonzero nibble is a pixel in itself, so the last one to three pixels of such a colour go
      // one by one.
      bits.put(colour, 4);
      --count;
    } else if (count == 3) {
      bits.put(0, 4), bits.put(0, 1), bits.put(1, 3);  // 3 to 9 pixels of 0: 3
      count = 0;
    } else {
      // A nibble of 0 opens a run code and cannot stand for a pixel, so one or two transparent
      // pixels need these 8-bit codes.
      bits.put(0, 4), bits.put(count == 2 ? 0xD : 0xC, 4);
      count = 0;
    }
  }
}

// The lines of one field: a 4-bit string each, ended and aligned, then the
// end of the line.
std::vector<std::uint8_t> field(const indexed_bitmap& bitmap, int first_line) {
  std::vector<std::uint8_t> out;
  // Starting at 0 takes the even lines, at 1 the odd ones. A line of 720 pixels in one colour
  // splits into runs of 280, 280 and 160, which take 60 bits; the 8 closing bits and the padding
  // make that 9 bytes, or 11 with the bytes before and after.
  for (int line = first_line; line < bitmap.height; line += 2) {
    out.push_back(0x11);  // 4-bit/pixel code string
    bit_writer bits;
    const std::uint8_t* row =
        bitmap.pixels.data() + static_cast<std::size_t>(line) * static_cast<std::size_t>(bitmap.width);
    for (int x = 0; x < bitmap.width;) {
      int end = x;
      while (end < bitmap.width && row[end] == row[x]) ++end;
      put_run(bits, row[x], end - x);
      x = end;
    }
    // No code from put_run starts with eight 0 bits, so this end cannot be mistaken for a run.
    bits.put(0, 4), bits.put(0, 4);  // end of string
    // Stuffing up to the next byte, which the 4-bit strings take in nibbles.
    bits.align_with_zeros();
    out.insert(out.end(), bits.bytes().begin(), bits.bytes().end());
    out.push_back(0xF0);  // end of object line
  }
  return out;
}

}  // namespace

// Cues count from 0 but read from 1: number 0 gives "Subtitle 1, " and the time.
std::string cue_text(std::uint64_t number, std::string_view time_text) {
  return std::string("Subtitle ").append(std::to_string(number + 1)).append(", ").append(time_text);
}

// Every pixel starts as box, the letters overwrite it with 1, and a last pass turns box pixels
// beside a letter into 2. Each byte of the text takes one character cell; an empty text still
// gives a box 12 pixels wide.
indexed_bitmap render(std::string_view text) {
  const int columns = static_cast<int>(text.size());
  indexed_bitmap bitmap;
  bitmap.width = std::max(2, columns * font::advance * scale + 2 * margin);
  bitmap.height = font::glyph_height * scale + 2 * margin;
  bitmap.width += bitmap.width % 2;
  bitmap.pixels.assign(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height), 3);
  const auto at = [&](int x, int y) -> std::uint8_t& {
    return bitmap
        .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) + static_cast<std::size_t>(x)];
  };
  for (int c = 0; c < columns; ++c) {
    const font::glyph shape = font::glyph_of(static_cast<unsigned char>(text[static_cast<std::size_t>(c)]));
    for (int gy = 0; gy < font::glyph_height; ++gy)
      for (int gx = 0; gx < font::glyph_width; ++gx) {
        // Each lit font pixel becomes a 3x3 block. Column 1, row 2 of the first character covers x
        // 9 to 11 and y 12 to 14.
        if (!shape.lit(gx, gy)) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            at(margin + (c * font::advance + gx) * scale + dx, margin + gy * scale + dy) = 1;
      }
  }
  // The outline: box pixels next to the text.
  std::vector<std::uint8_t> lit = bitmap.pixels;
  // Leaving out the border keeps all four neighbours inside the bitmap. Only the value 1 counts as
  // a letter, so outline pixels grow no outline of their own, and a pixel that meets a letter just
  // at a corner stays box.
  for (int y = 1; y + 1 < bitmap.height; ++y)
    for (int x = 1; x + 1 < bitmap.width; ++x) {
      if (at(x, y) != 3) continue;
      for (int d = 0; d < 4; ++d) {
        const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
        if (lit[static_cast<std::size_t>(ny) * static_cast<std::size_t>(bitmap.width) + static_cast<std::size_t>(nx)] ==
            1)
          at(x, y) = 2;
      }
    }
  return bitmap;
}

// The page names the region by region_id, and the region names its colour table and object by
// clut_id and object_id, so the segments must go on using the same constants. Those that carry a
// version all take the same low four bits of it.
std::vector<std::uint8_t> display_set(std::uint16_t page_id, const indexed_bitmap& bitmap, int x, int y,
                                      std::uint8_t version, std::uint8_t timeout_seconds) {
  std::vector<std::uint8_t> out = {data_identifier, subtitle_stream_id};
  const std::uint8_t v = static_cast<std::uint8_t>(version & 0x0F);

  std::vector<std::uint8_t> dds = {static_cast<std::uint8_t>((v << 4) | 0x07)};  // no display window
  // Width and height are sent less one, so these mean 720 by 576.
  put16(dds, 719);
  put16(dds, 575);
  segment(out, display_definition, page_id, dds);

  // The second byte holds the version, the page state and two reserved bits: version 0 gives 0x0B,
  // version 3 gives 0x37.
  std::vector<std::uint8_t> page = {timeout_seconds,
                                    static_cast<std::uint8_t>((v << 4) | ((version == 0 ? 2 : 1) << 2) | 0x03)};
  page.push_back(region_id);
  page.push_back(0xFF);
  put16(page, static_cast<std::uint32_t>(x));
  put16(page, static_cast<std::uint32_t>(y));
  segment(out, page_composition, page_id, page);

  std::vector<std::uint8_t> region = {region_id, static_cast<std::uint8_t>((v << 4) | 0x08 | 0x07)};  // filled
  put16(region, static_cast<std::uint32_t>(bitmap.width));
  put16(region, static_cast<std::uint32_t>(bitmap.height));
  region.push_back(static_cast<std::uint8_t>((2 << 5) | (2 << 2) | 0x03));  // 4-bit compatible, 4-bit deep
  region.push_back(clut_id);
  region.push_back(0);                                                  // 8-bit pixel code of the fill
  region.push_back(static_cast<std::uint8_t>(0 << 4 | 0 << 2 | 0x03));  // 4-bit and 2-bit fill: transparent
  put16(region, object_id);
  put16(region, 0x0000);  // bitmap object, its own provider, at column 0
  put16(region, 0xF000);  // at row 0
  segment(out, region_composition, page_id, region);

  std::vector<std::uint8_t> clut = {clut_id, static_cast<std::uint8_t>((v << 4) | 0x0F)};
  // Six bytes an entry, so with the two before them the segment holds 26.
  for (std::uint8_t id = 0; id < 4; ++id) {
    clut.push_back(id);
    clut.push_back(0x40 | 0x1E | 0x01);  // the 4-bit table, full range
    clut.push_back(entries[id].y);
    clut.push_back(entries[id].cr);
    clut.push_back(entries[id].cb);
    clut.push_back(entries[id].t);
  }
  segment(out, clut_definition, page_id, clut);

  const std::vector<std::uint8_t> top = field(bitmap, 0);
  const std::vector<std::uint8_t> bottom = field(bitmap, 1);
  std::vector<std::uint8_t> object;
  put16(object, object_id);
  object.push_back(static_cast<std::uint8_t>((v << 4) | (0 << 2) | 0x01));  // pixel coding, reserved bit
  put16(object, static_cast<std::uint32_t>(top.size()));
  put16(object, static_cast<std::uint32_t>(bottom.size()));
  object.insert(object.end(), top.begin(), top.end());
  object.insert(object.end(), bottom.begin(), bottom.end());
  // Seven bytes lead the fields, so the stuffing is needed when the two field sizes add up to an
  // even number. Neither field length counts it.
  if (object.size() % 2 != 0) object.push_back(0);  // 8 stuff bits to a whole word
  segment(out, object_data, page_id, object);

  segment(out, end_of_display_set, page_id, {});
  out.push_back(end_of_data);
  return out;
}

}  // namespace selvane::sim::subtitles
