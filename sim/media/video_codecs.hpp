// SPDX-License-Identifier: MIT
#pragma once

// The two coders behind video::encoder, and what they share: the picture as
// 4:2:0 YCbCr samples (ITU-R BT.601, limited range), which both code.

#include <cstdint>
#include <vector>

#include "sim/media/video_coding.hpp"

namespace selvane::sim::video {

// The coded area: the picture in whole macroblocks. What lies beyond the
// format's own size repeats the picture's last column and row, and a decoder
// shows it not.
[[nodiscard]] inline int coded_width(const picture_format& format) { return (format.width + 15) / 16 * 16; }
[[nodiscard]] inline int coded_height(const picture_format& format) { return (format.height + 15) / 16 * 16; }
[[nodiscard]] inline int macroblock_columns(const picture_format& format) { return coded_width(format) / 16; }
[[nodiscard]] inline int macroblock_rows(const picture_format& format) { return coded_height(format) / 16; }

struct yuv_planes {
  int width = 0;   // of the luma plane, the coded width; the chroma planes are half as wide and high
  int height = 0;
  std::vector<std::uint8_t> y;
  std::vector<std::uint8_t> cb;
  std::vector<std::uint8_t> cr;
};

// The picture over the format's coded area, sampled at the nearest pixel
// when its own size differs from the format's; no picture, or one whose
// pixels do not fill its size, is black.
[[nodiscard]] yuv_planes to_ycbcr420(const rgb_picture* picture, const picture_format& format);

// Standard-definition television rasters are shown at 4:3; other sizes have
// square pixels.
[[nodiscard]] inline bool four_by_three(const picture_format& format) {
  return format.width <= 720 && (format.height == 576 || format.height == 480 || format.height == 288);
}

// `picture_index` counts the pictures of the stream before this one;
// `since_key` the pictures since the last key picture, this one included
// (1 for the first repeat). The format is one encoder has normalised.
[[nodiscard]] access_unit h264_key(const picture_format& format, const yuv_planes& planes, std::uint32_t picture_index);
[[nodiscard]] access_unit h264_repeat(const picture_format& format, std::uint32_t since_key);
[[nodiscard]] access_unit mpeg2_key(const picture_format& format, const yuv_planes& planes,
                                    std::uint32_t picture_index);
[[nodiscard]] access_unit mpeg2_repeat(const picture_format& format, std::uint32_t since_key);

}  // namespace selvane::sim::video
