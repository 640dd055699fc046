// SPDX-License-Identifier: MIT
// The simulated engine's video streams in a real decoder: Debian's ffmpeg
// reads them without a message, ffprobe sees the format, and the pictures
// it decodes are the test cards that were coded. Posix only; skipped when
// ffmpeg is not installed (failed in ./dev test, which installs it).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/media/test_card.hpp"
#include "sim/media/video_coding.hpp"
#include "tests/support/peers.hpp"
#include "tests/support/temp_dir.hpp"

namespace selvane::sim::video {
namespace {

using selvane::testing::TempDir;

bool have_ffmpeg() {
  return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
}

int run(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ffprobe's key=value lines for the first video stream.
std::map<std::string, std::string> probe(const std::filesystem::path& file, const std::filesystem::path& out) {
  const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=codec_name,profile,width,height,nb_read_frames,r_frame_rate,display_aspect_ratio "
                              "-of default=noprint_wrappers=1 \"" + file.string() + "\" >\"" + out.string() + "\" 2>&1";
  std::map<std::string, std::string> fields;
  if (run(command) != 0) return fields;
  std::istringstream lines(read_file(out));
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

struct Error {
  double mean[3] = {0, 0, 0};  // per channel, R G B
  double worst = 0;            // the largest of all compared values
};

// Mean absolute differences between two pictures of one size, per pixel
// or, with `block` > 1, between the means of block x block squares.
Error compare(const std::uint8_t* decoded, const rgb_picture& expected, int block) {
  Error e;
  const int columns = expected.width / block;
  const int rows = expected.height / block;
  for (int by = 0; by < rows; ++by) {
    for (int bx = 0; bx < columns; ++bx) {
      for (int c = 0; c < 3; ++c) {
        long sum_decoded = 0;
        long sum_expected = 0;
        for (int y = by * block; y < (by + 1) * block; ++y) {
          for (int x = bx * block; x < (bx + 1) * block; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(expected.width) +
                                    static_cast<std::size_t>(x)) * 3 + static_cast<std::size_t>(c);
            sum_decoded += decoded[at];
            sum_expected += expected.rgb[at];
          }
        }
        const double difference = std::abs(static_cast<double>(sum_decoded - sum_expected)) / (block * block);
        e.mean[c] += difference;
        e.worst = std::max(e.worst, difference);
      }
    }
  }
  for (double& m : e.mean) m /= static_cast<double>(columns) * rows;
  return e;
}

struct Case {
  picture_format format;
  const char* file;
  const char* codec_name;
  const char* profile;
  const char* frame_rate;
  const char* display_aspect;
  int block;              // 1: compare pixels; 8: compare the means of 8x8 blocks
  double mean_limit;      // per channel
  double worst_limit;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.file; }

class VideoDecode : public ::testing::TestWithParam<Case> {};

TEST_P(VideoDecode, FfmpegDecodesTheTestCardsThatWereCoded) {
  SELVANE_NEEDS_PEER(have_ffmpeg(), "ffmpeg or ffprobe (Debian package ffmpeg)");
  const Case& c = GetParam();
  const int width = c.format.width;
  const int height = c.format.height;
  // A key, two repeats, a key with another name and time, two repeats.
  const rgb_picture first = test_card(width, height, u"Rhein TV", "23:59:58");
  const rgb_picture second = test_card(width, height, u"S\u00FCdwest \u00C9cran", "23:59:59");
  const rgb_picture* coded[] = {&first, nullptr, nullptr, &second, nullptr, nullptr};
  const rgb_picture* shown[] = {&first, &first, &first, &second, &second, &second};

  TempDir dir;
  const std::filesystem::path stream = dir.path() / c.file;
  {
    encoder coder(c.format);
    std::ofstream out(stream, std::ios::binary);
    for (const rgb_picture* p : coded) {
      const access_unit unit = coder.encode(p);
      out.write(reinterpret_cast<const char*>(unit.bytes.data()), static_cast<std::streamsize>(unit.bytes.size()));
    }
  }

  const std::filesystem::path messages = dir.path() / "messages.txt";
  EXPECT_EQ(run("ffmpeg -nostdin -v error -i \"" + stream.string() + "\" -f null - >\"" + messages.string() + "\" 2>&1"), 0);
  EXPECT_EQ(read_file(messages), "");

  auto fields = probe(stream, dir.path() / "probe.txt");
  EXPECT_EQ(fields["codec_name"], c.codec_name);
  EXPECT_EQ(fields["profile"], c.profile);
  EXPECT_EQ(fields["width"], std::to_string(width));
  EXPECT_EQ(fields["height"], std::to_string(height));
  EXPECT_EQ(fields["nb_read_frames"], "6");
  EXPECT_EQ(fields["r_frame_rate"], c.frame_rate);
  EXPECT_EQ(fields["display_aspect_ratio"], c.display_aspect);

  const std::filesystem::path rgb = dir.path() / "decoded.rgb";
  ASSERT_EQ(run("ffmpeg -nostdin -v error -i \"" + stream.string() + "\" -f rawvideo -pix_fmt rgb24 \"" +
                rgb.string() + "\" >\"" + messages.string() + "\" 2>&1"),
            0)
      << read_file(messages);
  const std::string decoded = read_file(rgb);
  const std::size_t frame = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  ASSERT_EQ(decoded.size(), std::size(shown) * frame);
  for (std::size_t n = 0; n < std::size(shown); ++n) {
    SCOPED_TRACE("picture " + std::to_string(n));
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(decoded.data()) + n * frame;
    const Error e = compare(pixels, *shown[n], c.block);
    for (int channel = 0; channel < 3; ++channel) EXPECT_LE(e.mean[channel], c.mean_limit) << "channel " << channel;
    EXPECT_LE(e.worst, c.worst_limit);
    // The other card is far off: what was compared is the picture itself.
    const Error other = compare(pixels, n < 3 ? second : first, c.block);
    EXPECT_GT(other.worst, 100.0);
  }
}

// I_PCM gives back the samples: what differs is 4:2:0 and the colour
// conversions both ways (measured: at most 0.7 a channel on average, 3 at
// worst). DC-only MPEG-2 keeps the mean of each 8x8 block of luma and 16x16
// of colour, so block means are compared. Where the bars' edges fall inside
// macroblocks (every 90 pixels at 720), their colours mix: measured 6.0 on
// average in blue and 112 in the worst block. At 1920 the edges fall on
// macroblock edges and the blocks come back within 0.7 and 3. The HD sizes
// are 1080 high, coded as 1088 and cut.
INSTANTIATE_TEST_SUITE_P(
    Formats, VideoDecode,
    ::testing::Values(Case{{codec_kind::h264, 720, 576, 25}, "sd.h264", "h264", "Constrained Baseline", "25/1", "4:3",
                           1, 1.5, 6.0},
                      Case{{codec_kind::h264, 1920, 1080, 50}, "hd.h264", "h264", "Constrained Baseline", "50/1",
                           "16:9", 1, 1.5, 6.0},
                      Case{{codec_kind::mpeg2, 720, 576, 25}, "sd.m2v", "mpeg2video", "Main", "25/1", "4:3", 8, 8.0,
                           128.0},
                      Case{{codec_kind::mpeg2, 1920, 1080, 30}, "hd.m2v", "mpeg2video", "Main", "30/1", "16:9", 8, 1.5,
                           6.0}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = info.param.file;
      for (char& ch : name) {
        if (ch == '.') ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace selvane::sim::video
