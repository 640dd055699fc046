// SPDX-License-Identifier: MIT
#include "sim/media/audio_coding.hpp"

#include <array>

#include "sim/media/bit_writer.hpp"

namespace selvane::sim::audio {
namespace {

// Layer II at 48 kHz with 96 kbit/s a channel takes the allocation table
// of 27 subbands: 4 allocation bits for subbands 0 to 10, 3 for 11 to 22,
// 2 for 23 to 26.
int allocation_bits(int subband) { return subband < 11 ? 4 : subband < 23 ? 3 : 2; }
constexpr int subbands = 27;
constexpr int channels = 2;
// In subband 0, allocation 2 quantises in 7 steps of 3 bits, code 3 the
// middle. Four samples a period at 1500 subband samples a second: a 375 Hz
// tone, nine periods a frame.
constexpr int tone_allocation = 2;
constexpr std::uint32_t tone_codes[4] = {3, 5, 3, 1};
// Scale factor 18 of 63 stands for 2^-5: a quiet tone.
constexpr std::uint32_t tone_scale_factor = 18;

std::vector<std::uint8_t> make_layer2_frame() {
  bit_writer bits;
  bits.reserve(layer2_frame_size);
  bits.put(0xFFF, 12);  // syncword
  bits.put(1, 1);       // MPEG-1
  bits.put(2, 2);       // Layer II
  bits.put(1, 1);       // no CRC
  bits.put(10, 4);      // 192 kbit/s
  bits.put(1, 2);       // 48 kHz
  bits.put(0, 1);       // no padding
  bits.put(0, 1);       // private
  bits.put(0, 2);       // stereo
  bits.put(0, 2);       // mode extension
  bits.put(0, 1);       // not copyright
  bits.put(1, 1);       // original
  bits.put(0, 2);       // no emphasis
  for (int sb = 0; sb < subbands; ++sb)
    for (int ch = 0; ch < channels; ++ch) bits.put(sb == 0 ? tone_allocation : 0, allocation_bits(sb));
  for (int ch = 0; ch < channels; ++ch) bits.put(2, 2);  // one scale factor for the three parts
  for (int ch = 0; ch < channels; ++ch) bits.put(tone_scale_factor, 6);
  int sample = 0;
  for (int granule = 0; granule < 12; ++granule) {
    for (int ch = 0; ch < channels; ++ch)
      for (int i = 0; i < 3; ++i) bits.put(tone_codes[(sample + i) % 4], 3);
    sample += 3;
  }
  bits.align_with_zeros();
  std::vector<std::uint8_t> frame = bits.bytes();
  frame.resize(layer2_frame_size, 0);  // ancillary data
  return frame;
}

const std::array<std::uint16_t, 256>& crc16_table() {
  static const std::array<std::uint16_t, 256> table = [] {
    std::array<std::uint16_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i << 8;
      for (int bit = 0; bit < 8; ++bit) c = (c & 0x8000u) != 0 ? (c << 1) ^ 0x8005u : c << 1;
      t[i] = static_cast<std::uint16_t>(c);
    }
    return t;
  }();
  return table;
}

// The CRC word at the head of `data` that makes the CRC over all of it 0.
// The CRC is linear in the word: solve for its 16 bits over GF(2).
std::uint16_t leading_crc(std::vector<std::uint8_t> data) {
  data[0] = 0;
  data[1] = 0;
  const std::uint16_t target = crc16_ac3(data.data(), data.size());
  // The CRC of each bit of the word alone, followed by the zeros.
  std::vector<std::uint8_t> lone(data.size(), 0);
  std::array<std::uint32_t, 16> rows{};  // bits 0-15: the CRC; bit 16 + k: the word's bit k
  for (int k = 0; k < 16; ++k) {
    lone[0] = static_cast<std::uint8_t>((1u << k) >> 8);
    lone[1] = static_cast<std::uint8_t>(1u << k);
    rows[static_cast<std::size_t>(k)] = crc16_ac3(lone.data(), lone.size()) | (1u << (16 + k));
  }
  // Gaussian elimination: reduce each CRC bit to one row, then combine the
  // rows whose CRC bits make up the target.
  for (int bit = 0; bit < 16; ++bit) {
    std::size_t pivot = static_cast<std::size_t>(bit);
    while (pivot < 16 && ((rows[pivot] >> bit) & 1) == 0) ++pivot;
    if (pivot == 16) continue;  // the map is a bijection; never taken
    std::swap(rows[pivot], rows[static_cast<std::size_t>(bit)]);
    for (std::size_t r = 0; r < 16; ++r)
      if (r != static_cast<std::size_t>(bit) && ((rows[r] >> bit) & 1) != 0)
        rows[r] ^= rows[static_cast<std::size_t>(bit)];
  }
  std::uint32_t word = 0;
  for (int bit = 0; bit < 16; ++bit)
    if (((target >> bit) & 1) != 0) word ^= rows[static_cast<std::size_t>(bit)] >> 16;
  return static_cast<std::uint16_t>(word);
}

std::vector<std::uint8_t> make_ac3_frame() {
  constexpr int fchans = 2;  // acmod 2: left and right
  bit_writer bits;
  bits.reserve(ac3_frame_size);
  bits.put(0x0B77, 16);  // syncword
  bits.put(0, 16);       // crc1, below
  bits.put(0, 2);        // fscod: 48 kHz
  bits.put(20, 6);       // frmsizecod: 192 kbit/s
  bits.put(8, 5);        // bsid
  bits.put(0, 3);        // bsmod: main audio service
  bits.put(2, 3);        // acmod: 2/0
  bits.put(0, 2);        // dsurmod: not indicated
  bits.put(0, 1);        // lfeon
  bits.put(27, 5);       // dialnorm: -27 dB
  bits.put(0, 1);        // compre
  bits.put(0, 1);        // langcode
  bits.put(0, 1);        // audprodie
  bits.put(0, 1);        // copyrightb
  bits.put(1, 1);        // origbs
  bits.put(0, 1);        // timecod1e
  bits.put(0, 1);        // timecod2e
  bits.put(0, 1);        // addbsie
  for (int block = 0; block < 6; ++block) {
    const bool first = block == 0;
    for (int ch = 0; ch < fchans; ++ch) bits.put(0, 1);              // blksw: long blocks
    for (int ch = 0; ch < fchans; ++ch) bits.put(0, 1);              // dithflag: zero mantissas stay zero
    bits.put(0, 1);                                                  // dynrnge
    bits.put(first ? 1 : 0, 1);                                      // cplstre
    if (first) bits.put(0, 1);                                       // cplinu: no coupling
    bits.put(first ? 1 : 0, 1);                                      // rematstr
    if (first) bits.put(0, 4);                                       // rematflg of the four bands
    for (int ch = 0; ch < fchans; ++ch) bits.put(first ? 3 : 0, 2);  // chexpstr: D45, then reuse
    if (first) {
      for (int ch = 0; ch < fchans; ++ch) bits.put(0, 6);  // chbwcod: 73 coefficients
      for (int ch = 0; ch < fchans; ++ch) {
        bits.put(15, 4);  // absolute exponent
        // (73 - 1 + 9) / 12 groups of three unchanged exponents: 25 * 2 + 5 * 2 + 2.
        for (int group = 0; group < 6; ++group) bits.put(62, 7);
        bits.put(0, 2);  // gainrng
      }
      bits.put(1, 1);  // baie
      bits.put(2, 2);  // sdcycod
      bits.put(1, 2);  // fdcycod
      bits.put(1, 2);  // sgaincod
      bits.put(2, 2);  // dbpbcod
      bits.put(7, 3);  // floorcod
      bits.put(1, 1);  // snroffste
      bits.put(0, 6);  // csnroffst: with every fine offset 0, no mantissa gets a bit
      for (int ch = 0; ch < fchans; ++ch) {
        bits.put(0, 4);  // fsnroffst
        bits.put(4, 3);  // fgaincod
      }
    } else {
      bits.put(0, 1);  // baie
      bits.put(0, 1);  // snroffste
    }
    bits.put(0, 1);  // deltbaie
    bits.put(0, 1);  // skiple
  }
  bits.align_with_zeros();
  std::vector<std::uint8_t> frame = bits.bytes();
  frame.resize(ac3_frame_size, 0);  // auxiliary bits, auxdatae 0, crcrsv 0, crc2
  // crc1 covers the first five eighths of the frame after the syncword,
  // crc2 what follows to the end.
  constexpr std::size_t five_eighths = (ac3_frame_size / 2 / 2 + ac3_frame_size / 2 / 8) * 2;
  const std::uint16_t crc1 = leading_crc(std::vector<std::uint8_t>(frame.begin() + 2, frame.begin() + five_eighths));
  frame[2] = static_cast<std::uint8_t>(crc1 >> 8);
  frame[3] = static_cast<std::uint8_t>(crc1);
  const std::uint16_t crc2 = crc16_ac3(frame.data() + five_eighths, ac3_frame_size - five_eighths - 2);
  frame[ac3_frame_size - 2] = static_cast<std::uint8_t>(crc2 >> 8);
  frame[ac3_frame_size - 1] = static_cast<std::uint8_t>(crc2);
  return frame;
}

}  // namespace

std::uint16_t crc16_ac3(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
  const auto& table = crc16_table();
  for (std::size_t i = 0; i < size; ++i)
    crc = static_cast<std::uint16_t>((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

const std::vector<std::uint8_t>& layer2_frame() {
  static const std::vector<std::uint8_t> frame = make_layer2_frame();
  return frame;
}

const std::vector<std::uint8_t>& ac3_frame() {
  static const std::vector<std::uint8_t> frame = make_ac3_frame();
  return frame;
}

}  // namespace selvane::sim::audio
