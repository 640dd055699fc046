// SPDX-License-Identifier: MIT
// The main window a posix player makes for the engine: a top-level window of
// the library's window system, which the engine's windows become children of.

#include <gtest/gtest.h>

#include <string>

#include "selvane/platform/posix/main_window.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {
namespace {

// Checks the life of the posix main window: creation with a title, ownership by this process, and
// destruction together with its children. Windows are made through create_main_window and examined
// with ordinary window calls, so the tests see what the engine would see. title_of reads at most
// 63 characters and gives an empty string when there is no title.
std::u16string title_of(HWND window) {
  char16_t buffer[64] = {};
  const int length = GetWindowTextW(window, wide(buffer), 64);
  return std::u16string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

TEST(PosixMainWindow, IsATopLevelWindowOfTheCallerWithItsTitle) {
  const HostWindow first = create_main_window(u"Player \u00e9");
  const HostWindow second = create_main_window(u"Second");
  ASSERT_NE(first.handle, nullptr);
  ASSERT_NE(second.handle, nullptr);
  EXPECT_NE(first.handle, second.handle);
  EXPECT_TRUE(IsWindow(first.handle));
  EXPECT_EQ(GetParent(first.handle), nullptr);
  EXPECT_EQ(title_of(first.handle), u"Player \u00e9");
  EXPECT_EQ(title_of(second.handle), u"Second");
  DWORD process = 0;
  (void)GetWindowThreadProcessId(first.handle, &process);
  EXPECT_EQ(process, GetCurrentProcessId());
  destroy_main_window(first);
  destroy_main_window(second);
  EXPECT_FALSE(IsWindow(first.handle));
  EXPECT_FALSE(IsWindow(second.handle));
}

TEST(PosixMainWindow, DestroyingTakesItsChildrenAndIsHarmlessTwiceOrForNone) {
  const HostWindow main = create_main_window(u"Player");
  ASSERT_NE(main.handle, nullptr);
  // The class is looked up by name, so it must be registered by now; the main window is created
  // first.
  HWND child = CreateWindowExW(0, wide(u"SelvaneMainWindow"), wide(u"child"), WS_CHILD, 0, 0, 10, 10, main.handle,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), main.handle);
  destroy_main_window(main);
  EXPECT_FALSE(IsWindow(main.handle));
  EXPECT_FALSE(IsWindow(child));
  // The handle is stale by now, and the next one is null; both calls need only return without
  // harm.
  destroy_main_window(main);
  destroy_main_window(HostWindow{});
}

}  // namespace
}  // namespace selvane::platform::posix
