// SPDX-License-Identifier: MIT
// Conformance of the window functions: each test holds on Windows (the win32
// run) and on the posix layer alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "selvane/platform/win32api.hpp"
#include "tests/support/temporary_directory.hpp"

namespace {

using selvane::platform::wide;

// The codes are Windows' own. Wine answers some failures with other codes
// (1411 for an unknown class, 5 for a destroyed window), so the win32 run
// only checks that a code was set.
void expect_last_error(DWORD windows_code) {
#if defined(_WIN32)
  (void)windows_code;
  EXPECT_NE(GetLastError(), 0u);
#else
  EXPECT_EQ(GetLastError(), windows_code);
#endif
}

// The window procedure gets no pointer to the test, so it reaches the fixture's list through this
// global. SetUp points it at the messages of the running test and TearDown sets it back to null,
// since the list dies with the fixture; while it is null nothing is recorded.
std::vector<UINT>* received = nullptr;
// What the procedure returns for WM_CREATE: 0 lets the window be made, -1 makes CreateWindowExW
// fail. SetUp resets it, so a test that changes it doesn't affect the next.
LRESULT create_answer = 0;

LRESULT SELVANE_STDCALL recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (received != nullptr && (message == WM_NCCREATE || message == WM_CREATE ||
                              message == WM_DESTROY || message == WM_NCDESTROY ||
                              message == WM_USER + 1))
    received->push_back(message);
  if (message == WM_CREATE) return create_answer;
  if (message == WM_USER + 1) return static_cast<LRESULT>(wparam + static_cast<WPARAM>(lparam));
  return DefWindowProcW(window, message, wparam, lparam);
}

// Registers the class before each test and removes it afterwards, so every test starts with a
// fresh message list. Tests destroy the windows they make: a class with living windows can't be
// unregistered, and the next SetUp would then find the name taken.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    received = &messages;
    create_answer = 0;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &recording_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    // Room for two LONG values, at offsets 0 and 4.
    wc.cbWndExtra = 8;
    wc.lpszClassName = wide(u"SelvaneConformance");
    ASSERT_NE(RegisterClassExW(&wc), 0);
  }
  void TearDown() override {
    UnregisterClassW(wide(u"SelvaneConformance"), GetModuleHandleW(nullptr));
    received = nullptr;
  }
  // The style never includes WS_VISIBLE by default, so no window shows up on the screen during a
  // run.
  HWND create(HWND parent = nullptr, DWORD style = WS_OVERLAPPED, const char16_t* class_name = u"SelvaneConformance") {
    return CreateWindowExW(0, wide(class_name), wide(u"caption"), style, 0, 0, 10, 10, parent,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  std::vector<UINT> messages;
};

TEST_F(Windows, ClassNamesAreUniqueWithoutRegardToCase) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = wide(u"selvaneCONFORMANCE");
  // A successful call need not clear the last error, so it is set to 0 first; a code found
  // afterwards then comes from the call under test.
  SetLastError(0);
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  // Creation looks the class up without regard to case as well, so a third spelling still reaches
  // the class SetUp registered.
  const HWND window = create(nullptr, WS_OVERLAPPED, u"SELVANEconformance");
  EXPECT_NE(window, nullptr);
  DestroyWindow(window);
}

TEST_F(Windows, UnknownClassFails) {
  SetLastError(0);
  EXPECT_EQ(create(nullptr, WS_OVERLAPPED, u"NoSuchSelvaneClass"), nullptr);
  expect_last_error(ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(Windows, LifecycleMessagesArriveInOrder) {
  const HWND parent = create();
  ASSERT_NE(parent, nullptr);
  const HWND child = create(parent, WS_CHILD);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), parent);
  // Drops the WM_NCCREATE and WM_CREATE messages of both windows, leaving only what the
  // destruction sends.
  messages.clear();

  // Destroying the parent takes the child along, so two windows send two messages each.
  EXPECT_TRUE(DestroyWindow(parent));
  // WM_DESTROY to the parent first, WM_NCDESTROY to it last.
  EXPECT_EQ(messages, (std::vector<UINT>{WM_DESTROY, WM_DESTROY, WM_NCDESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));

  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(parent));
  expect_last_error(ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Windows, CreateFailsWhenWmCreateAnswersMinusOne) {
  create_answer = -1;
  EXPECT_EQ(create(), nullptr);
  // Only the first two messages and the last one are pinned down; what may come between them is
  // left open.
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[0], WM_NCCREATE);
  EXPECT_EQ(messages[1], WM_CREATE);
  EXPECT_EQ(messages.back(), WM_NCDESTROY);
}

TEST_F(Windows, SendMessageCallsTheProcedureAndAnswersItsResult) {
  const HWND window = create();
  EXPECT_EQ(SendMessageW(window, WM_USER + 1, 40, 2), 42);
  DestroyWindow(window);
  SetLastError(0);
  // The handle is stale by now, so the procedure isn't called and the answer is 0 instead of 42.
  EXPECT_EQ(SendMessageW(window, WM_USER + 1, 40, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, DefaultProcedureKeepsTheText) {
  const HWND window = create();
  WCHAR buffer[16] = {};
  // The count leaves out the terminator: "caption" has 7 characters.
  EXPECT_EQ(GetWindowTextW(window, buffer, 16), 7);
  EXPECT_EQ(std::u16string(selvane::platform::utf16(buffer)), u"caption");

  EXPECT_TRUE(SetWindowTextW(window, wide(u"a longer caption")));
  EXPECT_EQ(GetWindowTextLengthW(window), 16);
  // A short buffer gets what fits and a terminator.
  EXPECT_EQ(GetWindowTextW(window, buffer, 5), 4);
  // With room for 5 units, 4 go to the text and 1 to the terminator.
  EXPECT_EQ(std::u16string(selvane::platform::utf16(buffer)), u"a lo");
  DestroyWindow(window);
}

TEST_F(Windows, WindowLongsHoldStylesUserDataAndExtraBytes) {
  const HWND window = create(nullptr, WS_POPUP | WS_CAPTION);
  // WS_CAPTION is made of two bits, so the masked value is compared with the whole mask; a test
  // for nonzero would pass with one of them missing.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & (WS_POPUP | WS_CAPTION),
            WS_POPUP | WS_CAPTION);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  // SetWindowLongW returns the value it replaces, here the style read just before.
  EXPECT_EQ(SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(static_cast<DWORD>(style) & ~WS_CAPTION)), style);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_CAPTION, 0u);

  // Extra bytes start out as zero, hence the previous value 0. Offset 4 covers bytes 4 to 7, the
  // last LONG that fits.
  EXPECT_EQ(SetWindowLongW(window, 4, -5), 0);
  EXPECT_EQ(GetWindowLongW(window, 4), -5);
  // 0 is also a valid stored value, so only the last error tells a failure apart. A LONG at offset
  // 6 would need bytes 6 to 9.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongW(window, 6), 0);  // past the 8 extra bytes
  EXPECT_NE(GetLastError(), 0u);
  DestroyWindow(window);
}

BOOL SELVANE_STDCALL collect_windows(HWND window, LPARAM lparam) {
  auto* found = reinterpret_cast<std::vector<HWND>*>(lparam);
  found->push_back(window);
  return found->size() < found->capacity() ? TRUE : FALSE;
}

TEST_F(Windows, EnumWindowsYieldsTopLevelWindowsUntilTheCallbackStops) {
  // On posix the search looks at the windows of the user's other processes
  // too: those of this test's directory alone.
  const selvane::testing::PrivateWindowDirectory windows;
  const HWND parent = create();
  const HWND child = create(parent, WS_CHILD);
  std::vector<HWND> found;
  // Far more room than there are windows to find, so the callback never stops the search and
  // EnumWindows returns TRUE.
  found.reserve(100000);
  EXPECT_TRUE(EnumWindows(&collect_windows, reinterpret_cast<LPARAM>(&found)));
  EXPECT_NE(std::find(found.begin(), found.end(), parent), found.end());
  EXPECT_EQ(std::find(found.begin(), found.end(), child), found.end());

  DWORD process = 0;
  EXPECT_NE(GetWindowThreadProcessId(parent, &process), 0u);
  EXPECT_EQ(process, GetCurrentProcessId());

  std::vector<HWND> first;
  // With a capacity of 1, the first push gives 1 < 1, the callback returns FALSE, and EnumWindows
  // passes that on.
  first.reserve(1);
  EXPECT_FALSE(EnumWindows(&collect_windows, reinterpret_cast<LPARAM>(&first)));
  EXPECT_EQ(first.size(), 1u);
  DestroyWindow(parent);
}

TEST_F(Windows, FindWindowExFindsDirectChildrenByClassAndTitle) {
  const HWND parent = create();
  const HWND one = CreateWindowExW(0, wide(u"SelvaneConformance"), wide(u"one"), WS_CHILD, 0, 0, 1, 1, parent,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
  const HWND two = CreateWindowExW(0, wide(u"SelvaneConformance"), wide(u"two"), WS_CHILD, 0, 0, 1, 1, parent,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
  const HWND grandchild = create(one, WS_CHILD);
  ASSERT_NE(grandchild, nullptr);

  // All children of the class, one after the other; never the grandchild.
  std::vector<HWND> children;
  // Each search resumes after the child found last; null starts at the first child, and a null
  // result ends the loop.
  for (HWND c = nullptr; (c = FindWindowExW(parent, c, wide(u"selvaneconformance"), nullptr)) != nullptr;)
    children.push_back(c);
  // Both lists are sorted because the order among siblings isn't part of this test. A child found
  // twice would still make them differ.
  std::sort(children.begin(), children.end());
  std::vector<HWND> expected{one, two};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(children, expected);

  // Titles match without regard to case.
  EXPECT_EQ(FindWindowExW(parent, nullptr, nullptr, wide(u"TWO")), two);
  EXPECT_EQ(FindWindowExW(parent, nullptr, wide(u"SelvaneConformance"), wide(u"three")), nullptr);
  EXPECT_EQ(FindWindowExW(parent, nullptr, wide(u"NoSuchSelvaneClass"), nullptr), nullptr);
  DestroyWindow(parent);
}

TEST_F(Windows, ClassInfoTellsWhatWasRegistered) {
  WNDCLASSW wc{};
  ASSERT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), wide(u"selvaneCONFORMANCE"), &wc));
  EXPECT_EQ(wc.lpfnWndProc, &recording_procedure);
  EXPECT_EQ(wc.cbWndExtra, 8);
  SetLastError(0);
  EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), wide(u"NoSuchSelvaneClass"), &wc));
  expect_last_error(ERROR_CLASS_DOES_NOT_EXIST);

  // The system's arrow cursor is one cursor.
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), LoadCursorW(nullptr, IDC_ARROW));
}

TEST(Modules, FileNameIsTheExecutablesFullPathAndIsCutToTheBuffer) {
  WCHAR path[4096] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
  const std::u16string full(selvane::platform::utf16(path), length);
  // More than 5 characters, so the 5-unit buffer below really cuts the path and full[4] exists.
  ASSERT_GT(length, 5u);
  EXPECT_NE(full.find(u"selvane_tests"), std::u16string::npos);
  EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), path, 4096), length);

  // One unit more than the call is told about: the '#' in small[5] must survive, which shows that
  // nothing is written past the given size.
  WCHAR small[6];
  std::fill(std::begin(small), std::end(small), u'#');
  SetLastError(0);
  // A cut path returns the buffer size, 5, not the number of characters before the terminator.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(selvane::platform::utf16(small), 4), full.substr(0, 4));
  // Windows ends the cut path with a terminator; Wine fills the buffer with
  // path characters as Windows XP did.
#if defined(_WIN32)
  EXPECT_TRUE(small[4] == 0 || static_cast<char16_t>(small[4]) == full[4]);
#else
  EXPECT_EQ(small[4], 0);
#endif
  EXPECT_EQ(small[5], u'#');
}

}  // namespace
