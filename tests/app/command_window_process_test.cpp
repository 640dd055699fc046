// The command window between two processes, on both targets: the helper
// program plays the running copy and the starting copy.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/platform/win32api.hpp"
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

// The answer of a running copy's command window to the check message with
// `path` as the sender's executable.
LRESULT check_answer(std::u16string path) {
  HWND window = nullptr;
  EnumWindows(&find_command_window, reinterpret_cast<LPARAM>(&window));
  if (window == nullptr) return -1;
  path.resize(1000, u'\0');  // the sender's 1000-unit buffer
  COPYDATASTRUCT copy{};
  copy.cbData = 2000;
  copy.lpData = path.data();
  return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

TEST_F(CommandWindowBetweenProcesses, TheCheckTakesTheOwnPathInTheOtherLetterCaseOfAnyScript) {
  const struct {
    std::u16string capital;
    std::u16string small;
    bool same;  // whether Windows folds the one into the other
  } folds[] = {
      {u"A", u"a", true},
      {u"\u00C0", u"\u00E0", true},        // Latin-1
      {u"\u0178", u"\u00FF", true},        // into Latin-1 from beyond it
      {u"\u0531", u"\u0561", true},        // Armenian
      {u"\u0386", u"\u03AC", true},        // Greek with tonos
      {u"\u0388", u"\u03AD", true},
      {u"\u03A9", u"\u03C9", true},        // Greek
      {u"\u0416", u"\u0436", true},        // Cyrillic
      {u"\u0460", u"\u0461", true},        // Cyrillic, historic
      {u"\u10A0", u"\u2D00", true},        // Georgian Asomtavruli
      {u"\u1C90", u"\u10D0", true},        // Georgian Mtavruli
      {u"\u13A0", u"\uAB70", true},        // Cherokee
      {u"\uFF21", u"\uFF41", true},        // fullwidth
      {u"\u0130", u"i", false},            // dotted capital I: Windows keeps it
      {u"I", u"\u0131", false},            // dotless small i is no lower case of I
      {u"\u212A", u"k", false},            // Kelvin sign
      {u"\u01C5", u"\u01C6", false},       // title-case digraph
#if !defined(_WIN32)
      {u"\U00010400", u"\U00010428", true},  // Deseret
      {u"\U0001E900", u"\U0001E922", true},  // Adlam
#endif
  };
  const std::u16string prefix = u"case-";
  std::u16string folder = prefix;
  for (const auto& f : folds) folder += f.capital;
  const fs::path program = make_dir("programs") / fs::path(folder) / helper().filename();
  fs::create_directory(program.parent_path());
  fs::copy_file(helper(), program);
  RunningCopy running(program, make_dir("running"));
  ASSERT_TRUE(running.ready());

#if defined(_WIN32)
  const std::u16string own = program.u16string();
#else
  const std::u16string own = fs::canonical(program).u16string();
#endif
  ASSERT_EQ(check_answer(own), 1);
  const std::size_t at = own.find(folder);
  ASSERT_NE(at, std::u16string::npos);
  std::size_t offset = at + prefix.size();
  for (const auto& f : folds) {
    std::u16string other = own;
    other.replace(offset, f.capital.size(), f.small);
    offset += f.capital.size();
    EXPECT_EQ(check_answer(other), f.same ? 1 : 0) << selvane::utf16_to_utf8(f.capital);
  }
  // Everything in lower case at once, as a user might type it.
  std::u16string all = own;
  offset = at + prefix.size();
  for (const auto& f : folds) {
    if (f.same) all.replace(offset, f.capital.size(), f.small);
    offset += f.capital.size();
  }
  EXPECT_EQ(check_answer(all), 1);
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
