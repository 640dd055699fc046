// SPDX-License-Identifier: MIT
// Recordings of the simulated engine in real players: Debian's ffprobe
// lists what the PMT lists, with the codecs and the duration recorded, and
// ffmpeg decodes every stream without a word. The players are programs of
// this system: posix only, skipped where they are not installed (failed
// where the run requires them).

#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "selvane/engine/engine.hpp"
#include "selvane/media/record.hpp"
#include "tests/sim/sim_engine.hpp"
#include "tests/support/peers.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_dir.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::TempDir;

using selvane::testing::have_program;
using selvane::testing::run_shell;
using selvane::testing::shell_quoted;

class SimRecordingInPlayers : public selvane::testing::SimDrivenTest {
 protected:
  void SetUp() override {
    SELVANE_NEEDS_PEER(have_program("ffprobe") && have_program("ffmpeg"), "ffprobe or ffmpeg (Debian package ffmpeg)");
    SimDrivenTest::SetUp();
  }

  // Records `milliseconds` of the channel into `dir`: the file.
  std::filesystem::path record(const std::u16string& caption, const TempDir& dir, std::uint32_t milliseconds) {
    const auto ch = channel(caption);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a path; the explicit test after it does the leaving.
    EXPECT_TRUE(ch);
    if (!ch || !Engine::SetChannel(ch, nullptr)) return {};
    CRecord::SetCurrentDirectory(dir.path().u16string());
    EXPECT_TRUE(CRecord::Start(std::nullopt));
    advance_clock(milliseconds);
    // The name is read while the recording runs, but the path is handed out only after Stop, when
    // the file is finished.
    const auto status = CRecord::GetStatus();
    EXPECT_TRUE(CRecord::Stop());
    if (!status || !status->m_FileName) return {};
    return std::filesystem::path(*status->m_FileName);
  }
};

struct Stream {
  const char* codec_name;
  const char* codec_type;
  int pid;
};

TEST_F(SimRecordingInPlayers, FfprobeListsTheStreamsAndFfmpegDecodesThemWithoutAWord) {
  const struct {
    const char16_t* channel;
    std::vector<Stream> streams;
  } cases[] = {
      {u"Rhein TV HD",  // AVC, two MPEG audio streams, AC-3, subtitles, teletext
       {{"h264", "video", 0x101},
        {"mp2", "audio", 0x102},
        {"mp2", "audio", 0x103},
        {"ac3", "audio", 0x104},
        {"dvb_subtitle", "subtitle", 0x105},
        {"dvb_teletext", "subtitle", 0x120}}},
      {u"Rhein TV",  // MPEG-2 video
       {{"mpeg2video", "video", 0x101},
        {"mp2", "audio", 0x102},
        {"mp2", "audio", 0x103},
        {"dvb_subtitle", "subtitle", 0x105},
        {"dvb_teletext", "subtitle", 0x120}}},
      {u"Rhein Radio", {{"mp2", "audio", 0x182}}},
  };
  for (const auto& c : cases) {
    // Narrows each char16_t to a char, which is enough for these ASCII captions; the result only
    // labels failures.
    const std::string name(c.channel, c.channel + std::char_traits<char16_t>::length(c.channel));
    SCOPED_TRACE(name);
    TempDir dir;
    // Three seconds and the first frame: 76 frames of 40 ms.
    const std::filesystem::path file = record(c.channel, dir, 3000);
    ASSERT_FALSE(file.empty());

    const selvane::testing::ShellRun probe =
        run_shell("ffprobe -v error -show_streams -show_format -of json " + shell_quoted(file));
    ASSERT_EQ(probe.status, 0) << probe.output;
    // The false turns exceptions off: text around the JSON gives a discarded value, which the next
    // line reports with the whole output.
    const nlohmann::json json = nlohmann::json::parse(probe.output, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << "ffprobe said more than its JSON: " << probe.output;
    const nlohmann::json& streams = json["streams"];
    // This must be an ASSERT, since the loop indexes the array by the table's positions. The order
    // of the streams counts as well as their number.
    ASSERT_EQ(streams.size(), c.streams.size()) << probe.output;
    for (std::size_t i = 0; i < c.streams.size(); ++i) {
      SCOPED_TRACE(i);
      char id[16];
      // ffprobe prints the id as text in hexadecimal, so 0x101 is compared as the string "0x101".
      std::snprintf(id, sizeof id, "0x%x", c.streams[i].pid);
      EXPECT_EQ(streams[i].value("codec_name", ""), c.streams[i].codec_name);
      EXPECT_EQ(streams[i].value("codec_type", ""), c.streams[i].codec_type);
      EXPECT_EQ(streams[i].value("id", ""), id);
      if (std::string(c.streams[i].codec_type) == "audio") {
        // ffprobe writes these two as strings but width and height as numbers; the default passed
        // to value() has to be of the matching type.
        EXPECT_EQ(streams[i].value("sample_rate", ""), "48000");
        EXPECT_EQ(streams[i].value("bit_rate", ""), "192000");
      }
      if (std::string(c.streams[i].codec_type) == "video") {
        EXPECT_EQ(streams[i].value("width", 0), 720);
        EXPECT_EQ(streams[i].value("height", 0), 576);
        EXPECT_EQ(streams[i].value("r_frame_rate", ""), "25/1");
      }
    }
    const nlohmann::json& format = json["format"];
    EXPECT_EQ(format.value("format_name", ""), "mpegts");
    const double duration = std::stod(format.value("duration", "0"));
    // 76 * 0.040 is 3.04 s, and one frame either way is allowed. An absent duration reads as 0 and
    // fails here.
    EXPECT_LE(std::fabs(duration - 76 * 0.040), 0.040) << duration;

    // Every audio and video stream decoded; the subtitles and teletext
    // through ffprobe's decoders.
    const selvane::testing::ShellRun decoded =
        run_shell("ffmpeg -nostdin -v error -i " + shell_quoted(file) + " -f null -");
    EXPECT_EQ(decoded.status, 0);
    // With -v error only errors are printed, so silence is a stricter test than the exit status
    // alone.
    EXPECT_EQ(decoded.output, "");
    // Left to itself, ffmpeg picks one audio stream per output; -map 0:a makes it decode all of
    // them.
    const selvane::testing::ShellRun all_audio =
        run_shell("ffmpeg -nostdin -v error -i " + shell_quoted(file) + " -map 0:a -f null -");
    EXPECT_EQ(all_audio.status, 0);
    EXPECT_EQ(all_audio.output, "");
    // The order of the redirections matters: errors go to the captured output first, then the
    // frame list is discarded. Radio has no subtitles and must still succeed silently.
    const selvane::testing::ShellRun subtitles = run_shell(
        "ffprobe -v error -select_streams s -show_entries frame=pts -of csv " + shell_quoted(file), " 2>&1 >/dev/null");
    EXPECT_EQ(subtitles.status, 0);
    EXPECT_EQ(subtitles.output, "");
  }
}

}  // namespace
}  // namespace SelvaneEngine

#endif
