// `selvane demo --trace`, `selvane trace dump|stats|replay`, run as processes:
// the tour's trace reads as a story, replays with no difference, and a cut
// trace is read as far as it goes with a clear error.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/environment.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

class TraceTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    trace_ = new std::string(name_in(*dir_, "tour.trace"));
    const auto run = run_tool({"demo", "--dir", name_in(*dir_, "tour"), "--trace", *trace_});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
  }
  static void TearDownTestSuite() {
    delete trace_;
    delete dir_;
  }
  static TempDir* dir_;
  static std::string* trace_;
};

TempDir* TraceTool::dir_ = nullptr;
std::string* TraceTool::trace_ = nullptr;

TEST_F(TraceTool, TheToursDumpNamesFunctionsArgumentsChannelsAndEvents) {
  const auto run = run_tool({"trace", "dump", *trace_});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* line : {"Engine_SetStartParams(params=record, 27 bytes)",
                           "Engine_SetChannel(channel=channel \"Rhein TV HD\" [",
                           "<- 1153 CMD_AFTER_CHANNEL_CHANGE: OnAfterChannelChange(\"Rhein TV HD\" [",
                           "transponder=transponder \"11362 H\" frequency 11362000 symbol rate 22000 horizontal DVB-S2",
                           "<- EPG event: \"Morning news\" for 1800 s",
                           "CI::OnUpdateMenu(menu \"Selvane CAM\", \"Smart card information\"",
                           "Engine_GetPluginsMenu() -> menu of 6 entries: \"Programme guide\" 1001"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;

  const auto json = run_tool({"trace", "dump", "--json", *trace_});
  ASSERT_EQ(json.status, 0) << json.err;
  std::istringstream lines(json.out);
  std::string first;
  std::getline(lines, first);
  EXPECT_EQ(nlohmann::json::parse(first).at("session").get<std::string>().rfind("demo --dir ", 0), 0u);
  std::size_t calls = 0;
  for (std::string line; std::getline(lines, line);) {
    const auto frame = nlohmann::json::parse(line);
    if (frame.at("kind") == "call" && frame.at("name") == "Device_CI_OpenMenu") {
      EXPECT_EQ(frame.at("arguments").at("slot"), "0");
      EXPECT_EQ(frame.at("answer"), "1");
      ++calls;
    }
  }
  EXPECT_EQ(calls, 1u);
}

TEST_F(TraceTool, StatsCountCallsAndNotificationsByName) {
  const auto run = run_tool({"trace", "stats", *trace_});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("calls: "), std::string::npos);
  EXPECT_NE(run.out.find("Scanner_ScanTrasponder                           8"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("CMD_CI_MENU                                      3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("slowest calls:"), std::string::npos);
}

TEST_F(TraceTool, TheToursTraceReplaysWithNoDifference) {
  const auto run = run_tool({"trace", "replay", *trace_});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("no difference"), std::string::npos) << run.out;
}

// A trace names the folder its tour ran in and may come from anywhere: a
// replay runs the tour again only where its command line says, or in a
// scratch folder of its own that it removes; the folder the trace names is
// neither made nor touched.
TEST(TraceToolReplay, ATourIsRunAgainInAScratchFolderNeverInTheOneTheTraceNames) {
  TempDir dir;
  const std::string trace = name_in(dir, "tour.trace");
  ASSERT_EQ(run_tool({"demo", "--dir", name_in(dir, "tour"), "--trace", trace}).status, 0);
  const std::filesystem::path folder = dir.path() / "tour";
  EXPECT_TRUE(std::filesystem::exists(folder / ".selvane-tour"));
  const TempDir scratch_base;
  const auto replay_with_temporary_folder = [&](const std::vector<std::string>& args) {
#if defined(_WIN32)
    const ScopedVariable temporary("TMP", dir_name(scratch_base));
#else
    const ScopedVariable temporary("TMPDIR", dir_name(scratch_base));
#endif
    return run_tool(args);
  };

  std::filesystem::remove_all(folder);
  const auto gone = replay_with_temporary_folder({"trace", "replay", trace});
  EXPECT_EQ(gone.status, 0) << gone.out << gone.err;
  EXPECT_NE(gone.out.find("replayed the tour"), std::string::npos) << gone.out;
  EXPECT_NE(gone.out.find("no difference"), std::string::npos) << gone.out;
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(scratch_base.files(), std::vector<std::string>{}) << "the scratch folder is removed";

  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Channels.dat", std::ios::binary) << "somebody's";
  const auto players = replay_with_temporary_folder({"trace", "replay", trace});
  EXPECT_EQ(players.status, 0) << players.out << players.err;
  EXPECT_NE(players.out.find("no difference"), std::string::npos) << players.out;
  EXPECT_EQ(dir.read("tour/Channels.dat"), "somebody's");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// --dir names the folder the tour runs in again, under the rules of
// selvane demo --dir: a new folder is made, a player's is refused.
TEST(TraceToolReplay, ATourIsRunAgainInTheFolderItsCommandLineNames) {
  TempDir dir;
  const std::string trace = name_in(dir, "tour.trace");
  ASSERT_EQ(run_tool({"demo", "--dir", name_in(dir, "tour"), "--trace", trace}).status, 0);
  std::filesystem::remove_all(dir.path() / "tour");

  const auto run = run_tool({"trace", "replay", trace, "--dir", name_in(dir, "again")});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("no difference"), std::string::npos) << run.out;
  EXPECT_TRUE(dir.exists("again/.selvane-tour"));
  EXPECT_TRUE(dir.exists("again/Channels.dat"));
  EXPECT_FALSE(dir.exists("tour"));

  std::filesystem::create_directories(dir.path() / "player");
  dir.write("player/Channels.dat", "the player's list");
  const auto refused = run_tool({"trace", "replay", trace, "--dir", name_in(dir, "player")});
  EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
  EXPECT_NE(refused.err.find("Channels.dat"), std::string::npos) << refused.err;
  EXPECT_EQ(dir.read("player/Channels.dat"), "the player's list");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "player"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(TraceTool, ACutTraceIsReadAsFarAsItGoesWithAClearError) {
  std::ifstream in(std::filesystem::path(std::u8string(trace_->begin(), trace_->end())), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = name_in(*dir_, "cut.trace");
  std::ofstream(std::filesystem::path(std::u8string(cut.begin(), cut.end())), std::ios::binary)
      << bytes.substr(0, bytes.size() / 2);
  const auto run = run_tool({"trace", "dump", cut});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("(cut); the "), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("Engine_SetStartParams"), std::string::npos) << "the frames before the cut are printed";
  EXPECT_NE(run.out.find("stopped: frame "), std::string::npos);

  const auto nothing = run_tool({"trace", "dump", name_in(*dir_, "no such.trace")});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.err.find("cannot open"), std::string::npos) << nothing.err;
}

TEST(TraceEnvironment, SelvaneTraceRecordsAProgramFromItsFirstBindingToItsEnd) {
  TempDir dir;
  const std::string path = name_in(dir, "info.trace");
  {
    ScopedVariable trace("SELVANE_TRACE", path);
    const auto run = run_tool({"engine-info"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const auto dump = run_tool({"trace", "dump", path});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("session SELVANE_TRACE"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("Engine_About(about=engine version 250, device \"Selvane Sim DVB-S2 Tuner\", "
                          "extension \"Selvane simulated engine\" interface 118)"),
            std::string::npos)
      << dump.out;
}

}  // namespace
}  // namespace selvane::testing
