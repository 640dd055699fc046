// SPDX-License-Identifier: MIT
#include "selvane/app/command_window.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "selvane/engine/engine.hpp"
#include "tests/support/recording_action_list.hpp"
#include "tests/support/temporary_directory.hpp"
#include "tests/support/test_window.hpp"
#if !defined(_WIN32)
#include "selvane/platform/posix/test_hooks.hpp"
#endif

namespace SelvaneEngine {
namespace {

using selvane::platform::utf16;
using selvane::platform::wide;
using selvane::testing::PrivateWindowDirectory;
using selvane::testing::RecordingActionList;
using selvane::testing::TestWindow;
using Commands = std::vector<std::u16string>;

constexpr const char16_t* class_name = u"Selvane_CmdParser";

// The returned length leaves out the terminator, so the string ends exactly at the path. The size
// tests below depend on that, because they turn its length into a byte count.
std::u16string own_path() {
  std::vector<WCHAR> buffer(4096);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  return std::u16string(utf16(buffer.data()), length);
}

// Moves only a to z, for example 'a' (97) to 'A' (65). Every other unit stays, so the length and
// the separators of a path do not change.
std::u16string ascii_upper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return text;
}

bool class_registered() {
  WNDCLASSW wc{};
  return GetClassInfoW(GetModuleHandleW(nullptr), wide(class_name), &wc) != FALSE;
}

// A null `after` starts at the host's first child. Passing a window already found continues behind
// it, which is how a second command window is detected.
HWND command_window_of(const TestWindow& host, HWND after = nullptr) {
  return FindWindowExW(host.handle(), after, wide(class_name), nullptr);
}

class CommandWindow : public ::testing::Test {
 protected:
  void SetUp() override { Engine::SetActionListInfo(actions); }
  void TearDown() override { Engine::SetActionListInfo(nullptr); }

  // Sends the check message with `units` as the buffer and `size` as cbData.
  LRESULT check(HWND window, std::u16string units, DWORD size) {
    // `units` is a by-value copy, so its buffer is writable and outlives the synchronous
    // SendMessageW. `size` is independent of its length, which lets a test announce fewer bytes
    // than the buffer holds.
    COPYDATASTRUCT copy{};
    copy.cbData = size;
    copy.lpData = units.data();
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  }

  // Declared before `host`, so it is constructed first and destroyed last: the host window exists
  // only within its lifetime.
  PrivateWindowDirectory windows;
  std::shared_ptr<RecordingActionList> actions = std::make_shared<RecordingActionList>();
  TestWindow host;
};

TEST_F(CommandWindow, ParseCommandLineSplitsAtSlashesAndReplacesTheFirstColon) {
  const struct {
    selvane::Text line;
    Commands commands;
  } cases[] = {
      {u"player.exe /channel:5/mute", {u"channel@5", u"mute"}},
      {u"/a:b:c", {u"a@b:c"}},
      {u"x /rec ", {u"rec "}},
      {u"a//b", {u"", u"b"}},
      {u"ends with/", {u""}},
      {u"/ spaced : value /", {u" spaced @ value ", u""}},
      {u"no slash: here", {}},
      {u"", {}},
      {std::nullopt, {}},
  };
  for (const auto& c : cases) {
    // One recorder serves all the cases; without clearing it, each case would also see the
    // commands of those before it.
    actions->commands.clear();
    CSelvaneCommandWindow::ParseCommandLine(c.line);
    EXPECT_EQ(actions->commands, c.commands) << (c.line ? std::string(c.line->begin(), c.line->end()) : "none");
  }
}

TEST_F(CommandWindow, ParseCommandLineLooksTheHandlerUpForEveryCommand) {
  // The handler removes itself while "first" is running. A parser that kept the pointer it started
  // with would still deliver "second".
  actions->on_command = [](const std::u16string&) { Engine::SetActionListInfo(nullptr); };
  CSelvaneCommandWindow::ParseCommandLine(u"/first/second");
  EXPECT_EQ(actions->commands, Commands{u"first"});

  Engine::SetActionListInfo(nullptr);
  CSelvaneCommandWindow::ParseCommandLine(u"/dropped");  // no handler: nothing happens
}

TEST_F(CommandWindow, RegistersTheClassAndCreatesAHiddenChild) {
  CSelvaneCommandWindow command(selvane::HostWindow{host.handle()});
  WNDCLASSW wc{};
  ASSERT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), wide(class_name), &wc));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(wc.cbClsExtra, 0);
  EXPECT_EQ(wc.cbWndExtra, 0);
  EXPECT_EQ(wc.hIcon, nullptr);
  // LoadCursorW returns the same shared handle for a predefined cursor each time, so comparing
  // handles is enough.
  EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wc.hbrBackground), 16u);  // COLOR_BTNFACE + 1

  const HWND window = command_window_of(host);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), host.handle());
  const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  EXPECT_NE(style & WS_CHILD, 0u);
  EXPECT_EQ(style & WS_VISIBLE, 0u);
  WCHAR title[32] = {};
  GetWindowTextW(window, title, 32);
  EXPECT_EQ(std::u16string(utf16(title)), class_name);
}

TEST_F(CommandWindow, CheckMessageAcceptsOnlyTheOwnExecutableLetterCaseAside) {
  CSelvaneCommandWindow command(selvane::HostWindow{host.handle()});
  const HWND window = command_window_of(host);
  ASSERT_NE(window, nullptr);
  const std::u16string path = own_path();
  ASSERT_FALSE(path.empty());
  auto buffer = [](std::u16string text) {
    text.resize(1000, u'\0');  // the sender's 1000-unit buffer
    return text;
  };
  // cbData counts bytes and a UTF-16 unit takes two, so a 40-unit path gives 80.
  const auto size = [](const std::u16string& text) { return static_cast<DWORD>(text.size() * 2); };

  EXPECT_EQ(check(window, buffer(path), 2000), 1);
  EXPECT_EQ(check(window, buffer(ascii_upper(path)), 2000), 1);
  // The own path is a complete prefix of this one, so a comparison that stopped at its end would
  // wrongly accept it.
  EXPECT_EQ(check(window, buffer(path + u"x"), 2000), 0);
  EXPECT_EQ(check(window, buffer(u"C:\\other\\player.exe"), 2000), 0);
  // The text ends at cbData even without a terminator, and nothing past it
  // counts: a cut path is another path.
  EXPECT_EQ(check(window, path + u"trailing", size(path)), 1);
  // Two bytes less is one unit less: of a 40-unit path only 39 units count, although the buffer
  // holds them all.
  EXPECT_EQ(check(window, path, size(path) - 2), 0);
  // No data.
  EXPECT_EQ(check(window, buffer(path), 0), 0);
  // One byte is half a unit, so there is no whole character to compare.
  EXPECT_EQ(check(window, buffer(path), 1), 0);
  // lpData stays null while cbData claims 2000 bytes, so the size alone must not lead to a read.
  COPYDATASTRUCT empty{};
  empty.cbData = 2000;
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 0);
}

// WM_SETTEXT carries the command line here. Default handling would store it as the window's title,
// so the unchanged title shows that the message was consumed.
TEST_F(CommandWindow, CommandMessageRunsTheLineAndKeepsTheTitle) {
  CSelvaneCommandWindow command(selvane::HostWindow{host.handle()});
  const HWND window = command_window_of(host);
  const std::u16string line = u"player.exe /one:1/two";
  EXPECT_EQ(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(line.c_str())), 1);
  EXPECT_EQ(actions->commands, (Commands{u"one@1", u"two"}));
  WCHAR title[32] = {};
  GetWindowTextW(window, title, 32);
  EXPECT_EQ(std::u16string(utf16(title)), class_name);
}

TEST_F(CommandWindow, AHandlerThatThrowsEndsOnlyItsOwnCommand) {
  CSelvaneCommandWindow command(selvane::HostWindow{host.handle()});
  // The recorder notes a command before this callback runs, which is why "bad" is in the list
  // although it throws. Through the window "good" still follows; in the direct call the exception
  // leaves the parser first.
  actions->on_command = [](const std::u16string& c) {
    if (c == u"bad") throw std::runtime_error("bad command");
  };
  const std::u16string line = u"/bad/good";
  EXPECT_EQ(SendMessageW(command_window_of(host), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(line.c_str())), 1);
  EXPECT_EQ(actions->commands, (Commands{u"bad", u"good"}));

  // Called by the application itself, the exception is the application's.
  actions->commands.clear();
  EXPECT_THROW(CSelvaneCommandWindow::ParseCommandLine(line), std::runtime_error);
  EXPECT_EQ(actions->commands, Commands{u"bad"});
}

TEST_F(CommandWindow, SendCommandReachesACommandWindowOfThisVeryProcess) {
  CSelvaneCommandWindow command(selvane::HostWindow{host.handle()});
  EXPECT_TRUE(CSelvaneCommandWindow::SendCommandToOtherCopy(u"player.exe /channel:5/mute"));
  EXPECT_EQ(actions->commands, (Commands{u"channel@5", u"mute"}));

  actions->commands.clear();
  // The result tells whether a copy took the line, not whether any command ran: a missing line is
  // handed over and yields none.
  EXPECT_TRUE(CSelvaneCommandWindow::SendCommandToOtherCopy(std::nullopt));
  EXPECT_TRUE(actions->commands.empty());
}

TEST_F(CommandWindow, SendCommandWithoutAnyCommandWindowSendsNothing) {
  // Drops what the host received earlier, so the empty lists below speak for this search alone.
  host.clear_messages();
  EXPECT_FALSE(CSelvaneCommandWindow::SendCommandToOtherCopy(u"player.exe /mute"));
  EXPECT_TRUE(actions->commands.empty());
  EXPECT_TRUE(host.messages_of(WM_SETTEXT).empty());
  EXPECT_TRUE(host.messages_of(WM_COPYDATA).empty());
}

TEST_F(CommandWindow, WithoutAHostThereIsNoWindowAndNoClass) {
  CSelvaneCommandWindow command(selvane::HostWindow{nullptr});
  EXPECT_FALSE(class_registered());
  EXPECT_FALSE(CSelvaneCommandWindow::SendCommandToOtherCopy(u"/mute"));
  command.Dispose();  // nothing to do
}

TEST_F(CommandWindow, TwoObjectsShareTheClassUntilTheLastGoes) {
  auto first = std::make_unique<CSelvaneCommandWindow>(selvane::HostWindow{host.handle()});
  auto second = std::make_unique<CSelvaneCommandWindow>(selvane::HostWindow{host.handle()});
  const HWND one = command_window_of(host);
  ASSERT_NE(one, nullptr);
  // Searching behind `one` proves there are two separate windows, whichever of them was found
  // first.
  EXPECT_NE(command_window_of(host, one), nullptr);

  first.reset();
  EXPECT_TRUE(class_registered());
  EXPECT_NE(command_window_of(host), nullptr);
  second.reset();
  EXPECT_FALSE(class_registered());
  EXPECT_EQ(command_window_of(host), nullptr);
}

TEST_F(CommandWindow, DisposingTwiceDestroysAndUnregistersOnce) {
  CSelvaneCommandWindow command(selvane::HostWindow{host.handle()});
  command.Dispose();
  EXPECT_EQ(command_window_of(host), nullptr);
  EXPECT_FALSE(class_registered());

  // A class of that name registered afterwards is not the object's to remove.
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = wide(class_name);
  // Registering a name that is still taken fails with 0, so this also confirms that the first
  // Dispose removed the class.
  ASSERT_NE(RegisterClassW(&wc), 0);
  command.Dispose();
  EXPECT_TRUE(class_registered());
  // The second Dispose left this class in place, so the test removes it itself. Otherwise later
  // tests in the process that expect no class would fail.
  UnregisterClassW(wide(class_name), GetModuleHandleW(nullptr));
}

#if !defined(_WIN32)
// Starting the program from a path that long is a matter of the file
// system; the posix layer can report one directly.
class LongExecutablePath : public CommandWindow {
 protected:
  // Runs even when an assertion ends the test early, so the substituted path does not reach the
  // tests that follow.
  ~LongExecutablePath() override { selvane::platform::posix::set_module_file_name(std::nullopt); }
};

TEST_F(LongExecutablePath, APathThatDoesNotFitTheCheckIsNeverSent) {
  CSelvaneCommandWindow command(selvane::HostWindow{host.handle()});
  host.clear_messages();
  // 999 characters and the terminator fill the check buffer exactly.
  selvane::platform::posix::set_module_file_name(u"/" + std::u16string(998, u'p'));
  EXPECT_TRUE(CSelvaneCommandWindow::SendCommandToOtherCopy(u"/fits"));
  EXPECT_EQ(actions->commands, Commands{u"fits"});

  // One slash and 999 letters make 1000 units, and the terminator would be the 1001st. The
  // recorder is not cleared in between, so "fits" alone shows that nothing new arrived.
  selvane::platform::posix::set_module_file_name(u"/" + std::u16string(999, u'p'));
  EXPECT_FALSE(CSelvaneCommandWindow::SendCommandToOtherCopy(u"/too long"));
  EXPECT_EQ(actions->commands, Commands{u"fits"});
}
#endif

}  // namespace
}  // namespace SelvaneEngine
