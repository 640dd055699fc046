// The command window between two processes, on both targets: the helper
// program plays the running copy and the starting copy.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using selvane::testing::ChildProcess;
using selvane::testing::PrivateWindowDirectory;
using selvane::testing::TemporaryDirectory;
using Lines = std::vector<std::string>;

constexpr int handed_over = 3;
constexpr int not_handed_over = 4;
// Generous: a first Wine start of a process can take seconds.
constexpr auto start_timeout = 60s;

fs::path helper() { return selvane::testing::program_beside_tests("selvane_copy_helper"); }

Lines lines_of(const fs::path& file) {
  Lines lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A running copy of `program`, keeping its files in `dir`.
class RunningCopy {
 public:
  RunningCopy(const fs::path& program, const fs::path& dir) : dir_(dir), process_(program, {"run", dir.string()}) {}
  ~RunningCopy() { stop(); }

  [[nodiscard]] bool ready() {
    return process_.started() && selvane::testing::wait_for_file(dir_ / "ready", start_timeout);
  }
  // Asks the copy to end and waits for it; a copy that does not end is killed.
  void stop() {
    std::ofstream(dir_ / "stop") << "stop\n";
    if (!process_.wait_for_exit(start_timeout)) process_.kill();
  }
  void crash() { process_.kill(); }
  [[nodiscard]] Lines commands() const { return lines_of(dir_ / "commands.txt"); }

 private:
  fs::path dir_;
  ChildProcess process_;
};

class CommandWindowBetweenProcesses : public ::testing::Test {
 protected:
  fs::path make_dir(const std::string& name) {
    const fs::path dir = temp.path() / name;
    fs::create_directory(dir);
    return dir;
  }

  // Starts a copy of the helper that hands over `line`; its exit code.
  int start_second_copy(const std::string& line) {
    const fs::path file = temp.path() / "line.txt";
    std::ofstream(file, std::ios::binary) << line;
    ChildProcess second(helper(), {"send", file.string()});
    EXPECT_TRUE(second.started());
    return second.wait_for_exit(start_timeout).value_or(-1);
  }

  PrivateWindowDirectory windows;
  TemporaryDirectory temp;
};

TEST_F(CommandWindowBetweenProcesses, ASecondStartHandsItsCommandLineToTheRunningCopy) {
  RunningCopy running(helper(), make_dir("running"));
  ASSERT_TRUE(running.ready());

  EXPECT_EQ(start_second_copy("player.exe /channel:5/mute"), handed_over);
  running.stop();
  EXPECT_EQ(running.commands(), (Lines{"channel@5", "mute"}));
}

TEST_F(CommandWindowBetweenProcesses, WithoutARunningCopyNothingIsHandedOver) {
  EXPECT_EQ(start_second_copy("player.exe /channel:5/mute"), not_handed_over);
}

TEST_F(CommandWindowBetweenProcesses, OnlyACopyOfTheSameExecutableTakesTheLine) {
  // The same program under another path counts as another executable.
  const fs::path elsewhere = make_dir("elsewhere") / helper().filename();
  fs::copy_file(helper(), elsewhere);
  RunningCopy other(elsewhere, make_dir("other"));
  ASSERT_TRUE(other.ready());
  RunningCopy same(helper(), make_dir("same"));
  ASSERT_TRUE(same.ready());

  EXPECT_EQ(start_second_copy("player.exe /record"), handed_over);
  same.stop();
  other.stop();
  EXPECT_EQ(same.commands(), Lines{"record"});
  EXPECT_TRUE(other.commands().empty());
}

#if !defined(_WIN32)
TEST_F(CommandWindowBetweenProcesses, TheSocketOfACrashedCopyIsPassedOverAndRemoved) {
  RunningCopy running(helper(), make_dir("running"));
  ASSERT_TRUE(running.ready());
  const fs::path sockets = fs::path(windows.runtime_directory()) / "selvane-windows";
  auto socket_count = [&] {
    return std::distance(fs::directory_iterator(sockets), fs::directory_iterator());
  };
  ASSERT_EQ(socket_count(), 1);
  running.crash();
  ASSERT_EQ(socket_count(), 1);  // nobody removed it

  EXPECT_EQ(start_second_copy("player.exe /mute"), not_handed_over);
  EXPECT_EQ(socket_count(), 0);
}
#endif

}  // namespace
