// SPDX-License-Identifier: MIT
// The command window between two processes, on both targets: the helper
// program plays the running copy and the starting copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "selvane/app/command_window.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/platform/win32api.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temporary_directory.hpp"
#include "tests/support/test_window.hpp"

#if !defined(_WIN32)
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "selvane/platform/posix/ipc_wire.hpp"
#include "selvane/platform/posix/test_hooks.hpp"
#include "tests/support/environment.hpp"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using selvane::testing::ChildProcess;
using selvane::testing::PrivateWindowDirectory;
using selvane::testing::TemporaryDirectory;
using selvane::testing::TestWindow;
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
  // Its answers to the check messages it got, in order: "1" took the line.
  [[nodiscard]] Lines checks() const { return lines_of(dir_ / "checks.txt"); }

 private:
  fs::path dir_;
  ChildProcess process_;
};

// Whether a search such as a starting copy makes finds another copy's
// command window.
BOOL SELVANE_STDCALL find_command_window(HWND top, LPARAM result) {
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

BOOL SELVANE_STDCALL collect_windows(HWND top, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(top);
  return TRUE;
}

// The top-level windows in the order EnumWindows gives them.
std::vector<HWND> enumerated_windows() {
  std::vector<HWND> windows;
  EnumWindows(&collect_windows, reinterpret_cast<LPARAM>(&windows));
  return windows;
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

// Windows goes through the top-level windows in Z order, where each new one
// is put on top: the newest first, whichever process made it.
TEST_F(CommandWindowBetweenProcesses, WindowsOfAllProcessesAreEnumeratedNewestFirst) {
  const TestWindow older;
  RunningCopy running(helper(), make_dir("running"));
  ASSERT_TRUE(running.ready());
  const TestWindow newer;

  const std::vector<HWND> windows = enumerated_windows();
  const auto place = [&](HWND window) { return std::find(windows.begin(), windows.end(), window) - windows.begin(); };
  const auto copy = std::find_if(windows.begin(), windows.end(), [](HWND top) {
    return FindWindowExW(top, nullptr, selvane::platform::wide(u"Selvane_CmdParser"), nullptr) != nullptr;
  });
  ASSERT_NE(copy, windows.end());
  ASSERT_LT(place(older.handle()), static_cast<std::ptrdiff_t>(windows.size()));
  EXPECT_LT(place(newer.handle()), copy - windows.begin());
  EXPECT_LT(copy - windows.begin(), place(older.handle()));
}

TEST_F(CommandWindowBetweenProcesses, TheNewestCopyIsAskedFirstAndARefusalPassesTheLineOn) {
  // Started first, so asked last: the same executable, which takes the line.
  RunningCopy same(helper(), make_dir("same"));
  ASSERT_TRUE(same.ready());
  // Started last, so asked first: the same program under another path,
  // which answers the check as another executable does.
  const fs::path elsewhere = make_dir("elsewhere") / helper().filename();
  fs::copy_file(helper(), elsewhere);
  RunningCopy other(elsewhere, make_dir("other"));
  ASSERT_TRUE(other.ready());

  EXPECT_EQ(start_second_copy("player.exe /record:1"), handed_over);
  other.stop();
  same.stop();
  EXPECT_EQ(other.checks(), Lines{"0"});
  EXPECT_TRUE(other.commands().empty());
  EXPECT_EQ(same.checks(), Lines{"1"});
  EXPECT_EQ(same.commands(), Lines{"record@1"});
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
namespace wire = selvane::platform::posix::wire;
using selvane::testing::ScopedVariable;

// A peer of the same user that connects to a copy's socket, promises a
// request of 100 bytes and sends one of them every 200 ms, until the copy
// cuts it off or it gives up after 10 s.
class SlowPeer {
 public:
  explicit SlowPeer(const fs::path& socket_path) : thread_([this, socket_path] { drip(socket_path); }) {}
  ~SlowPeer() { finish(); }
  SlowPeer(const SlowPeer&) = delete;
  SlowPeer& operator=(const SlowPeer&) = delete;

  // Waits until it has connected and sent the request's header.
  [[nodiscard]] bool started() {
    for (int i = 0; i < 1000 && state_ == state::connecting; ++i) std::this_thread::sleep_for(10ms);
    return state_ == state::dripping;
  }
  // "dripping", "cut off" or "gave up".
  [[nodiscard]] std::string now() const {
    switch (state_.load()) {
      case state::connecting:
        return "connecting";
      case state::dripping:
        return "dripping";
      case state::cut_off:
        return "cut off";
      case state::gave_up:
        break;
    }
    return "gave up";
  }
  // Waits until it stopped; how.
  std::string finish() {
    if (thread_.joinable()) thread_.join();
    return now();
  }

 private:
  void drip(const fs::path& socket_path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    const std::uint32_t header[3] = {wire::magic, static_cast<std::uint32_t>(wire::kind::send_message), 100};
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        send(fd, header, sizeof header, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof header)) {
      if (fd >= 0) close(fd);
      state_ = state::gave_up;
      return;
    }
    state_ = state::dripping;
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    state ended = state::gave_up;
    for (int sent = 0; sent < 100 && std::chrono::steady_clock::now() < give_up; ++sent) {
      // The copy has nothing to say before the request is whole: what
      // comes now is the end of the connection.
      pollfd ready{fd, POLLIN, 0};
      char byte = 0;
      if (poll(&ready, 1, 200) > 0 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) {
        ended = state::cut_off;
        break;
      }
      if (send(fd, "x", 1, MSG_NOSIGNAL) != 1) {
        ended = state::cut_off;
        break;
      }
    }
    close(fd);
    state_ = ended;
  }

  enum class state { connecting, dripping, cut_off, gave_up };
  std::atomic<state> state_{state::connecting};
  std::thread thread_;
};

// The test program hands the line over itself, saying it runs the helper.
class CommandWindowBesideSlowPeers : public CommandWindowBetweenProcesses {
 protected:
  ~CommandWindowBesideSlowPeers() override { selvane::platform::posix::set_module_file_name(std::nullopt); }
};

TEST_F(CommandWindowBesideSlowPeers, NeitherHoldsUpAHandOverAndEachIsCutOffAtItsDeadline) {
  RunningCopy running(helper(), make_dir("running"));
  ASSERT_TRUE(running.ready());
  std::string process;
  const fs::path sockets = fs::path(windows.runtime_directory()) / "selvane-windows";
  for (const auto& entry : fs::directory_iterator(sockets))
    if (entry.path().extension() == ".sock") process = entry.path().stem().string();
  ASSERT_FALSE(process.empty());
  // One at the socket of listings, one at the socket the pumping thread
  // takes messages from, which hands a request that is not whole at once to
  // the other socket's thread.
  SlowPeer at_socket(sockets / (process + ".sock"));
  SlowPeer at_messages(sockets / (process + ".msg"));
  ASSERT_TRUE(at_socket.started());
  ASSERT_TRUE(at_messages.started());
  // Time for the copy to take both connections.
  std::this_thread::sleep_for(300ms);

  // Too long for the pumping thread to read itself: it goes the way of the
  // slow peers.
  const std::string long_command(6000, 'x');
  selvane::platform::posix::set_module_file_name(helper().u16string());
  EXPECT_TRUE(SelvaneEngine::CSelvaneCommandWindow::SendCommandToOtherCopy(
      selvane::utf8_to_utf16("player.exe /channel:5/" + long_command)));
  EXPECT_EQ(at_socket.now(), "dripping");
  EXPECT_EQ(at_messages.now(), "dripping");

  EXPECT_EQ(at_socket.finish(), "cut off");
  EXPECT_EQ(at_messages.finish(), "cut off");
  running.stop();
  EXPECT_EQ(running.commands(), (Lines{"channel@5", long_command}));
}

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

// A search that sends the check and, after the running copy closed the
// connection it kept for the next message, the command line.
struct DroppedBetweenMessages {
  fs::path message_socket;
  LRESULT check = -1;
  LRESULT text = -1;
};

BOOL SELVANE_STDCALL check_then_text_after_a_drop(HWND top, LPARAM param) {
  auto& run = *reinterpret_cast<DroppedBetweenMessages*>(param);
  const HWND child = FindWindowExW(top, nullptr, selvane::platform::wide(u"Selvane_CmdParser"), nullptr);
  if (child == nullptr) return TRUE;
  // Not the copy's path: refused, and still a message it ran.
  std::array<char16_t, 1000> path{u'/', u'x'};
  COPYDATASTRUCT check{};
  check.cbData = sizeof path;
  check.lpData = path.data();
  run.check = SendMessageW(child, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&check));
  // Idle past the time the copy keeps a connection, then wake its pump with
  // a connection that sends nothing: the idle one is closed.
  std::this_thread::sleep_for(2500ms);
  const int poke = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, run.message_socket.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(connect(poke, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(poke);
  std::this_thread::sleep_for(300ms);
  run.text = SendMessageW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"player.exe /mute/channel:7"));
  return FALSE;
}

TEST_F(CommandWindowBetweenProcesses, AMessageAfterTheCopyDroppedTheKeptConnectionArrivesOnce) {
  RunningCopy running(helper(), make_dir("running"));
  ASSERT_TRUE(running.ready());
  const fs::path sockets = fs::path(windows.runtime_directory()) / "selvane-windows";
  DroppedBetweenMessages run;
  for (const auto& entry : fs::directory_iterator(sockets))
    if (entry.path().extension() == ".msg") run.message_socket = entry.path();
  ASSERT_FALSE(run.message_socket.empty());
  EnumWindows(&check_then_text_after_a_drop, reinterpret_cast<LPARAM>(&run));
  EXPECT_EQ(run.check, 0);
  EXPECT_EQ(run.text, 1);
  running.stop();
  EXPECT_EQ(running.checks(), Lines{"0"});
  EXPECT_EQ(running.commands(), (Lines{"mute", "channel@7"}));
}

// A copy that answers the check with half an answer is not asked again:
// the check ran there once, and the line goes nowhere. One of an earlier
// build, which keeps no connection for the next message, still gets the
// check and the line, each once.
TEST_F(CommandWindowBesideSlowPeers, PeersThatAnswerHalfOrKeepNoConnectionGetEachMessageOnce) {
  struct Case {
    const char* mode;
    bool handed_over;
    Lines messages;  // the message numbers it read and answered
  };
  const Case cases[] = {
      {"half-answer", false, {"74"}},
      {"earlier-build", true, {"74", "12"}},
  };
  selvane::platform::posix::set_module_file_name(helper().u16string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const fs::path dir = make_dir(c.mode);
    ChildProcess peer(helper(), {c.mode, dir.string()});
    ASSERT_TRUE(peer.started());
    ASSERT_TRUE(selvane::testing::wait_for_file(dir / "ready", start_timeout));
    EXPECT_EQ(SelvaneEngine::CSelvaneCommandWindow::SendCommandToOtherCopy(std::u16string(u"player.exe /mute")),
              c.handed_over);
    EXPECT_EQ(lines_of(dir / "messages.txt"), c.messages);
    peer.kill();
  }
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
