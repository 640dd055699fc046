#include <gtest/gtest.h>

#include "selvane/platform/win32api.hpp"
#include "tests/support/test_window.hpp"
#if !defined(_WIN32)
#include "selvane/platform/posix/test_hooks.hpp"
#endif

namespace {

using selvane::platform::wide;

TEST(Menus, ItemsSubMenusAndDestruction) {
  const HMENU menu = CreatePopupMenu();
  const HMENU sub = CreatePopupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 0);
  EXPECT_TRUE(AppendMenuW(menu, MF_STRING, 11, wide(u"first")));
  EXPECT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenuW(sub, MF_STRING | MF_GRAYED, 21, wide(u"inner")));
  EXPECT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), wide(u"more")));
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(GetMenuItemID(menu, 0), 11u);
  EXPECT_EQ(GetMenuItemID(menu, 2), 0xFFFFFFFFu);
  EXPECT_EQ(GetSubMenu(menu, 2), sub);
  EXPECT_EQ(GetSubMenu(menu, 0), nullptr);

  // Destroying a menu destroys its sub-menus.
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_FALSE(DestroyMenu(menu));
}

TEST(Menus, TrackPopupMenuNeedsAMenuAndAnOwner) {
  selvane::testing::TestWindow owner;
  SetLastError(0);
  EXPECT_FALSE(TrackPopupMenu(nullptr, TPM_VERTICAL, 0, 0, 0, owner.handle(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST(Menus, ShownMenuTellsItsOwnerAndCloses) {
  selvane::testing::TestWindow owner;
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 5, wide(u"item"));
  bool ran = false;
  selvane::testing::close_next_popup_menu(owner, [&] { ran = true; });
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_VERTICAL, 1, 2, 0, owner.handle(), nullptr));
  EXPECT_TRUE(ran);
  ASSERT_EQ(owner.messages_of(WM_INITMENUPOPUP).size(), 1u);
  EXPECT_EQ(owner.messages_of(WM_INITMENUPOPUP)[0].wparam, reinterpret_cast<WPARAM>(menu));
  EXPECT_EQ(owner.messages_of(WM_ENTERMENULOOP).size(), 1u);
  EXPECT_EQ(owner.messages_of(WM_EXITMENULOOP).size(), 1u);
  EXPECT_TRUE(owner.messages_of(WM_COMMAND).empty());
  DestroyMenu(menu);
}

#if !defined(_WIN32)

// The posix hook plays the user: the chosen command reaches the owner.
TEST(PosixMenus, ChosenItemReachesTheOwnerAsWmCommand) {
  selvane::testing::TestWindow owner;
  const HMENU menu = CreatePopupMenu();
  const HMENU sub = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 5, wide(u"item"));
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 6, wide(u"grayed"));
  AppendMenuW(sub, MF_STRING, 7, wide(u"inner"));
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), wide(u"more"));

  const struct {
    UINT choice;
    UINT flags;
    BOOL answer;
    int commands;
  } cases[] = {
      {7, TPM_VERTICAL, TRUE, 1},                 // an item of a sub-menu
      {6, TPM_VERTICAL, TRUE, 0},                 // grayed: as if dismissed
      {99, TPM_VERTICAL, TRUE, 0},                // no such item
      {5, TPM_RETURNCMD, 5, 0},                   // answered, not sent
      {5, TPM_VERTICAL | TPM_NONOTIFY, TRUE, 0},  // no notification at all
  };
  for (const auto& c : cases) {
    owner.clear_messages();
    selvane::platform::posix::set_popup_menu_handler(
        [&](HMENU shown, UINT flags, int x, int y, HWND shown_owner) -> UINT {
          EXPECT_EQ(shown, menu);
          EXPECT_EQ(flags, c.flags);
          EXPECT_EQ(x, 3);
          EXPECT_EQ(y, 4);
          EXPECT_EQ(shown_owner, owner.handle());
          return c.choice;
        });
    EXPECT_EQ(TrackPopupMenu(menu, c.flags, 3, 4, 0, owner.handle(), nullptr), c.answer) << c.choice;
    const auto commands = owner.messages_of(WM_COMMAND);
    ASSERT_EQ(static_cast<int>(commands.size()), c.commands) << c.choice;
    if (c.commands == 1) {
      EXPECT_EQ(LOWORD(commands[0].wparam), c.choice);
    }
  }
  selvane::platform::posix::set_popup_menu_handler(nullptr);
  DestroyMenu(menu);
}

#endif

}  // namespace
