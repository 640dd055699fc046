// SPDX-License-Identifier: MIT
// H.264 in the Annex B byte stream, Constrained Baseline profile. A key
// picture is an IDR picture of I_PCM macroblocks: the samples go into the
// stream as they are, so the picture needs neither transform nor entropy
// coder and decodes to exactly what was given. A repeated picture is a P
// picture whose macroblocks are all skipped: with no neighbour moving, each
// one copies the previous picture with zero motion.

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "sim/media/bit_writer.hpp"
#include "sim/media/video_codecs.hpp"

namespace selvane::sim::video {
namespace {

enum nal_unit_type : std::uint8_t { slice_non_idr = 1, slice_idr = 5, sequence_parameter_set = 7,
                                    picture_parameter_set = 8, access_unit_delimiter = 9 };

// frame_num counts pictures since the IDR picture in 16 bits.
constexpr int log2_max_frame_num = 16;
constexpr std::uint32_t mb_type_i_pcm = 25;
constexpr std::uint32_t slice_type_p_only = 5;
constexpr std::uint32_t slice_type_i_only = 7;

struct level_limits {
  std::uint8_t idc;
  std::uint32_t macroblocks_per_second;
  std::uint32_t macroblocks_per_frame;
  std::uint32_t coded_picture_buffer;  // in 1000 bits
};

// The smallest level whose processing rate and frame size hold the format
// and whose coded picture buffer holds a key picture.
std::uint8_t level_idc(const picture_format& format) {
  constexpr std::array<level_limits, 15> levels = {{{10, 1485, 99, 175},
                                                    {11, 3000, 396, 500},
                                                    {12, 6000, 396, 1000},
                                                    {13, 11880, 396, 2000},
                                                    {21, 19800, 792, 4000},
                                                    {22, 20250, 1620, 4000},
                                                    {30, 40500, 1620, 10000},
                                                    {31, 108000, 3600, 14000},
                                                    {32, 216000, 5120, 20000},
                                                    {40, 245760, 8192, 25000},
                                                    {41, 245760, 8192, 62500},
                                                    {42, 522240, 8704, 62500},
                                                    {50, 589824, 22080, 135000},
                                                    {51, 983040, 36864, 240000},
                                                    {52, 2073600, 36864, 240000}}};
  const auto frame = static_cast<std::uint32_t>(macroblock_columns(format) * macroblock_rows(format));
  const std::uint32_t rate = frame * static_cast<std::uint32_t>(format.frames_per_second);
  // A macroblock of I_PCM: 384 samples and at most two bytes of mb_type and alignment.
  const std::uint32_t key_kilobits = frame * (384 + 2) * 8 / 1000 + 1;
  for (const level_limits& level : levels) {
    if (frame <= level.macroblocks_per_frame && rate <= level.macroblocks_per_second &&
        key_kilobits <= level.coded_picture_buffer) {
      return level.idc;
    }
  }
  return 52;
}

void append_nal(std::vector<std::uint8_t>& out, std::uint8_t ref_idc, nal_unit_type type, const bit_writer& rbsp) {
  out.insert(out.end(), {0x00, 0x00, 0x00, 0x01});
  out.push_back(static_cast<std::uint8_t>(ref_idc << 5 | type));
  append_escaped(out, rbsp.bytes());
}

// primary_pic_type 0: I slices only; 1: I and P slices.
void append_delimiter(std::vector<std::uint8_t>& out, std::uint32_t primary_pic_type) {
  bit_writer rbsp;
  rbsp.put(primary_pic_type, 3);
  rbsp.put_trailing_bits();
  append_nal(out, 0, access_unit_delimiter, rbsp);
}

void append_sequence_parameter_set(std::vector<std::uint8_t>& out, const picture_format& format) {
  bit_writer rbsp;
  rbsp.put(66, 8);    // profile_idc: Baseline
  rbsp.put(0xC0, 8);  // constraint_set0 and constraint_set1: Constrained Baseline
  rbsp.put(level_idc(format), 8);
  rbsp.put_ue(0);  // seq_parameter_set_id
  rbsp.put_ue(log2_max_frame_num - 4);
  rbsp.put_ue(2);  // pic_order_cnt_type: order follows frame_num
  rbsp.put_ue(1);  // max_num_ref_frames
  rbsp.put_bit(false);  // gaps_in_frame_num_value_allowed_flag
  rbsp.put_ue(static_cast<std::uint32_t>(macroblock_columns(format) - 1));
  rbsp.put_ue(static_cast<std::uint32_t>(macroblock_rows(format) - 1));
  rbsp.put_bit(true);  // frame_mbs_only_flag
  rbsp.put_bit(true);  // direct_8x8_inference_flag
  // The macroblocks beyond the format's size are cut off, in units of two
  // luma samples (4:2:0).
  const int crop_right = (coded_width(format) - format.width) / 2;
  const int crop_bottom = (coded_height(format) - format.height) / 2;
  rbsp.put_bit(crop_right != 0 || crop_bottom != 0);  // frame_cropping_flag
  if (crop_right != 0 || crop_bottom != 0) {
    rbsp.put_ue(0);
    rbsp.put_ue(static_cast<std::uint32_t>(crop_right));
    rbsp.put_ue(0);
    rbsp.put_ue(static_cast<std::uint32_t>(crop_bottom));
  }
  rbsp.put_bit(true);   // vui_parameters_present_flag

  if (four_by_three(format)) {
    rbsp.put_bit(true);  // aspect_ratio_info_present_flag
    rbsp.put(255, 8);    // Extended_SAR
    const int sar_width = 4 * format.height;
    const int sar_height = 3 * format.width;
    const int common = std::gcd(sar_width, sar_height);
    rbsp.put(static_cast<std::uint32_t>(sar_width / common), 16);
    rbsp.put(static_cast<std::uint32_t>(sar_height / common), 16);
  } else {
    rbsp.put_bit(true);
    rbsp.put(1, 8);  // square pixels
  }
  rbsp.put_bit(false);  // overscan_info_present_flag
  rbsp.put_bit(true);   // video_signal_type_present_flag
  rbsp.put(5, 3);       // video_format: unspecified
  rbsp.put_bit(false);  // video_full_range_flag: 16-235
  rbsp.put_bit(true);   // colour_description_present_flag
  rbsp.put(format.height == 576 ? 5 : 6, 8);  // colour_primaries: BT.601 625 or 525 lines
  rbsp.put(6, 8);                             // transfer_characteristics: BT.601
  rbsp.put(6, 8);                             // matrix_coefficients: BT.601
  rbsp.put_bit(false);  // chroma_loc_info_present_flag
  rbsp.put_bit(true);   // timing_info_present_flag
  rbsp.put(1, 32);      // num_units_in_tick
  rbsp.put(static_cast<std::uint32_t>(2 * format.frames_per_second), 32);  // time_scale: two ticks a frame
  rbsp.put_bit(true);   // fixed_frame_rate_flag
  rbsp.put_bit(false);  // nal_hrd_parameters_present_flag
  rbsp.put_bit(false);  // vcl_hrd_parameters_present_flag
  rbsp.put_bit(false);  // pic_struct_present_flag
  // No picture waits for a later one, so a decoder may show each at once.
  rbsp.put_bit(true);   // bitstream_restriction_flag
  rbsp.put_bit(true);   // motion_vectors_over_pic_boundaries_flag
  rbsp.put_ue(0);       // max_bytes_per_pic_denom
  rbsp.put_ue(0);       // max_bits_per_mb_denom
  rbsp.put_ue(0);       // log2_max_mv_length_horizontal: no motion at all
  rbsp.put_ue(0);       // log2_max_mv_length_vertical
  rbsp.put_ue(0);       // max_num_reorder_frames
  rbsp.put_ue(1);       // max_dec_frame_buffering
  rbsp.put_trailing_bits();
  append_nal(out, 3, sequence_parameter_set, rbsp);
}

void append_picture_parameter_set(std::vector<std::uint8_t>& out) {
  bit_writer rbsp;
  rbsp.put_ue(0);       // pic_parameter_set_id
  rbsp.put_ue(0);       // seq_parameter_set_id
  rbsp.put_bit(false);  // entropy_coding_mode_flag: CAVLC
  rbsp.put_bit(false);  // bottom_field_pic_order_in_frame_present_flag
  rbsp.put_ue(0);       // num_slice_groups_minus1
  rbsp.put_ue(0);       // num_ref_idx_l0_default_active_minus1
  rbsp.put_ue(0);       // num_ref_idx_l1_default_active_minus1
  rbsp.put_bit(false);  // weighted_pred_flag
  rbsp.put(0, 2);       // weighted_bipred_idc
  rbsp.put_se(0);       // pic_init_qp_minus26
  rbsp.put_se(0);       // pic_init_qs_minus26
  rbsp.put_se(0);       // chroma_qp_index_offset
  rbsp.put_bit(true);   // deblocking_filter_control_present_flag
  rbsp.put_bit(false);  // constrained_intra_pred_flag
  rbsp.put_bit(false);  // redundant_pic_cnt_present_flag
  rbsp.put_trailing_bits();
  append_nal(out, 3, picture_parameter_set, rbsp);
}

// The slice header up to slice_qp_delta, for one slice covering the picture.
void put_slice_header(bit_writer& rbsp, bool idr, std::uint32_t frame_num, std::uint32_t idr_pic_id) {
  rbsp.put_ue(0);  // first_mb_in_slice
  rbsp.put_ue(idr ? slice_type_i_only : slice_type_p_only);
  rbsp.put_ue(0);  // pic_parameter_set_id
  rbsp.put(frame_num, log2_max_frame_num);
  if (idr) {
    rbsp.put_ue(idr_pic_id);
  } else {
    rbsp.put_bit(false);  // num_ref_idx_active_override_flag
    rbsp.put_bit(false);  // ref_pic_list_modification_flag_l0
  }
  // dec_ref_pic_marking(): every picture is a reference, the sliding window
  // of one frame keeps the last.
  if (idr) {
    rbsp.put_bit(false);  // no_output_of_prior_pics_flag
    rbsp.put_bit(false);  // long_term_reference_flag
  } else {
    rbsp.put_bit(false);  // adaptive_ref_pic_marking_mode_flag
  }
  rbsp.put_se(0);  // slice_qp_delta
  // The samples are final: the deblocking filter stays off.
  rbsp.put_ue(1);  // disable_deblocking_filter_idc
}

}  // namespace

access_unit h264_key(const picture_format& format, const yuv_planes& planes, std::uint32_t picture_index) {
  access_unit unit;
  unit.key = true;
  const int columns = macroblock_columns(format);
  const int rows = macroblock_rows(format);
  const auto macroblocks = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  unit.bytes.reserve(macroblocks * 386 + 64);
  append_delimiter(unit.bytes, 0);
  append_sequence_parameter_set(unit.bytes, format);
  append_picture_parameter_set(unit.bytes);

  bit_writer rbsp;
  rbsp.reserve(macroblocks * 386 + 16);
  // Consecutive IDR pictures need distinct ids; neighbours in the stream
  // always differ in their index.
  put_slice_header(rbsp, true, 0, picture_index & 0xFFFF);
  const auto luma_width = static_cast<std::size_t>(planes.width);
  const std::size_t chroma_width = luma_width / 2;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      rbsp.put_ue(mb_type_i_pcm);
      rbsp.align_with_zeros();  // pcm_alignment_zero_bit
      const auto x = static_cast<std::size_t>(column) * 16;
      const auto y = static_cast<std::size_t>(row) * 16;
      for (std::size_t line = 0; line < 16; ++line) {
        const std::uint8_t* samples = planes.y.data() + (y + line) * luma_width + x;
        for (std::size_t i = 0; i < 16; ++i) rbsp.put_byte(samples[i]);
      }
      for (const std::vector<std::uint8_t>* plane : {&planes.cb, &planes.cr}) {
        for (std::size_t line = 0; line < 8; ++line) {
          const std::uint8_t* samples = plane->data() + (y / 2 + line) * chroma_width + x / 2;
          for (std::size_t i = 0; i < 8; ++i) rbsp.put_byte(samples[i]);
        }
      }
    }
  }
  rbsp.put_trailing_bits();
  append_nal(unit.bytes, 3, slice_idr, rbsp);
  return unit;
}

access_unit h264_repeat(const picture_format& format, std::uint32_t since_key) {
  access_unit unit;
  append_delimiter(unit.bytes, 1);
  bit_writer rbsp;
  put_slice_header(rbsp, false, since_key & 0xFFFF, 0);
  // mb_skip_run: all of them
  rbsp.put_ue(static_cast<std::uint32_t>(macroblock_columns(format) * macroblock_rows(format)));
  rbsp.put_trailing_bits();
  append_nal(unit.bytes, 2, slice_non_idr, rbsp);
  return unit;
}

}  // namespace selvane::sim::video
