// SPDX-License-Identifier: MIT
// Every command whose standard output cannot take what it prints says so
// and fails, whatever it prints and however much: /dev/full answers every
// write with "no space left on the device", as a full disk does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

#if !defined(_WIN32)

class FullOutput : public ::testing::Test {
 protected:
  // A tour's folder, with its channel files and tree, and its trace (long
  // enough to need many writes when dumped).
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    const auto run = run_tool({"demo", "--dir", name_in(*dir_, "tour"), "--trace", name_in(*dir_, "tour.trace")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string in_tour(const std::string& name) { return name_in(*dir_, "tour/" + name); }
  static TempDir* dir_;
};

TempDir* FullOutput::dir_ = nullptr;

TEST_F(FullOutput, EveryCommandFailsAndSaysWhy) {
  const std::string tour = name_in(*dir_, "tour");
  const std::string trace = name_in(*dir_, "tour.trace");
  const std::vector<std::vector<std::string>> commands = {
      {"channels", "list", tour},
      {"channels", "list", "--json", tour},
      {"channels", "check", in_tour("Channels.dat")},
      {"tree", "list", tour},
      {"tree", "show", in_tour("Favourites.tree"), "--channels", tour},
      {"tree", "export", in_tour("Favourites.tree"), "--channels", tour},
      {"engine-info"},
      {"trace", "dump", trace},
      {"trace", "dump", "--json", trace},
      {"trace", "stats", trace},
      {"trace", "replay", trace},
      {"convert", in_tour("Channels.dat"), "-", "--to", "json"},
      {"convert", in_tour("Channels.dat"), "-", "--to", "vdr", "--accept-loss"},
      {"epg", tour, "--utc", "--listen", "1"},
      {"demo", "--dir", name_in(*dir_, "second tour")},
      {"demo", "--json", "--dir", name_in(*dir_, "third tour")},
      {"--help"},
      {"channels", "--help"},
      {"--version"},
  };
  for (const auto& args : commands) {
    std::string shown;
    for (const auto& arg : args) shown += " " + arg;
    SCOPED_TRACE("selvane" + shown);
    const auto run = run_tool_writing_to(args, "/dev/full");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("selvane: standard output cannot be written: the disk is full\n"), std::string::npos)
        << run.err;
  }
}

// Said once, whether the command stopped at the failed write (a dump), met
// it when its output was flushed at the end, or printed through CLI11.
TEST_F(FullOutput, TheFailureIsSaidOnce) {
  const std::vector<std::vector<std::string>> commands = {
      {"trace", "dump", name_in(*dir_, "tour.trace")}, {"engine-info"}, {"--help"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args.front());
    const auto run = run_tool_writing_to(args, "/dev/full");
    EXPECT_EQ(run.err, "selvane: standard output cannot be written: the disk is full\n");
  }
}

#endif

}  // namespace
}  // namespace selvane::testing
