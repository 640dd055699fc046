// SPDX-License-Identifier: MIT
// The simulated engine's own coders of sound, teletext and subtitles, byte
// by byte: what real decoders rely on, read back by small readers here.

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/media/audio_coding.hpp"
#include "sim/media/subtitle_coding.hpp"
#include "sim/media/teletext_coding.hpp"

namespace selvane::sim {
namespace {

std::uint8_t reversed(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>((r << 1) | ((b >> i) & 1));
  return r;
}

TEST(SimAudioCoding, Layer2FramesSayWhatTheyAre) {
  const std::vector<std::uint8_t>& frame = audio::layer2_frame();
  ASSERT_EQ(frame.size(), 576u);  // 144 * 192000 / 48000, no padding
  EXPECT_EQ(frame[0], 0xFF);      // syncword
  EXPECT_EQ(frame[1], 0xFD);      // syncword, MPEG-1, Layer II, no CRC
  EXPECT_EQ(frame[2], 0xA4);      // 192 kbit/s, 48 kHz, no padding
  EXPECT_EQ(frame[3], 0x04);      // stereo, original
  // Allocation: subband 0 of both channels 2 (4 bits each), the other 26
  // subbands 0 (10 of 4 bits, 12 of 3, 4 of 2, twice).
  EXPECT_EQ(frame[4], 0x22);
  for (std::size_t at = 5; at < 4 + 176 / 8; ++at) EXPECT_EQ(frame[at], 0) << at;
}

TEST(SimAudioCoding, Ac3FramesCarryBothCrcs) {
  // CRC-16 with polynomial 0x8005, zero first, not reflected: its check value.
  const std::string check = "123456789";
  EXPECT_EQ(audio::crc16_ac3(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xFEE8);

  const std::vector<std::uint8_t>& frame = audio::ac3_frame();
  ASSERT_EQ(frame.size(), 768u);  // 384 words at 192 kbit/s and 48 kHz
  EXPECT_EQ(frame[0], 0x0B);      // syncword
  EXPECT_EQ(frame[1], 0x77);
  EXPECT_EQ(frame[4], 0x14);    // fscod 48 kHz, frmsizecod 20
  EXPECT_EQ(frame[5], 0x40);    // bsid 8, bsmod 0
  EXPECT_EQ(frame[6] >> 5, 2);  // acmod 2/0
  // crc1 closes the first five eighths after the syncword, crc2 the rest.
  EXPECT_EQ(audio::crc16_ac3(frame.data() + 2, 480 - 2), 0);
  EXPECT_EQ(audio::crc16_ac3(frame.data() + 480, 768 - 480), 0);
  EXPECT_NE(frame[2] | frame[3], 0);  // a word was needed to get there
}

TEST(SimTeletextCoding, AddressesAndCharactersGoOnAirAsTheDecoderChecksThem) {
  // Hamming 8/4 of 0 to 15 with the first bit on air lowest, as decoders
  // tabulate it; the PES carries each byte with the first bit highest.
  const std::uint8_t lowest_first[16] = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                         0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};
  for (std::uint8_t n = 0; n < 16; ++n) EXPECT_EQ(teletext::hamming_8_4(n), reversed(lowest_first[n])) << int{n};
  for (int c = 0; c < 128; ++c) {
    const std::uint8_t on_air = teletext::odd_parity(static_cast<char>(c));
    EXPECT_EQ(std::bitset<8>(on_air).count() % 2, 1u) << c;
    EXPECT_EQ(reversed(on_air) & 0x7F, c);
  }
  EXPECT_EQ(teletext::odd_parity('\xE4'), teletext::odd_parity('?'));  // beyond 7 bits
}

// The magazine and row of a data unit's address.
std::pair<int, int> address_of(const std::uint8_t* unit) {
  const auto nibble = [](std::uint8_t b) {
    const std::uint8_t r = reversed(b);
    return ((r >> 1) & 1) | (((r >> 3) & 1) << 1) | (((r >> 5) & 1) << 2) | (((r >> 7) & 1) << 3);
  };
  const int first = nibble(unit[4]);
  return {first & 7, (first >> 3) | (nibble(unit[5]) << 1)};
}

TEST(SimTeletextCoding, PagesFillWholeTransportPacketsWithOneUnitALine) {
  teletext::teletext_page index{1, 0x00, 0, false, {"        Selvane", " Index", "", "  News ... 101"}};
  teletext::teletext_page subtitle{7, 0x77, 0, true, std::vector<std::string>(23)};
  subtitle.rows[22] = "\x0D\x0B\x0BHello\x0A\x0A";
  const std::vector<std::uint8_t> data = teletext::pes_data({index, subtitle});
  ASSERT_EQ((45 + data.size()) % 184, 0u);  // behind the PES header of 45 bytes
  EXPECT_EQ(data[0], 0x10);                 // EBU data
  ASSERT_EQ((data.size() - 1) % 46, 0u);
  struct Expected {
    std::uint8_t unit_id;
    std::uint8_t line;  // field parity and line offset
    int magazine;
    int row;
  };
  // The index: its header and its two rows with text; the subtitle page:
  // its header and row 22; stuffing to seven units (46 bytes of PES header
  // and data identifier, and 46 a unit, make 368: two packets).
  const Expected expected[] = {{0x02, 0xE7, 1, 0},  {0x02, 0xE8, 1, 1}, {0x02, 0xE9, 1, 3}, {0x03, 0xEA, 7, 0},
                               {0x03, 0xEB, 7, 22}, {0xFF, 0, 0, 0},    {0xFF, 0, 0, 0}};
  ASSERT_EQ((data.size() - 1) / 46, std::size(expected));
  for (std::size_t u = 0; u < std::size(expected); ++u) {
    SCOPED_TRACE(u);
    const std::uint8_t* unit = data.data() + 1 + 46 * u;
    EXPECT_EQ(unit[0], expected[u].unit_id);
    EXPECT_EQ(unit[1], 0x2C);  // data unit length
    if (expected[u].unit_id == 0xFF) continue;
    EXPECT_EQ(unit[2], expected[u].line);
    EXPECT_EQ(unit[3], 0xE4);  // framing code
    EXPECT_EQ(address_of(unit), std::make_pair(expected[u].magazine, expected[u].row));
  }
  // The index's header: page units and tens 0, German in serial mode.
  const std::uint8_t* header = data.data() + 1 + 6;
  EXPECT_EQ(header[0], teletext::hamming_8_4(0));
  EXPECT_EQ(header[1], teletext::hamming_8_4(0));
  EXPECT_EQ(header[7], teletext::hamming_8_4(0x9));
  EXPECT_EQ(reversed(header[8]) & 0x7F, 'S');  // column 8 of the header row on
  EXPECT_EQ(reversed(header[14]) & 0x7F, 'e');
  EXPECT_EQ(reversed(header[15]) & 0x7F, ' ');
  // The subtitle page's: page 77, erase and subtitle set.
  const std::uint8_t* sub = data.data() + 1 + 46 * 3 + 6;
  EXPECT_EQ(sub[0], teletext::hamming_8_4(7));
  EXPECT_EQ(sub[1], teletext::hamming_8_4(7));
  EXPECT_EQ(sub[3], teletext::hamming_8_4(0x8));
  EXPECT_EQ(sub[5], teletext::hamming_8_4(0x8));
}

// Reads the 4-bit pixel strings of one field back into lines.
class PixelReader {
 public:
  PixelReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::vector<std::vector<std::uint8_t>> lines() {
    std::vector<std::vector<std::uint8_t>> out;
    while (byte_ < size_) {
      const std::uint8_t type = data_[byte_++];
      if (type == 0xF0) continue;  // end of line
      EXPECT_EQ(type, 0x11) << "4-bit string";
      if (type != 0x11) return out;
      out.emplace_back();
      std::vector<std::uint8_t>& line = out.back();
      for (;;) {
        const std::uint32_t code = get(4);
        if (code != 0) {
          line.push_back(static_cast<std::uint8_t>(code));
          continue;
        }
        if (get(1) == 0) {
          const std::uint32_t run = get(3);
          if (run == 0) break;
          line.insert(line.end(), run + 2, 0);
        } else if (get(1) == 0) {
          const std::uint32_t run = get(2) + 4;
          line.insert(line.end(), run, static_cast<std::uint8_t>(get(4)));
        } else {
          switch (get(2)) {
            case 0: line.push_back(0); break;
            case 1: line.insert(line.end(), 2, 0); break;
            case 2: {
              const std::uint32_t run = get(4) + 9;
              line.insert(line.end(), run, static_cast<std::uint8_t>(get(4)));
              break;
            }
            default: {
              const std::uint32_t run = get(8) + 25;
              line.insert(line.end(), run, static_cast<std::uint8_t>(get(4)));
            }
          }
        }
      }
      if (bit_ != 0) ++byte_, bit_ = 0;  // stuffing to the byte
      EXPECT_LT(byte_, size_ + 1);
    }
    return out;
  }

 private:
  std::uint32_t get(int bits) {
    std::uint32_t value = 0;
    for (int i = 0; i < bits; ++i) {
      if (byte_ >= size_) return value;
      value = (value << 1) | ((data_[byte_] >> (7 - bit_)) & 1);
      if (++bit_ == 8) bit_ = 0, ++byte_;
    }
    return value;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t byte_ = 0;
  int bit_ = 0;
};

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

TEST(SimSubtitleCoding, ADisplaySetCarriesItsBitmapRunByRun) {
  // Runs of every length the codes treat apart, of the transparent colour
  // and of others, over lines of 400 pixels.
  subtitles::indexed_bitmap bitmap{400, 4, {}};
  const int runs[] = {1, 2, 3, 4, 7, 8, 9, 24, 25, 280, 35, 1, 1};
  for (int line = 0; line < bitmap.height; ++line) {
    std::vector<std::uint8_t> row;
    std::uint8_t colour = static_cast<std::uint8_t>(line % 2);
    for (const int run : runs) {
      row.insert(row.end(), static_cast<std::size_t>(run), colour);
      colour = static_cast<std::uint8_t>((colour + 1 + line) % 4);
    }
    ASSERT_EQ(row.size(), 400u);
    bitmap.pixels.insert(bitmap.pixels.end(), row.begin(), row.end());
  }
  const std::vector<std::uint8_t> set = subtitles::display_set(0x0003, bitmap, 160, 480, 5, 4);
  ASSERT_GE(set.size(), 3u);
  EXPECT_EQ(set[0], 0x20);  // data identifier: DVB subtitles
  EXPECT_EQ(set[1], 0x00);  // subtitle stream
  EXPECT_EQ(set.back(), 0xFF);
  std::vector<std::uint8_t> types;
  std::size_t at = 2;
  while (at + 6 <= set.size() - 1) {
    ASSERT_EQ(set[at], 0x0F) << "sync of the segment at " << at;
    const std::uint8_t type = set[at + 1];
    types.push_back(type);
    EXPECT_EQ(be16(&set[at + 2]), 0x0003) << "page id";
    const std::size_t length = be16(&set[at + 4]);
    const std::uint8_t* d = &set[at + 6];
    ASSERT_LE(at + 6 + length, set.size() - 1);
    if (type == 0x10) {  // page: time-out, version 5, acquisition point, the region at (160, 480)
      EXPECT_EQ(d[0], 4);
      EXPECT_EQ(d[1] >> 4, 5);
      EXPECT_EQ((d[1] >> 2) & 3, 1);
      EXPECT_EQ(be16(d + 4), 160);
      EXPECT_EQ(be16(d + 6), 480);
    } else if (type == 0x11) {  // region: its size, 4-bit deep
      EXPECT_EQ(be16(d + 2), 400);
      EXPECT_EQ(be16(d + 4), 4);
      EXPECT_EQ((d[6] >> 2) & 7, 2);
    } else if (type == 0x13) {  // object: two fields, even and odd lines
      const std::size_t top = be16(d + 3);
      const std::size_t bottom = be16(d + 5);
      ASSERT_LE(7 + top + bottom, length);
      EXPECT_EQ(length % 2, 0u) << "a whole number of words";
      const auto even = PixelReader(d + 7, top).lines();
      const auto odd = PixelReader(d + 7 + top, bottom).lines();
      ASSERT_EQ(even.size(), 2u);
      ASSERT_EQ(odd.size(), 2u);
      for (int line = 0; line < 4; ++line) {
        const auto& read =
            line % 2 == 0 ? even[static_cast<std::size_t>(line / 2)] : odd[static_cast<std::size_t>(line / 2)];
        const auto begin = bitmap.pixels.begin() + line * 400;
        EXPECT_EQ(read, std::vector<std::uint8_t>(begin, begin + 400)) << "line " << line;
      }
    }
    at += 6 + length;
  }
  EXPECT_EQ(at, set.size() - 1);
  EXPECT_EQ(types, (std::vector<std::uint8_t>{0x14, 0x10, 0x11, 0x12, 0x13, 0x80}));
}

}  // namespace
}  // namespace selvane::sim
