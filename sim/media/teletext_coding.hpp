// SPDX-License-Identifier: MIT
#pragma once

// Teletext as a transport stream carries it: pages of 7-bit rows coded
// into packets (Hamming 8/4 addresses and control bits, characters with
// odd parity), each packet a data unit of a PES packet whose size fills
// whole transport packets, the bits of every byte in the order they go on
// air.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selvane::sim::teletext {

struct teletext_page {
  int magazine = 1;       // 1 to 8
  int page = 0;           // two hexadecimal digits, 0x00 to 0xFF
  int subcode = 0;        // the sub-page, 0 for a single page
  bool subtitle = false;  // a subtitle page: erase, subtitle and its data unit
  // Row 0 is the header, of which columns 8 to 39 go on air; rows 1 to 23
  // follow, blank ones left out. Characters of 7 bits go as they are (those
  // below 0x20 are attributes), others as '?'.
  std::vector<std::string> rows;
};

// The pages of the engine's teletext service, in the order they go on air,
// with the channel's name in their headers: the same pages the parser
// shows, as broadcast.
[[nodiscard]] std::vector<teletext_page> pages_on_air(std::u16string_view channel);

// The PES data of a group of pages in one field pair: the data identifier,
// a data unit per packet, stuffing units up to a size of whole transport
// packets once the PES header (45 bytes) is before it. At most 32 packets
// (one video frame's lines); the rest is left out.
[[nodiscard]] std::vector<std::uint8_t> pes_data(const std::vector<teletext_page>& pages);

// The number of bytes of PES header the teletext PES carries: the fixed
// header data length of 0x24 it must have.
inline constexpr std::uint8_t pes_header_data_length = 0x24;

// The byte of one Hamming 8/4 coded nibble, and a character with odd
// parity, both in the order of transmission (first bit most significant).
[[nodiscard]] std::uint8_t hamming_8_4(std::uint8_t nibble);
[[nodiscard]] std::uint8_t odd_parity(char c);

}  // namespace selvane::sim::teletext
