// The command window between two processes, on both targets: the helper
// program plays the running copy and the starting copy.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "selvane/platform/win32api.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temporary_directory.hpp"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/environment.hpp"
#endif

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

// Whether a search such as a starting copy makes finds another copy's
// command window.
BOOL CALLBACK find_command_window(HWND top, LPARAM result) {
  const HWND child = FindWindowExW(top, nullptr, selvane::platform::wide(u"Selvane_CmdParser"), nullptr);
  if (child == nullptr) return TRUE;
  *reinterpret_cast<HWND*>(result) = child;
  return FALSE;
}

bool command_window_found() {
  HWND found = nullptr;
  EnumWindows(&find_command_window, reinterpret_cast<LPARAM>(&found));
  return found != nullptr;
}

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

TEST_F(CommandWindowBetweenProcesses, EachSearchSeesTheCopiesRunningThen) {
  EXPECT_FALSE(command_window_found());
  RunningCopy first(helper(), make_dir("first"));
  ASSERT_TRUE(first.ready());
  EXPECT_TRUE(command_window_found());
  EXPECT_TRUE(command_window_found());  // again, with nothing changed in between
  first.crash();
  EXPECT_FALSE(command_window_found());

  RunningCopy second(helper(), make_dir("second"));
  ASSERT_TRUE(second.ready());
  EXPECT_TRUE(command_window_found());
  second.stop();
  EXPECT_FALSE(command_window_found());
}

#if !defined(_WIN32)
using selvane::testing::ScopedVariable;

TEST_F(CommandWindowBetweenProcesses, WithoutARuntimeDirectoryTheCopiesMeetWhereNobodyElseCouldPlantTheirs) {
  const fs::path home = make_dir("home");
  chmod(home.c_str(), 0755);
  // Where the copies met before, another user made the name first.
  const fs::path temporary = make_dir("tmp");
  const fs::path planted = temporary / ("selvane-windows-" + std::to_string(geteuid()));
  fs::create_directory(planted);
  chmod(planted.c_str(), 0777);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(planted.c_str(), 4242, 4242), 0);
  }
  const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedVariable home_variable("HOME", home.string());
  const ScopedVariable temporary_variable("TMPDIR", temporary.string());

  RunningCopy running(helper(), make_dir("running"));
  ASSERT_TRUE(running.ready());
  EXPECT_EQ(start_second_copy("player.exe /mute"), handed_over);
  running.stop();
  EXPECT_EQ(running.commands(), Lines{"mute"});
}

TEST_F(CommandWindowBetweenProcesses, TheSocketOfACrashedCopyIsPassedOverAndRemoved) {
  RunningCopy running(helper(), make_dir("running"));
  ASSERT_TRUE(running.ready());
  const fs::path sockets = fs::path(windows.runtime_directory()) / "selvane-windows";
  auto files = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(sockets)) {
      const std::string name = entry.path().filename().string();
      names.insert(name.substr(name.find('.')));
    }
    return names;
  };
  // Its socket, its message socket and the listing of its windows.
  const std::set<std::string> published{".hosts", ".msg", ".sock"};
  ASSERT_EQ(files(), published);
  running.crash();
  ASSERT_EQ(files(), published);  // nobody removed them

  // The listing is left unlocked, so the copy is asked, and found gone.
  EXPECT_EQ(start_second_copy("player.exe /mute"), not_handed_over);
  EXPECT_TRUE(files().empty());
}
#endif

}  // namespace
