// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#include "sim/media/video_codecs.hpp"
#include "sim/media/video_coding.hpp"

namespace selvane::sim::video {
namespace {

// 4:2:0 needs an even size.
int fit_dimension(int value, int largest) { return (std::clamp(value, 16, largest) + 1) / 2 * 2; }

// Runs as the encoder is constructed, so the coders and to_ycbcr420 get sizes that are even and at
// least 16, and the sampling there never divides by zero. An odd size grows by one: 721 becomes
// 722.
picture_format normalised(picture_format format) {
  format.width = fit_dimension(format.width, 1920);
  format.height = fit_dimension(format.height, 1152);
  format.frames_per_second = std::clamp(format.frames_per_second, 1, 60);
  if (format.codec == codec_kind::mpeg2) {
    // The frame rates of MPEG-2 video's frame_rate_code that are whole numbers.
    constexpr std::array<int, 5> rates = {24, 25, 30, 50, 60};
    int best = rates[0];
    for (const int rate : rates) {
      // The strict comparison keeps the earlier, lower rate on a tie: 40 is 10 away from both 30
      // and 50 and becomes 30.
      if (std::abs(rate - format.frames_per_second) < std::abs(best - format.frames_per_second)) best = rate;
    }
    format.frames_per_second = best;
  } else if (format.codec != codec_kind::h264) {
    // An enum can hold a value outside its enumerators; settling it here keeps format() in step
    // with the two-way choice in encode.
    format.codec = codec_kind::h264;
  }
  return format;
}

// BT.601, limited range (Y 16-235, Cb and Cr 16-240), in 16-bit fixed point:
// the coefficients are those of the standard over 255, times 65536.
std::uint8_t luma(int r, int g, int b) {
  // Adding 32768, half of 65536, rounds to nearest. White sums to 14385188, which shifts down to
  // 219 and gives 235.
  return static_cast<std::uint8_t>(16 + ((16829 * r + 33039 * g + 6416 * b + 32768) >> 16));
}
std::uint8_t blue_difference(int r, int g, int b) {
  // The coefficients add up to zero, so any grey gives exactly 128. The sum may be negative and
  // needs an arithmetic shift: full yellow comes to -112, hence 16.
  return static_cast<std::uint8_t>(128 + ((-9714 * r - 19070 * g + 28784 * b + 32768) >> 16));
}
std::uint8_t red_difference(int r, int g, int b) {
  return static_cast<std::uint8_t>(128 + ((28784 * r - 24103 * g - 4681 * b + 32768) >> 16));
}

}  // namespace

yuv_planes to_ycbcr420(const rgb_picture* picture, const picture_format& format) {
  const int width = coded_width(format);
  const int height = coded_height(format);
  yuv_planes planes;
  planes.width = width;
  planes.height = height;
  const auto luma_size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t chroma_size = luma_size / 4;
  // Dividing the byte count avoids a product of sizes that could overflow, and the width is tested
  // before it divides. A 2x2 picture needs 12 bytes: 11 give 11 / 3 / 2 = 1 row, too few. Surplus
  // bytes are ignored.
  const bool usable = picture != nullptr && picture->width > 0 && picture->height > 0 &&
                      picture->rgb.size() / 3 / static_cast<std::size_t>(picture->width) >=
                          static_cast<std::size_t>(picture->height);
  if (!usable) {
    planes.y.assign(luma_size, 16);
    planes.cb.assign(chroma_size, 128);
    planes.cr.assign(chroma_size, 128);
    return planes;
  }
  planes.y.resize(luma_size);
  planes.cb.resize(chroma_size);
  planes.cr.resize(chroma_size);
  // The clamp makes the padding repeat the last column and keeps the result below the picture's
  // width: for a 360-wide picture in a 720-wide format, x = 719 reads column 359. The product is
  // taken in 64 bits because a wide picture could overflow an int.
  const auto source_x = [&](int x) {
    return static_cast<std::size_t>(static_cast<long long>(std::min(x, format.width - 1)) * picture->width / format.width);
  };
  const auto source_y = [&](int y) {
    return static_cast<std::size_t>(static_cast<long long>(std::min(y, format.height - 1)) * picture->height /
                                    format.height);
  };
  const auto source_width = static_cast<std::size_t>(picture->width);
  // Coded sizes are multiples of 16, so the 2x2 blocks tile the planes exactly and y + 1 and x + 1
  // stay inside.
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      int r_sum = 0, g_sum = 0, b_sum = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const std::uint8_t* p = picture->rgb.data() + (source_y(y + dy) * source_width + source_x(x + dx)) * 3;
          planes.y[static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x + dx)] =
              luma(p[0], p[1], p[2]);
          r_sum += p[0];
          g_sum += p[1];
          b_sum += p[2];
        }
      }
      // Chroma of the mean colour of the four pixels it stands for.
      const int r = (r_sum + 2) / 4, g = (g_sum + 2) / 4, b = (b_sum + 2) / 4;
      const std::size_t at = static_cast<std::size_t>(y / 2) * static_cast<std::size_t>(width / 2) +
                             static_cast<std::size_t>(x / 2);
      planes.cb[at] = blue_difference(r, g, b);
      planes.cr[at] = red_difference(r, g, b);
    }
  }
  return planes;
}

encoder::encoder(picture_format format) : format_(normalised(format)) {}

access_unit encoder::encode(const rgb_picture* picture) {
  access_unit unit;
  // A repeat needs an earlier picture to refer to, so a null first picture takes the key path too,
  // where to_ycbcr420 turns it into black.
  if (picture != nullptr || pictures_ == 0) {
    const yuv_planes planes = to_ycbcr420(picture, format_);
    unit = format_.codec == codec_kind::mpeg2 ? mpeg2_key(format_, planes, pictures_)
                                              : h264_key(format_, planes, pictures_);
    since_key_ = 0;
  } else {
    // Counted before coding, so the first repeat after a key picture passes 1.
    ++since_key_;
    unit = format_.codec == codec_kind::mpeg2 ? mpeg2_repeat(format_, since_key_) : h264_repeat(format_, since_key_);
  }
  // Advances for repeats as well as key pictures, and only after coding: a picture, two nulls and
  // a picture code as key 0, repeat 1, repeat 2, key 3.
  ++pictures_;
  return unit;
}

}  // namespace selvane::sim::video
