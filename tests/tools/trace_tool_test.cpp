// SPDX-License-Identifier: MIT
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
#include "tests/support/peers.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/swollen_trace.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

// Records traces of the tool's demo tour and of engine-info, then reads them back with dump, stats
// and replay, checking exit statuses and fragments of the printed text. The tests of this fixture
// share one tour trace, recorded once before the first of them; they read it or write a copy under
// another name, so they may run in any order. Tests that remove folders, build damaged files or
// set environment variables work in a TempDir of their own. A change to the tour's steps or to the
// wording of the output shows up here as a fragment that is not found.
class TraceTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // gtest makes a new fixture object for each test, so what the tests share is held in static
    // pointers from here until TearDownTestSuite.
    dir_ = new TempDir;
    // Set before the run below, so both pointers can be deleted even when the assertion returns
    // early from this function.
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

// Null until SetUpTestSuite has run, so a test that uses them must be a TEST_F of this fixture and
// not a plain TEST.
TempDir* TraceTool::dir_ = nullptr;
std::string* TraceTool::trace_ = nullptr;

TEST_F(TraceTool, TheToursDumpNamesFunctionsArgumentsChannelsAndEvents) {
  const auto run = run_tool({"trace", "dump", *trace_});
  ASSERT_EQ(run.status, 0) << run.err;
  // Each entry may stand anywhere in the output: their order is not checked. Several stop at an
  // opening bracket, so what the dump prints inside it is left open.
  for (const char* line : {"Engine_SetStartParams(params=record, 27 bytes)",
                           "Engine_SetChannel(channel=channel \"Rhein TV HD\" [",
                           "<- 1153 CMD_AFTER_CHANNEL_CHANGE: OnAfterChannelChange(\"Rhein TV HD\" [",
                           "transponder=transponder \"11362 H\" frequency 11362000 symbol rate 22000 horizontal DVB-S2",
                           "<- EPG event: \"Morning news\" for 1800 s",
                           "CI::OnUpdateMenu(menu \"Selvane CAM\", \"Smart card information\"",
                           "Engine_GetPluginsMenu() -> menu of 6 entries: \"Programme guide\" 1001"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;

  // With --json the output is one object a line: first a header that holds the session, then one
  // object for each frame.
  const auto json = run_tool({"trace", "dump", "--json", *trace_});
  ASSERT_EQ(json.status, 0) << json.err;
  std::istringstream lines(json.out);
  std::string first;
  std::getline(lines, first);
  // rfind with position 0 can match at the start alone, so a result of 0 means that the session
  // begins with the command line; the folder after "--dir " is left open.
  EXPECT_EQ(nlohmann::json::parse(first).at("session").get<std::string>().rfind("demo --dir ", 0), 0u);
  std::size_t calls = 0;
  // The header was taken off by the getline above, so each line left must be a frame with a kind.
  // A line that is not JSON makes parse throw, which fails the test.
  for (std::string line; std::getline(lines, line);) {
    const auto frame = nlohmann::json::parse(line);
    if (frame.at("kind") == "call" && frame.at("name") == "Device_CI_OpenMenu") {
      // Numbers among the arguments and answers are JSON strings here; a plain 0 in the output
      // would not equal "0".
      EXPECT_EQ(frame.at("arguments").at("slot"), "0");
      EXPECT_EQ(frame.at("answer"), "1");
      ++calls;
    }
  }
  // Without this count the checks in the loop would pass on a dump that has no such call.
  EXPECT_EQ(calls, 1u);
}

TEST_F(TraceTool, StatsCountCallsAndNotificationsByName) {
  const auto run = run_tool({"trace", "stats", *trace_});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("calls: "), std::string::npos);
  // The blanks are part of the check: the count stands in a fixed column after the padded name,
  // here and for CMD_CI_MENU below. The name has to be spelled exactly as the tool prints it.
  EXPECT_NE(run.out.find("Scanner_ScanTrasponder                           8"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("CMD_CI_MENU                                      3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("slowest calls:"), std::string::npos);
}

TEST_F(TraceTool, TheToursTraceReplaysWithNoDifference) {
  // Without --dir, and while the folder of the recorded tour still exists; the TraceToolReplay
  // tests cover a folder that is gone or holds another's file.
  const auto run = run_tool({"trace", "replay", *trace_});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("no difference"), std::string::npos) << run.out;
}

// A trace names the folder its tour ran in and may come from anywhere: a
// replay runs the tour again only where its command line says, or in a
// scratch folder of its own that it removes; the folder the trace names is
// neither made nor touched.
TEST(TraceToolReplay, ATourIsRunAgainInAScratchFolderNeverInTheOneTheTraceNames) {
  // The tour is recorded anew and not taken from the fixture, because its folder is removed and
  // replaced below.
  TempDir dir;
  const std::string trace = name_in(dir, "tour.trace");
  ASSERT_EQ(run_tool({"demo", "--dir", name_in(dir, "tour"), "--trace", trace}).status, 0);
  const std::filesystem::path folder = dir.path() / "tour";
  // Shows that the tour did run in this folder, so its absence after the replay means something.
  EXPECT_TRUE(std::filesystem::exists(folder / ".selvane-tour"));
  const TempDir scratch_base;
  // The variable is set while the tool runs, so its scratch folder lands in scratch_base, where
  // one left behind would be seen.
  const auto replay_with_temporary_folder = [&](const std::vector<std::string>& args) {
#if defined(_WIN32)
    // Windows looks at TMP first for the temporary folder, posix programs at TMPDIR.
    const ScopedVariable temporary("TMP", dir_name(scratch_base));
#else
    const ScopedVariable temporary("TMPDIR", dir_name(scratch_base));
#endif
    return run_tool(args);
  };

  // First case: the named folder is gone, and the replay must succeed without making it again.
  std::filesystem::remove_all(folder);
  const auto gone = replay_with_temporary_folder({"trace", "replay", trace});
  EXPECT_EQ(gone.status, 0) << gone.out << gone.err;
  EXPECT_NE(gone.out.find("replayed the tour"), std::string::npos) << gone.out;
  EXPECT_NE(gone.out.find("no difference"), std::string::npos) << gone.out;
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(scratch_base.files(), std::vector<std::string>{}) << "the scratch folder is removed";

  // Second case: the named folder exists but holds a file the tour did not write. A replay that
  // ran there would change that file or add others beside it.
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Channels.dat", std::ios::binary) << "somebody's";
  const auto players = replay_with_temporary_folder({"trace", "replay", trace});
  EXPECT_EQ(players.status, 0) << players.out << players.err;
  EXPECT_NE(players.out.find("no difference"), std::string::npos) << players.out;
  EXPECT_EQ(dir.read("tour/Channels.dat"), "somebody's");
  // One entry means that nothing was added next to Channels.dat, no marker file either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// --dir names the folder the tour runs in again, under the rules of
// selvane demo --dir: a new folder is made, a player's is refused.
TEST(TraceToolReplay, ATourIsRunAgainInTheFolderItsCommandLineNames) {
  TempDir dir;
  const std::string trace = name_in(dir, "tour.trace");
  ASSERT_EQ(run_tool({"demo", "--dir", name_in(dir, "tour"), "--trace", trace}).status, 0);
  // Removed so that the check on "tour" further down can tell whether the replay made it again.
  std::filesystem::remove_all(dir.path() / "tour");

  const auto run = run_tool({"trace", "replay", trace, "--dir", name_in(dir, "again")});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("no difference"), std::string::npos) << run.out;
  EXPECT_TRUE(dir.exists("again/.selvane-tour"));
  EXPECT_TRUE(dir.exists("again/Channels.dat"));
  EXPECT_FALSE(dir.exists("tour"));

  // This folder has a channel list but no .selvane-tour marker, so the replay must refuse it with
  // status 1, name the file it found and leave the folder with that one entry.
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
  // The name is UTF-8. Passing it through u8string makes the path decode it as such; on win32 a
  // path made from the plain string would be read in the system's code page.
  std::ifstream in(std::filesystem::path(std::u8string(trace_->begin(), trace_->end())), std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A second name, so that the shared trace stays whole for the other tests.
  const std::string cut = name_in(*dir_, "cut.trace");
  // The stream is a temporary, closed at the end of the statement, so the half file is on disk
  // before the tool opens it.
  std::ofstream(std::filesystem::path(std::u8string(cut.begin(), cut.end())), std::ios::binary)
      << bytes.substr(0, bytes.size() / 2);
  const auto run = run_tool({"trace", "dump", cut});
  // The status is 1 although frames were printed, so a caller can tell a partial dump from a full
  // one.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("(cut); the "), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("Engine_SetStartParams"), std::string::npos) << "the frames before the cut are printed";
  EXPECT_NE(run.out.find("stopped: frame "), std::string::npos);

  const auto nothing = run_tool({"trace", "dump", name_in(*dir_, "no such.trace")});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.err.find("cannot open"), std::string::npos) << nothing.err;
}

TEST(TraceToolReading, AFileThatExpandsPastWhatItsSizeAllowsIsAClearErrorAndExitsOne) {
  TempDir dir;
  const std::string path = name_in(dir, "swollen.trace");
  {
    // The inner block closes the stream, and so flushes it, before the tool reads the file.
    std::ofstream out(dir.path() / "swollen.trace", std::ios::binary);
    out << swollen_trace(128 << 10);
  }
  for (const char* command : {"stats", "dump"}) {
    SCOPED_TRACE(command);
    const auto run = run_tool({"trace", command, path});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("swollen.trace: frame "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(too large)"), std::string::npos) << run.err;
  }
}

// A trace that cannot be moved to its name at the end (a folder took that
// name) is said on the standard error stream, and its part file stays.
TEST(TraceEnvironment, ATraceThatCannotBeFinishedIsSaidAndItsPartFileStays) {
  TempDir dir;
  const std::string path = name_in(dir, "taken.trace");
  // A file cannot be renamed onto a folder, so the last step of finishing the trace fails while
  // everything before it can succeed.
  std::filesystem::create_directories(dir.path() / "taken.trace" / "inside");
  // Declared outside the block, so the result can be checked after the variable's scope has ended.
  tool_run run;
  {
    ScopedVariable trace("SELVANE_TRACE", path);
    run = run_tool({"engine-info"});
  }
  // The exit status is left open here; what counts is the message, the part file and the folder
  // that keeps its content.
  EXPECT_NE(run.err.find("SELVANE_TRACE=" + path + ": the trace was not finished"), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "taken.trace.part"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "taken.trace" / "inside"));
}

#if !defined(_WIN32)
// A trace that ends is under its name once the folder holds that name on
// the disk: after the part file's move the folder is synced, as strace
// shows of the tool's own system calls.
TEST(TraceEnvironment, TheMoveOfAFinishedTraceIsSyncedIntoItsFolder) {
  SELVANE_NEEDS_PEER(have_program("strace"), "strace (Debian package strace)");
  // A container may forbid tracing: that is the machine's, not a missing peer.
  if (run_shell("strace -o /dev/null true").status != 0) GTEST_SKIP() << "strace cannot trace here";
  TempDir dir;
  const std::filesystem::path log = dir.path() / "calls.log";
  const std::string folder = dir_name(dir);
  const std::string path = name_in(dir, "info.trace");
  ShellRun run;
  {
    ScopedVariable trace("SELVANE_TRACE", path);
    // LeakSanitizer, in a sanitized build, does not run under strace.
    run = run_shell("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                    "strace -f -qq -e trace=rename,renameat,renameat2,openat,fsync,fdatasync -o " +
                    shell_quoted(log) + " " + shell_quoted(SELVANE_TOOL_PATH) + " engine-info");
  }
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream calls(log);
  // The two arguments as strace prints them for rename: the old name in quotes, a comma, the new
  // name in quotes.
  const std::string moved = "\"" + path + ".part\", \"" + path + "\"";
  // The log is read in order: the move, then an open of the folder, then an fsync of that
  // descriptor. A sync seen before the move does not count, as it cannot cover the new name.
  enum { before_move, moved_in, folder_open } state = before_move;
  std::string folder_descriptor;
  bool synced = false;
  for (std::string line; std::getline(calls, line) && !synced;) {
    if (state == before_move && line.find("rename") != std::string::npos && line.find(moved) != std::string::npos &&
        line.find(") = 0") != std::string::npos)
      state = moved_in;
    else if (state == moved_in && line.find("openat(") != std::string::npos &&
             line.find("\"" + folder + "\", ") != std::string::npos &&
             line.find("O_DIRECTORY") != std::string::npos && line.find(" = -") == std::string::npos) {
      // What follows the last " = " is the call's result: a line that ends in ") = 5" gives "5",
      // and the next step looks for fsync(5). Failed opens, which show " = -1", were ruled out by
      // the condition above.
      folder_descriptor = line.substr(line.rfind(" = ") + 3);
      state = folder_open;
    } else if (state == folder_open && line.find("fsync(" + folder_descriptor + ")") != std::string::npos) {
      // The line must end in " = 0", so a failed sync does not count and the search goes on. The
      // length is checked first because a shorter line would make the position wrap round.
      synced = line.size() >= 4 && line.compare(line.size() - 4, 4, " = 0") == 0;
    }
  }
  // Checked apart from the sync, so a failure tells whether the move or the sync after it was
  // missing.
  EXPECT_NE(state, before_move) << "the part file is moved to the trace's name";
  EXPECT_TRUE(synced) << "the folder is opened and synced after the move";
}
#endif

TEST(TraceEnvironment, SelvaneTraceRecordsAProgramFromItsFirstBindingToItsEnd) {
  TempDir dir;
  const std::string path = name_in(dir, "info.trace");
  {
    // The block ends before the dump: with the variable still set, that run would record into the
    // same file it is asked to read.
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
