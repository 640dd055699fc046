// SPDX-License-Identifier: MIT
#include "sim/media/teletext_coding.hpp"

namespace selvane::sim::teletext {
namespace {

// Codes teletext pages into the data of one PES packet, in units of 46 bytes that carry a row
// each. pes_data makes a header row for a page and then takes its filled rows, and put_packet
// gives each one an address and the next line of the field pair. The packet count runs on across
// the pages, so it decides both the line used and where the rest is dropped.
constexpr std::uint8_t data_identifier = 0x10;  // EBU data
constexpr std::uint8_t unit_teletext = 0x02;
constexpr std::uint8_t unit_subtitle = 0x03;
constexpr std::uint8_t unit_stuffing = 0xFF;
constexpr std::size_t unit_size = 46;
constexpr std::uint8_t framing_code = 0xE4;
// Two fields of lines_per_field lines each; put_packet takes indexes from 16 on as the second
// field.
constexpr std::size_t max_packets = 32;
constexpr int lines_per_field = 16;
constexpr int first_line = 7;

// Bits b1 (first on air) to b8 as one byte, b1 the most significant.
std::uint8_t on_air(const int (&bits)[8]) {
  std::uint8_t byte = 0;
  for (int i = 0; i < 8; ++i) byte = static_cast<std::uint8_t>((byte << 1) | (bits[i] & 1));
  return byte;
}

void put_packet(std::vector<std::uint8_t>& out, std::size_t index, bool subtitle, int magazine, int row,
                const std::uint8_t (&data)[40]) {
  out.push_back(subtitle ? unit_subtitle : unit_teletext);
  out.push_back(0x2C);  // data unit length
  const bool first_field = index < static_cast<std::size_t>(lines_per_field);
  const int line = first_line + static_cast<int>(index % lines_per_field);
  out.push_back(static_cast<std::uint8_t>(0xC0 | (first_field ? 0x20 : 0) | line));
  out.push_back(framing_code);
  out.push_back(hamming_8_4(static_cast<std::uint8_t>((magazine & 7) | ((row & 1) << 3))));
  out.push_back(hamming_8_4(static_cast<std::uint8_t>(row >> 1)));
  out.insert(out.end(), std::begin(data), std::end(data));
}

void text_of(const std::string& row, std::size_t from, std::uint8_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const char c = from + i < row.size() ? row[from + i] : ' ';
    out[i] = odd_parity(c);
  }
}

}  // namespace

// The parity bits sit between the data bits, and p4 makes the count of ones in the whole byte odd.
// Nibble 0 gives 0xA8 and nibble 1 gives 0x40.
std::uint8_t hamming_8_4(std::uint8_t nibble) {
  const int d1 = nibble & 1, d2 = (nibble >> 1) & 1, d3 = (nibble >> 2) & 1, d4 = (nibble >> 3) & 1;
  const int p1 = 1 ^ d1 ^ d3 ^ d4;
  const int p2 = 1 ^ d1 ^ d2 ^ d4;
  const int p3 = 1 ^ d1 ^ d2 ^ d3;
  const int p4 = 1 ^ p1 ^ d1 ^ p2 ^ d2 ^ p3 ^ d3 ^ d4;
  const int bits[8] = {p1, d1, p2, d2, p3, d3, p4, d4};
  return on_air(bits);
}

// The eighth bit is set when the other seven hold an even number of ones: 'A', 0x41, has two and
// becomes 0x83 on air.
std::uint8_t odd_parity(char c) {
  const auto code = static_cast<unsigned char>(c);
  const std::uint8_t seven = code < 0x80 ? code : '?';
  int bits[8] = {};
  int ones = 0;
  for (int i = 0; i < 7; ++i) {
    bits[i] = (seven >> i) & 1;
    ones += bits[i];
  }
  bits[7] = (ones % 2 == 0) ? 1 : 0;
  return on_air(bits);
}

std::vector<std::uint8_t> pes_data(const std::vector<teletext_page>& pages) {
  std::vector<std::uint8_t> out = {data_identifier};
  std::size_t packets = 0;
  for (const teletext_page& page : pages) {
    if (page.rows.empty()) continue;
    const int magazine = page.magazine & 7;  // 8 goes as 0
    // The header: page number, sub-code with the control bits, the German
    // national option (C12 C13 C14 = 0 0 1) in serial mode (C11).
    const int s = page.subcode;
    const bool erase = page.subtitle;
    std::uint8_t header[40] = {};
    const std::uint8_t nibbles[8] = {
        static_cast<std::uint8_t>(page.page & 0xF),
        static_cast<std::uint8_t>((page.page >> 4) & 0xF),
        static_cast<std::uint8_t>(s & 0xF),
        static_cast<std::uint8_t>(((s >> 4) & 7) | (erase ? 8 : 0)),  // C4 erase page
        static_cast<std::uint8_t>((s >> 8) & 0xF),
        static_cast<std::uint8_t>(((s >> 12) & 3) | (page.subtitle ? 8 : 0)),  // C6 subtitle
        static_cast<std::uint8_t>(0x2),                                        // C8 update
        static_cast<std::uint8_t>(0x1 | 0x8),                                  // C11 serial, C14
    };
    for (int i = 0; i < 8; ++i) header[i] = hamming_8_4(nibbles[i]);
    text_of(page.rows[0], 8, header + 8, 32);
    // Tested before the header goes out, this also ends the outer loop after the row loop below
    // has stopped at the limit.
    if (packets == max_packets) break;
    put_packet(out, packets++, page.subtitle, magazine, 0, header);
    for (std::size_t r = 1; r < page.rows.size() && r < 24; ++r) {
      if (page.rows[r].find_first_not_of(' ') == std::string::npos) continue;
      if (packets == max_packets) break;
      std::uint8_t row[40];
      text_of(page.rows[r], 0, row, 40);
      put_packet(out, packets++, page.subtitle, magazine, static_cast<int>(r), row);
    }
  }
  // 45 bytes of PES header and this make whole transport packets.
  while ((45 + out.size()) % 184 != 0) {
    // A unit is a quarter of the 184 bytes of a transport packet's payload, so at most three are
    // added and the loop ends. Five packets give 45 + 1 + 230 = 276 bytes, and two stuffing units
    // bring them to 368.
    out.push_back(unit_stuffing);
    out.push_back(0x2C);
    out.insert(out.end(), unit_size - 2, 0xFF);
  }
  return out;
}

}  // namespace selvane::sim::teletext
