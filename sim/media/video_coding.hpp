// SPDX-License-Identifier: MIT
#pragma once

// The pictures the simulated engine shows and records: a test card drawn by
// the engine itself and coded, with no codec library, into a video stream
// that real decoders accept (H.264 or MPEG-2 video, as the service says).
// Pictures are coded whole, in display order; no picture refers to a later one.

#include <cstdint>
#include <string_view>
#include <vector>

namespace selvane::sim::video {

// 8-bit RGB, rows top to bottom, three bytes a pixel.
struct rgb_picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// Colour bars with the channel's name and the clock's time written on them.
// Characters the engine's font lacks are drawn as '?'.
[[nodiscard]] rgb_picture test_card(int width, int height, std::u16string_view channel_name,
                                    std::string_view time_text);

enum class codec_kind { h264, mpeg2 };

struct picture_format {
  codec_kind codec = codec_kind::h264;
  int width = 720;   // even
  int height = 576;  // even
  int frames_per_second = 25;
};

// One coded picture: what one PES packet of the video PID carries.
struct access_unit {
  std::vector<std::uint8_t> bytes;
  bool key = false;  // decodable on its own (a stream may start here)
};

// Codes a stream picture by picture. The first picture, and every picture
// passed after that, is coded as a key picture; a null picture repeats the
// previous one at a few bytes' cost (a null first picture is black). A
// picture of another size than the format's is sampled to fit; one whose
// pixels do not fill its size is black. The format is brought within what
// the codec's profile takes: even sizes within 16x16 to 1920x1152, 1 to 60
// pictures a second, and for MPEG-2 video the nearest of 24, 25, 30, 50 and
// 60; format() tells what is coded.
class encoder {
 public:
  explicit encoder(picture_format format);
  [[nodiscard]] access_unit encode(const rgb_picture* picture);
  [[nodiscard]] const picture_format& format() const { return format_; }

 private:
  picture_format format_;
  std::uint32_t pictures_ = 0;
  std::uint32_t since_key_ = 0;  // pictures since the last key picture
};

}  // namespace selvane::sim::video
