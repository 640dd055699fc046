// SPDX-License-Identifier: MIT
// MPEG-2 video (ISO/IEC 13818-2), Main profile. A key picture opens a
// closed group of pictures with the sequence header before it, and codes
// every macroblock intra with its blocks' DC coefficients only: each 8x8
// block shows its mean. A repeated picture is a P picture whose slices (one
// per macroblock row) code their first and last macroblocks with zero motion
// and no coefficients, as a slice must, and skip the rest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sim/media/bit_writer.hpp"
#include "sim/media/video_codecs.hpp"

namespace selvane::sim::video {
namespace {

constexpr std::uint32_t picture_start_code = 0x00;
constexpr std::uint32_t sequence_header_code = 0xB3;
constexpr std::uint32_t extension_start_code = 0xB5;
constexpr std::uint32_t group_start_code = 0xB8;
constexpr std::uint32_t sequence_extension_id = 1;
constexpr std::uint32_t picture_coding_extension_id = 8;
constexpr std::uint32_t picture_type_i = 1;
constexpr std::uint32_t picture_type_p = 2;

struct variable_length_code {
  std::uint16_t bits;
  std::uint8_t length;
};

// dct_dc_size_luminance and dct_dc_size_chrominance, by size 0 to 11.
constexpr std::array<variable_length_code, 12> dc_size_luminance = {
    {{0b100, 3}, {0b00, 2}, {0b01, 2}, {0b101, 3}, {0b110, 3}, {0b1110, 4}, {0b11110, 5}, {0b111110, 6},
     {0b1111110, 7}, {0b11111110, 8}, {0b111111110, 9}, {0b111111111, 9}}};
constexpr std::array<variable_length_code, 12> dc_size_chrominance = {
    {{0b00, 2}, {0b01, 2}, {0b10, 2}, {0b110, 3}, {0b1110, 4}, {0b11110, 5}, {0b111110, 6}, {0b1111110, 7},
     {0b11111110, 8}, {0b111111110, 9}, {0b1111111110, 10}, {0b1111111111, 10}}};

// macroblock_address_increment 1 to 33; larger ones are escapes of 33 first.
constexpr std::array<variable_length_code, 34> address_increment = {
    {{0, 0},         {0b1, 1},        {0b011, 3},      {0b010, 3},      {0b0011, 4},     {0b0010, 4},
     {0b00011, 5},   {0b00010, 5},    {0b0000111, 7},  {0b0000110, 7},  {0b00001011, 8}, {0b00001010, 8},
     {0b00001001, 8}, {0b00001000, 8}, {0b00000111, 8}, {0b00000110, 8}, {0b0000010111, 10}, {0b0000010110, 10},
     {0b0000010101, 10}, {0b0000010100, 10}, {0b0000010011, 10}, {0b0000010010, 10}, {0b00000100011, 11},
     {0b00000100010, 11}, {0b00000100001, 11}, {0b00000100000, 11}, {0b00000011111, 11}, {0b00000011110, 11},
     {0b00000011101, 11}, {0b00000011100, 11}, {0b00000011011, 11}, {0b00000011010, 11}, {0b00000011001, 11},
     {0b00000011000, 11}}};
constexpr variable_length_code address_escape = {0b00000001000, 11};

void put(bit_writer& out, variable_length_code code) { out.put(code.bits, code.length); }

void start_code(bit_writer& out, std::uint32_t value) {
  out.align_with_zeros();
  out.put(0x000001, 24);
  out.put(value, 8);
}

void put_address_increment(bit_writer& out, int increment) {
  while (increment > 33) {
    put(out, address_escape);
    increment -= 33;
  }
  put(out, address_increment[static_cast<std::size_t>(increment)]);
}

// profile_and_level_indication: Main profile at the lowest level that holds
// the format, with that level's largest bit rate and buffer.
struct level_limits {
  std::uint8_t indication;
  std::uint32_t bit_rate_400;      // in units of 400 bit/s
  std::uint32_t vbv_buffer_16384;  // in units of 16384 bits
};

level_limits level(const picture_format& format) {
  if (format.width <= 720 && format.height <= 576 && format.frames_per_second <= 30) return {0x48, 37'500, 112};
  if (format.width <= 1440 && format.height <= 1152) return {0x46, 150'000, 448};
  return {0x44, 200'000, 597};
}

std::uint32_t frame_rate_code(int frames_per_second) {
  switch (frames_per_second) {
    case 24: return 2;
    case 30: return 5;
    case 50: return 6;
    case 60: return 8;
    default: return 3;  // 25
  }
}

void put_sequence_header(bit_writer& out, const picture_format& format) {
  const level_limits l = level(format);
  start_code(out, sequence_header_code);
  out.put(static_cast<std::uint32_t>(format.width), 12);
  out.put(static_cast<std::uint32_t>(format.height), 12);
  out.put(four_by_three(format) ? 2 : 1, 4);  // aspect_ratio_information: 4:3 or square pixels
  out.put(frame_rate_code(format.frames_per_second), 4);
  out.put(l.bit_rate_400 & 0x3FFFF, 18);
  out.put_bit(true);  // marker_bit
  out.put(l.vbv_buffer_16384 & 0x3FF, 10);
  out.put_bit(false);  // constrained_parameters_flag
  out.put_bit(false);  // load_intra_quantiser_matrix
  out.put_bit(false);  // load_non_intra_quantiser_matrix

  start_code(out, extension_start_code);
  out.put(sequence_extension_id, 4);
  out.put(l.indication, 8);
  out.put_bit(true);  // progressive_sequence
  out.put(1, 2);      // chroma_format: 4:2:0
  out.put(0, 2);      // horizontal_size_extension
  out.put(0, 2);      // vertical_size_extension
  out.put(l.bit_rate_400 >> 18, 12);  // bit_rate_extension
  out.put_bit(true);   // marker_bit
  out.put(0, 8);       // vbv_buffer_size_extension
  out.put_bit(true);   // low_delay: no B pictures
  out.put(0, 2);       // frame_rate_extension_n
  out.put(0, 5);       // frame_rate_extension_d
}

// The time code of the group's first picture, from its place in the stream.
void put_group_header(bit_writer& out, const picture_format& format, std::uint32_t picture_index) {
  const auto rate = static_cast<std::uint32_t>(format.frames_per_second);
  const std::uint32_t seconds = picture_index / rate;
  start_code(out, group_start_code);
  out.put_bit(false);  // drop_frame_flag
  out.put(seconds / 3600 % 24, 5);
  out.put(seconds / 60 % 60, 6);
  out.put_bit(true);  // marker_bit
  out.put(seconds % 60, 6);
  out.put(picture_index % rate, 6);
  out.put_bit(true);   // closed_gop
  out.put_bit(false);  // broken_link
}

void put_picture_header(bit_writer& out, std::uint32_t temporal_reference, std::uint32_t type) {
  start_code(out, picture_start_code);
  out.put(temporal_reference % 1024, 10);
  out.put(type, 3);
  out.put(0xFFFF, 16);  // vbv_delay: not given
  if (type == picture_type_p) {
    out.put_bit(false);  // full_pel_forward_vector
    out.put(7, 3);       // forward_f_code: unused in MPEG-2
  }
  out.put_bit(false);  // extra_bit_picture

  start_code(out, extension_start_code);
  out.put(picture_coding_extension_id, 4);
  // f_code[s][t]: forward vectors of P pictures in the smallest range; 15 for none.
  const std::uint32_t forward = type == picture_type_p ? 1 : 15;
  out.put(forward, 4);
  out.put(forward, 4);
  out.put(15, 4);
  out.put(15, 4);
  out.put(0, 2);       // intra_dc_precision: 8 bits
  out.put(3, 2);       // picture_structure: frame
  out.put_bit(false);  // top_field_first
  out.put_bit(true);   // frame_pred_frame_dct
  out.put_bit(false);  // concealment_motion_vectors
  out.put_bit(false);  // q_scale_type
  out.put_bit(false);  // intra_vlc_format
  out.put_bit(false);  // alternate_scan
  out.put_bit(false);  // repeat_first_field
  out.put_bit(true);   // chroma_420_type, as progressive_frame
  out.put_bit(true);   // progressive_frame
  out.put_bit(false);  // composite_display_flag
}

void put_slice_start(bit_writer& out, int row) {
  start_code(out, static_cast<std::uint32_t>(row + 1));
  out.put(8, 5);       // quantiser_scale_code: DC coefficients do not use it
  out.put_bit(false);  // extra_bit_slice
}

int block_mean(const std::vector<std::uint8_t>& plane, std::size_t plane_width, std::size_t x, std::size_t y) {
  int sum = 0;
  for (std::size_t line = 0; line < 8; ++line) {
    const std::uint8_t* samples = plane.data() + (y + line) * plane_width + x;
    for (std::size_t i = 0; i < 8; ++i) sum += samples[i];
  }
  return (sum + 32) / 64;
}

// One intra block: its DC value as a difference to the predictor, then end of block.
void put_dc_block(bit_writer& out, int value, int& predictor, const std::array<variable_length_code, 12>& sizes) {
  const int difference = value - predictor;
  predictor = value;
  const int magnitude = std::abs(difference);
  int size = 0;
  while ((magnitude >> size) != 0) ++size;
  put(out, sizes[static_cast<std::size_t>(size)]);
  if (size > 0) {
    const int coded = difference > 0 ? difference : difference + (1 << size) - 1;
    out.put(static_cast<std::uint32_t>(coded), size);
  }
  out.put(0b10, 2);  // end_of_block
}

// macroblock_type "MC, not coded" with both motion codes 0: a copy.
void put_still_macroblock(bit_writer& out, int increment) {
  put_address_increment(out, increment);
  out.put(0b001, 3);
  out.put_bit(true);  // motion_code horizontal 0
  out.put_bit(true);  // motion_code vertical 0
}

}  // namespace

access_unit mpeg2_key(const picture_format& format, const yuv_planes& planes, std::uint32_t picture_index) {
  access_unit unit;
  unit.key = true;
  bit_writer out;
  const int columns = macroblock_columns(format);
  const int rows = macroblock_rows(format);
  out.reserve(static_cast<std::size_t>(columns * rows) * 12 + 64);
  put_sequence_header(out, format);
  put_group_header(out, format, picture_index);
  put_picture_header(out, 0, picture_type_i);
  const auto luma_width = static_cast<std::size_t>(planes.width);
  const std::size_t chroma_width = luma_width / 2;
  for (int row = 0; row < rows; ++row) {
    put_slice_start(out, row);
    // The predictors start each slice at the middle of the 8-bit range.
    int luma_predictor = 128, cb_predictor = 128, cr_predictor = 128;
    for (int column = 0; column < columns; ++column) {
      put_address_increment(out, 1);
      out.put_bit(true);  // macroblock_type: intra
      const auto x = static_cast<std::size_t>(column) * 16;
      const auto y = static_cast<std::size_t>(row) * 16;
      for (std::size_t block = 0; block < 4; ++block) {
        put_dc_block(out, block_mean(planes.y, luma_width, x + block % 2 * 8, y + block / 2 * 8), luma_predictor,
                     dc_size_luminance);
      }
      put_dc_block(out, block_mean(planes.cb, chroma_width, x / 2, y / 2), cb_predictor, dc_size_chrominance);
      put_dc_block(out, block_mean(planes.cr, chroma_width, x / 2, y / 2), cr_predictor, dc_size_chrominance);
    }
  }
  out.align_with_zeros();
  unit.bytes = out.bytes();
  return unit;
}

access_unit mpeg2_repeat(const picture_format& format, std::uint32_t since_key) {
  access_unit unit;
  bit_writer out;
  const int columns = macroblock_columns(format);
  const int rows = macroblock_rows(format);
  put_picture_header(out, since_key, picture_type_p);
  for (int row = 0; row < rows; ++row) {
    put_slice_start(out, row);
    put_still_macroblock(out, 1);
    if (columns > 1) put_still_macroblock(out, columns - 1);
  }
  out.align_with_zeros();
  unit.bytes = out.bytes();
  return unit;
}

}  // namespace selvane::sim::video
