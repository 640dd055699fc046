// SPDX-License-Identifier: MIT
// Screenshots of the simulated engine's video window: the test card of the
// tuned channel at the engine clock's time, as a bitmap file.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "selvane/engine/engine.hpp"
#include "selvane/media/video_window.hpp"
#include "sim/media/font.hpp"
#include "sim/media/test_card.hpp"
#include "sim/media/video_coding.hpp"
#include "tests/sim/sim_engine.hpp"
#include "tests/support/temp_dir.hpp"

namespace SelvaneEngine {
namespace {

using selvane::sim::video::rgb_picture;
using selvane::sim::video::text_placement;
using selvane::testing::TempDir;
namespace font = selvane::sim::font;
namespace video = selvane::sim::video;

// Checks screenshots by decoding the saved bitmap to RGB, reading the clock digits out of its
// pixels and drawing the expected card with that same time, so the comparison does not depend on
// the moment of the shot. le32 reads the header fields for pixels_of, whose picture goes to
// read_text; the text found goes to test_card and, through seconds_of, to the check of the elapsed
// time. le32 has no bounds check of its own, so the caller must know that four bytes follow `at`.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

// The pixels of a 24-bit bottom-up bitmap file, top row first, as RGB.
rgb_picture pixels_of(const std::string& bmp) {
  rgb_picture p;
  // The size test comes first because the header reads below rely on those 54 bytes. The four
  // bytes at 28 span the bit depth and the low half of the compression field, so a match with 24
  // also demands that this half be zero.
  if (bmp.size() < 54 || bmp.compare(0, 2, "BM") != 0 || le32(bmp, 28) != 24) return p;
  p.width = static_cast<int>(le32(bmp, 18));
  p.height = static_cast<int>(le32(bmp, 22));
  // File rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and occupy 16, while
  // 720 pixels take 2160 and need no padding.
  const std::size_t row = (static_cast<std::size_t>(p.width) * 3 + 3) / 4 * 4;
  const std::size_t start = le32(bmp, 10);
  // Truncated pixel data gives a fresh picture, not p, which already carries the width and height
  // from the header.
  if (bmp.size() < start + row * static_cast<std::size_t>(p.height)) return {};
  for (int y = p.height - 1; y >= 0; --y) {
    const char* line = bmp.data() + start + row * static_cast<std::size_t>(y);
    for (int x = 0; x < p.width; ++x) {
      // The file stores blue, green, red; counting c down from 2 appends them as red, green, blue.
      for (int c = 2; c >= 0; --c) p.rgb.push_back(static_cast<std::uint8_t>(line[x * 3 + c]));
    }
  }
  return p;
}

// The characters at `at`, each read as the first of `alphabet` whose glyph
// the picture shows there; '#' where none fits.
std::string read_text(const rgb_picture& p, const text_placement& at, std::size_t length, const std::string& alphabet) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    char found = '#';
    for (const char candidate : alphabet) {
      const font::glyph g = font::glyph_of(static_cast<char32_t>(candidate));
      bool fits = true;
      for (int row = 0; row < font::glyph_height && fits; ++row) {
        for (int column = 0; column < font::glyph_width && fits; ++column) {
          // Samples the middle of each scaled dot: at scale 4, column 3 of the first character is
          // read at at.x + 14.
          const int x = at.x + (static_cast<int>(i) * font::advance + column) * at.scale + at.scale / 2;
          const int y = at.y + row * at.scale + at.scale / 2;
          const std::size_t pixel = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                                     static_cast<std::size_t>(x)) * 3;
          // The first dot that disagrees with the glyph clears `fits`, which ends both loops. Only
          // the red byte is looked at, and 0xFF counts as lit.
          fits = (p.rgb[pixel] == 0xFF) == g.lit(column, row);
        }
      }
      if (fits) {
        found = candidate;
        break;
      }
    }
    text += found;
  }
  return text;
}

// Takes the fields from fixed positions, so both digits must be present: "01:02:03" gives 3600 +
// 120 + 3 = 3723.
int seconds_of(const std::string& hh_mm_ss) {
  return std::stoi(hh_mm_ss.substr(0, 2)) * 3600 + std::stoi(hh_mm_ss.substr(3, 2)) * 60 + std::stoi(hh_mm_ss.substr(6, 2));
}

class SimScreenshot : public selvane::testing::SimDrivenTest {};

TEST_F(SimScreenshot, AScreenshotIsTheTestCardOfTheChannelAtTheClocksTime) {
  CVideoWindow video;
  const selvane::HostWindow host{window_.handle()};
  ASSERT_TRUE(video.Create({0, 0, 720, 576}, &host));
  const auto rhein = channel(u"Rhein TV");
  ASSERT_TRUE(rhein);
  ASSERT_TRUE(Engine::SetChannel(rhein, nullptr));

  TempDir dir;
  const auto shoot = [&](const std::string& name) {
    EXPECT_TRUE(CVideoWindow::CreateScreenShot(dir.file(name)));
    return pixels_of(dir.read(name));
  };
  const rgb_picture first = shoot("first.bmp");
  ASSERT_EQ(first.width, 720);
  ASSERT_EQ(first.height, 576);
  // The first 8 matches the length of "Rhein TV" and the second that of the time; the later shot
  // passes 12 for "Nordlicht HD".
  const video::test_card_layout layout = video::lay_out_test_card(720, 576, 8, 8);
  const std::string time = read_text(first, layout.time, 8, "0123456789:");
  ASSERT_EQ(time.size(), 8u);
  ASSERT_EQ(time.find('#'), std::string::npos) << time;
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  // Pixel for pixel the card of that name and that time.
  EXPECT_TRUE(first.rgb == video::test_card(720, 576, u"Rhein TV", time).rgb);

  // The clock moves the time on; the name follows the channel.
  advance_clock(61'000);
  const auto nordlicht = channel(u"Nordlicht HD");
  ASSERT_TRUE(nordlicht);
  ASSERT_TRUE(Engine::SetChannel(nordlicht, nullptr));
  const rgb_picture later = shoot("later.bmp");
  const video::test_card_layout later_layout = video::lay_out_test_card(720, 576, 12, 8);
  const std::string later_time = read_text(later, later_layout.time, 8, "0123456789:");
  // The modulo carries the sum over midnight: 23:59:30 is 86370, and 61 seconds later the card has
  // to show 31, which is 00:00:31.
  EXPECT_EQ(seconds_of(later_time), (seconds_of(time) + 61) % 86'400) << time << " then " << later_time;
  EXPECT_TRUE(later.rgb == video::test_card(720, 576, u"Nordlicht HD", later_time).rgb);
}

}  // namespace
}  // namespace SelvaneEngine
