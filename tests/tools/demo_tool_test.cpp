// SPDX-License-Identifier: MIT
// `selvane demo --json`, run as a process against the simulated engine: the
// whole tour with its notifications and summary, and with --plans the real
// plan it was given.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/peers.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

// Each test runs the tool in a temporary directory, requires exit status 0 and parses its output
// as one JSON object per line. The records keep their output order, so a test can compare a
// sequence as well as look up the first record of a kind. The summary is then held against the
// more detailed records and the files on disk, and the recording also against ffprobe's
// independent reading. A line that is not JSON makes the parser throw, which fails the test.
std::vector<nlohmann::json> records_of(const std::string& out) {
  std::vector<nlohmann::json> records;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) records.push_back(nlohmann::json::parse(line));
  return records;
}

// Returns the first match, or null when there is none. The pointer leads into `records`, so that
// vector must outlive it and stay unchanged. A record without a kind counts as an empty one and is
// passed over.
const nlohmann::json* find_kind(const std::vector<nlohmann::json>& records, const std::string& kind) {
  for (const auto& r : records)
    if (r.value("kind", "") == kind) return &r;
  return nullptr;
}

TEST(DemoTool, TheTourEndsWellAndItsSummaryCountsThePlugIns) {
  TempDir dir;
  const auto run = run_tool({"demo", "--json", "--dir", dir_name(dir)});
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  const auto records = records_of(run.out);
  std::map<std::string, int> kinds;
  std::vector<int> codes;
  for (const auto& r : records) {
    ++kinds[r.at("kind").get<std::string>()];
    if (r.at("kind") == "notification") codes.push_back(r.at("code").get<int>());
  }
  EXPECT_EQ(kinds["failure"], 0);
  EXPECT_EQ(kinds["epg_line"], 2);
  EXPECT_EQ(kinds["osd"], 1);
  EXPECT_EQ(kinds["menu_item"], 17);
  // Tuning, the pages of teletext, the OSD switched off, the guide chosen
  // in the plug-in menu, the recording's start and end.
  EXPECT_EQ(codes, (std::vector<int>{1162, 1173, 1154, 1153, 1152, 1177, 1177, 1177, 1177, 1171, 1152, 1159, 1159}));

  const auto* summary = find_kind(records, "summary");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ((*summary)["ok"], true);
  EXPECT_EQ((*summary)["epg_lines"], 2);
  EXPECT_EQ((*summary)["osd_drawn"], true);
  EXPECT_EQ((*summary)["osd_hidden"], 1);
  EXPECT_EQ((*summary)["menu_items"], 17);
  EXPECT_EQ((*summary)["menu_checked"], 5);
  EXPECT_EQ((*summary)["recording_valid"], true);
  EXPECT_GT((*summary)["recording_packets"].get<std::int64_t>(), 0);
  const auto file = dir.path() / std::filesystem::u8path((*summary)["recording"].get<std::string>());
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  // The guide of every channel found, as XMLTV beside the channel files.
  EXPECT_EQ((*summary)["epg_export_channels"], (*summary)["channels"]);
  EXPECT_GT((*summary)["epg_export_programmes"].get<std::int64_t>(), (*summary)["epg_events"].get<std::int64_t>());
  const auto* guide = find_kind(records, "xmltv");
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ((*guide)["programmes"], (*summary)["epg_export_programmes"]);
  EXPECT_TRUE(dir.exists("guide.xml"));

  // The recording as ffprobe reports it, read by the tool from the file:
  // the tuned service's programme with its tables and every stream.
  const auto* recording = find_kind(records, "recording_file");
  ASSERT_NE(recording, nullptr);
  EXPECT_EQ((*recording)["problems"], nlohmann::json::array());
  EXPECT_EQ((*recording)["sdt"], true);
  EXPECT_EQ((*recording)["service_name"], (*summary)["tuned"]);
  EXPECT_EQ((*recording)["service_provider"], "Selvane Media");
  const nlohmann::json& streams = (*recording)["streams"];
  ASSERT_EQ((*recording)["nb_streams"], streams.size());
  ASSERT_GE(streams.size(), 2u);
  EXPECT_EQ(streams[0]["codec_type"], "video");
  EXPECT_EQ(streams[1]["codec_name"], "mp2");
  EXPECT_EQ((*summary)["recording_streams"], streams.size());
  // Three seconds of an engine clock that runs with the wall clock: a slow
  // or busy machine (sanitizers) records a little more before the stop.
  // How long the file plays is compared with ffprobe's reading below.
  EXPECT_GE((*recording)["duration"].get<double>(), 2.96);
  EXPECT_LT((*recording)["duration"].get<double>(), 6.0);

#if !defined(_WIN32)
  SELVANE_NEEDS_PEER(have_program("ffprobe"), "ffprobe (Debian package ffmpeg)");
  const ShellRun probe = run_shell("ffprobe -v error -show_programs -show_format -of json " + shell_quoted(file));
  ASSERT_EQ(probe.status, 0) << probe.output;
  const nlohmann::json ffprobe = nlohmann::json::parse(probe.output);
  ASSERT_EQ(ffprobe["programs"].size(), 1u);
  const nlohmann::json& program = ffprobe["programs"][0];
  EXPECT_EQ(program["program_num"], (*recording)["program_num"]);
  EXPECT_EQ(program["pmt_pid"], (*recording)["pmt_pid"]);
  EXPECT_EQ(program["pcr_pid"], (*recording)["pcr_pid"]);
  EXPECT_EQ(program["tags"]["service_name"], (*recording)["service_name"]);
  EXPECT_EQ(program["tags"]["service_provider"], (*recording)["service_provider"]);
  ASSERT_EQ(program["streams"].size(), streams.size());
  for (std::size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(program["streams"][i]["codec_name"], streams[i]["codec_name"]);
    EXPECT_EQ(program["streams"][i]["codec_type"], streams[i]["codec_type"]);
    EXPECT_EQ(program["streams"][i]["id"], streams[i]["id"]);
  }
  EXPECT_NEAR(std::stod(ffprobe["format"]["duration"].get<std::string>()), (*recording)["duration"].get<double>(),
              0.040);
#endif
}

// A folder that holds a player's files and no mark of the tour is not the
// tour's to write in: refused, and every byte in it stays.
TEST(DemoTool, APlayersFolderIsRefusedAndLeftAsItWas) {
  const struct {
    const char* file;
    const char* bytes;
  } cases[] = {
      {"Channels.dat", "the player's channels"},
      {"Channels.ini", "[Trees]\nname1=Sport\n"},
      {"Favourites.tree", "the player's favourites"},
      {"guide.xml", "<tv>the player's guide</tv>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const TempDir dir;
    dir.write(c.file, c.bytes);
    const auto run = run_tool({"demo", "--dir", dir_name(dir)});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("selvane demo: " + dir_name(dir) + " holds " + c.file), std::string::npos) << run.err;
    EXPECT_EQ(dir.files(), std::vector<std::string>{c.file});
    EXPECT_TRUE(dir.read(c.file) == c.bytes) << "the file was changed";
  }
}

TEST(DemoTool, ScansTheRealPlanItIsGiven) {
  const TempDir plans;
  // Kept apart from the plans, so that the second run can name this directory as one without any.
  const TempDir tour;
  std::filesystem::create_directories(plans.path() / "dvb-s");
  // The position expected below, 19.2E, stands only in the file's name; the two sections make the
  // two transponders.
  plans.write("dvb-s/Invented-19.2E",
              "[SES]\n\tDELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = 10714000\n\tPOLARIZATION = H\n"
              "\tSYMBOL_RATE = 22000000\n\tMODULATION = PSK/8\n"
              "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 12603000\n\tPOLARIZATION = V\n"
              "\tSYMBOL_RATE = 27500000\n");
  const auto run = run_tool({"demo", "--json", "--dir", dir_name(tour), "--plans", dir_name(plans)});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto records = records_of(run.out);

  const auto* plan = find_kind(records, "plan");
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ((*plan)["position"], "19.2E");
  EXPECT_EQ((*plan)["transponders"], 2);
  EXPECT_EQ((*plan)["files"], nlohmann::json::array({"Invented-19.2E"}));
  const auto* walked = find_kind(records, "scan_plan");
  ASSERT_NE(walked, nullptr);
  EXPECT_EQ((*walked)["real"], true);
  EXPECT_EQ((*walked)["transponders"], 2);
  const auto* summary = find_kind(records, "summary");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ((*summary)["transponders"], 2);
  EXPECT_EQ((*summary)["real_plan"], true);
  EXPECT_EQ((*summary)["ok"], true);

  // Without plan files there the built-in plan is walked, and said so.
  const auto built_in = run_tool({"demo", "--json", "--dir", dir_name(tour), "--plans", dir_name(tour)});
  // Finding no plans is not an error: the status stays 0 and a record of its own tells of it.
  ASSERT_EQ(built_in.status, 0) << built_in.out << built_in.err;
  const auto again = records_of(built_in.out);
  EXPECT_NE(find_kind(again, "plan_missing"), nullptr);
  ASSERT_NE(find_kind(again, "scan_plan"), nullptr);
  EXPECT_EQ((*find_kind(again, "scan_plan"))["real"], false);
}

}  // namespace
}  // namespace selvane::testing
