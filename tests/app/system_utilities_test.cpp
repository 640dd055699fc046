// SPDX-License-Identifier: MIT
#include "selvane/app/system_utilities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selvane/app/shutdown_steps.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/test_window.hpp"
#if !defined(_WIN32)
#include "selvane/platform/posix/power_off.hpp"
#endif

namespace SelvaneEngine {
namespace {

using selvane::detail::current_shutdown_steps;
using selvane::detail::shutdown_steps;
using selvane::platform::utf16;
using selvane::testing::bytes;
using selvane::testing::bytes_of;
using selvane::testing::TestWindow;

TEST(WinApiFuncsCaption, SetsAndClearsExactlyTheTitleBarBits) {
  const struct {
    DWORD style;
    bool caption;
  } cases[] = {
      {WS_POPUP | WS_CAPTION | WS_THICKFRAME, true},   // already there: unchanged
      {WS_POPUP | WS_CAPTION | WS_THICKFRAME, false},  // cleared, the frame stays
      {WS_POPUP | WS_BORDER | WS_SYSMENU, true},       // half the caption bits
      {WS_POPUP | WS_THICKFRAME, false},               // nothing to clear
  };
  for (const auto& c : cases) {
    TestWindow window;
    SetWindowLongW(window.handle(), GWL_STYLE, static_cast<LONG>(c.style));
    // Read back rather than taken from the case, so that a bit the window system changes on its
    // own becomes part of the starting point and not a failure.
    const auto before = static_cast<DWORD>(GetWindowLongW(window.handle(), GWL_STYLE));
    WinApiFuncs::SetWindowCaption(selvane::HostWindow{window.handle()}, c.caption);
    const auto after = static_cast<DWORD>(GetWindowLongW(window.handle(), GWL_STYLE));
    // The mask 0x00C00000 is WS_CAPTION, which is WS_BORDER and WS_DLGFRAME together. The third
    // case goes from 0x80880000 to 0x80C80000, gaining the missing half; the second goes from
    // 0x80C40000 to 0x80040000.
    EXPECT_EQ(after, c.caption ? (before | 0x00C00000u) : (before & 0xFF3FFFFFu)) << std::hex << c.style;
    EXPECT_EQ(after & WS_THICKFRAME, before & WS_THICKFRAME);
  }
}

// The steps of UnmanagedShutDown replaced by fakes that log their calls and
// fail where told.
class UnmanagedShutDown : public ::testing::Test {
 protected:
  // Names the step that is to fail; none lets all of them succeed. Closing the handle is not
  // listed because its fake has no failing path.
  enum step { none, open, lookup, adjust, exit };

  void SetUp() override {
    // The copy must be taken first: steps below is a reference, so each assignment changes the
    // shared table at once.
    saved_ = current_shutdown_steps();
    shutdown_steps& steps = current_shutdown_steps();
    // The fakes capture this fixture, so they must not stay in the table after it is destroyed;
    // TearDown takes them out.
    steps.open_process_token = [this](HANDLE process, DWORD access, PHANDLE token) {
      log.push_back("open");
      EXPECT_EQ(process, GetCurrentProcess());
      EXPECT_EQ(access, 0x28u);  // TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY
      // A failed open leaves the token unwritten, so there is nothing to close. That is why the
      // expected log for this failure has no "close".
      if (failing == open) return FALSE;
      *token = fake_token;
      return TRUE;
    };
    steps.lookup_privilege_value = [this](LPCWSTR system_name, LPCWSTR name, PLUID luid) {
      log.push_back("lookup");
      EXPECT_EQ(system_name, nullptr);
      EXPECT_EQ(std::u16string(utf16(name)), u"SeShutdownPrivilege");
      if (failing == lookup) return FALSE;
      // Eight different bytes, so swapped halves or a wrong byte order show up in the adjusted
      // record.
      luid->LowPart = 0x04030201;
      luid->HighPart = 0x08070605;
      return TRUE;
    };
    steps.adjust_token_privileges = [this](HANDLE token, BOOL disable_all, PTOKEN_PRIVILEGES state, DWORD length,
                                           PTOKEN_PRIVILEGES previous, PDWORD returned) {
      log.push_back("adjust");
      EXPECT_EQ(token, fake_token);
      EXPECT_EQ(disable_all, FALSE);
      // Copied as raw bytes during the call, since the caller's structure may be gone when the
      // test body looks at it.
      adjusted = bytes_of(*state);
      EXPECT_EQ(length, 0u);
      EXPECT_EQ(previous, nullptr);
      EXPECT_EQ(returned, nullptr);
      return failing == adjust ? FALSE : TRUE;
    };
    steps.exit_windows = [this](UINT flags, DWORD reason) {
      log.push_back("exit");
      EXPECT_EQ(flags, 0x18u);  // EWX_POWEROFF | EWX_FORCEIFHUNG
      EXPECT_EQ(reason, 0u);
      return failing == exit ? FALSE : TRUE;
    };
    steps.close_handle = [this](HANDLE object) {
      log.push_back("close");
      EXPECT_EQ(object, fake_token);
      return TRUE;
    };
  }
  void TearDown() override { current_shutdown_steps() = saved_; }

  step failing = none;
  std::vector<std::string> log;
  std::vector<std::uint8_t> adjusted;
  // The fakes only hand this value out and compare it, so it need not name a real token.
  const HANDLE fake_token = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7A50));

 private:
  shutdown_steps saved_;
};

TEST_F(UnmanagedShutDown, EnablesTheShutdownPrivilegeThenAsksForThePowerOff) {
  EXPECT_TRUE(WinApiFuncs::UnmanagedShutDown());
  // The token is closed last, after the exit request, and also when everything succeeded.
  EXPECT_EQ(log, (std::vector<std::string>{"open", "lookup", "adjust", "exit", "close"}));
  EXPECT_EQ(adjusted, bytes({
                          0x01, 0x00, 0x00, 0x00,  // PrivilegeCount 1
                          0x01, 0x02, 0x03, 0x04,  // Luid.LowPart, as looked up
                          0x05, 0x06, 0x07, 0x08,  // Luid.HighPart
                          0x02, 0x00, 0x00, 0x00,  // Attributes SE_PRIVILEGE_ENABLED
                      }));
}

// A failure ends the sequence at that step, but a token that was opened is still closed: a failed
// lookup logs open, lookup, close and never reaches adjust.
TEST_F(UnmanagedShutDown, EachFailingStepEndsInFalse) {
  const struct {
    step failing;
    std::vector<std::string> log;
  } cases[] = {
      {open, {"open"}},
      {lookup, {"open", "lookup", "close"}},
      {adjust, {"open", "lookup", "adjust", "close"}},
      // The system refuses, as it does for an account without the privilege.
      {exit, {"open", "lookup", "adjust", "exit", "close"}},
  };
  for (const auto& c : cases) {
    failing = c.failing;
    // One fixture serves all four cases, so the calls of the case before must be dropped first.
    log.clear();
    EXPECT_FALSE(WinApiFuncs::UnmanagedShutDown()) << c.failing;
    EXPECT_EQ(log, c.log) << c.failing;
  }
}

#if !defined(_WIN32)
// The posix layer's own token and privilege, with the power-off backend
// replaced.
class PosixPowerOff : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = current_shutdown_steps();
    current_shutdown_steps() = selvane::detail::platform_shutdown_steps();
  }
  void TearDown() override {
    current_shutdown_steps() = saved_;
    // The backends set in the tests capture local variables by reference. Replacing them here
    // keeps a later call from reaching dead variables, and the new one refuses every request.
    selvane::platform::posix::set_power_off_backend([] { return false; });
  }

 private:
  shutdown_steps saved_;
};

// The result follows the backend's answer, with one question per shutdown, hence two after both
// turns. A backend that throws counts as a refusal, even when it throws a plain int.
TEST_F(PosixPowerOff, TheBackendDecides) {
  int asked = 0;
  for (const bool accepts : {true, false}) {
    selvane::platform::posix::set_power_off_backend([&] {
      ++asked;
      return accepts;
    });
    EXPECT_EQ(WinApiFuncs::UnmanagedShutDown(), accepts);
  }
  EXPECT_EQ(asked, 2);
  selvane::platform::posix::set_power_off_backend([]() -> bool { throw 1; });
  EXPECT_FALSE(WinApiFuncs::UnmanagedShutDown());
}

TEST_F(PosixPowerOff, ExitWindowsNeedsTheEnabledPrivilege) {
  bool asked = false;
  // The assignment also yields true, so a backend reached by mistake would both accept and leave a
  // trace.
  selvane::platform::posix::set_power_off_backend([&] { return asked = true; });
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  // The name is given in lower case, so the lookup must ignore case.
  ASSERT_TRUE(LookupPrivilegeValueW(nullptr, selvane::platform::wide(u"seshutdownprivilege"),
                                    &privileges.Privileges[0].Luid));
  privileges.Privileges[0].Attributes = 0;  // disabled
  // Disabling is a valid request and succeeds, so the refusal below comes from the privilege's
  // state and not from a failed call.
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));

  EXPECT_FALSE(ExitWindowsEx(EWX_POWEROFF, 0));
  EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(CloseHandle(token));
  // The first close made the handle invalid, so a second one must fail and not pass silently.
  EXPECT_FALSE(CloseHandle(token));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // A token opened without the right to adjust cannot enable anything.
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  // The record still holds the LUID looked up above; only the attribute changes, which leaves the
  // token's access right as the cause of the failure.
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  EXPECT_FALSE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(token);
}
#endif

}  // namespace
}  // namespace SelvaneEngine
