// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "selvane/platform/win32api.hpp"
#include "tests/support/test_window.hpp"
#if !defined(_WIN32)
#include "selvane/platform/posix/test_hooks.hpp"
#endif

namespace {

using selvane::platform::wide;

// Covers popup menus from building to showing: items and sub-menus, what GetMenuItemInfoW reports,
// the default item, refused cycles, and the messages an owner gets while a menu is tracked. The
// item tests read items back through describe(), which bundles result, last error and text. A
// sub-menu belongs to its parent once appended, so the tests destroy only the top menu. Showing a
// menu blocks, so the code that closes it or chooses from it is set up beforehand.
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
  // An item that opens a sub-menu has no command id and answers with all bits set.
  EXPECT_EQ(GetMenuItemID(menu, 2), 0xFFFFFFFFu);
  EXPECT_EQ(GetSubMenu(menu, 2), sub);
  EXPECT_EQ(GetSubMenu(menu, 0), nullptr);

  // Destroying a menu destroys its sub-menus.
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  // The handle died with the first call, so destroying it again fails.
  EXPECT_FALSE(DestroyMenu(menu));
}

// What GetMenuItemInfoW tells of one item, asked for every field the
// library reads.
struct item_info {
  BOOL ok = FALSE;
  DWORD error = 0;
  MENUITEMINFOW info{};
  std::u16string text;
};

// Looks the item up by position or by command id, as by_position says. cch is the capacity
// announced for the text and must not exceed the 100 characters of the buffer.
item_info describe(HMENU menu, UINT item, BOOL by_position, UINT cch = 100) {
  item_info out;
  char16_t buffer[100] = {};
  out.info.cbSize = sizeof(MENUITEMINFOW);
  out.info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_STRING | MIIM_FTYPE;
  out.info.dwTypeData = selvane::platform::wide(buffer);
  // Goes in as the capacity of the buffer and comes back as the length of the text.
  out.info.cch = cch;
  SetLastError(0);
  out.ok = GetMenuItemInfoW(menu, item, by_position, &out.info);
  out.error = GetLastError();
  // Copied because dwTypeData points into the local buffer, which is gone after the return;
  // callers use text and leave that pointer alone.
  out.text = buffer;
  return out;
}

// Owns a menu for one test.
struct owned_menu {
  HMENU handle = CreatePopupMenu();
  // Takes every sub-menu still attached with it.
  ~owned_menu() { DestroyMenu(handle); }
};

TEST(MenuItemInfo, DescribesTypesStatesAndSubMenus) {
  const owned_menu menu;
  const HMENU sub = CreatePopupMenu();
  const HMENU empty = CreatePopupMenu();
  AppendMenuW(menu.handle, MF_STRING, 11, wide(u"first"));
  AppendMenuW(menu.handle, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu.handle, MF_STRING | MF_GRAYED, 12, wide(u"grayed"));
  AppendMenuW(menu.handle, MF_STRING | MF_DISABLED, 13, wide(u"disabled"));
  AppendMenuW(menu.handle, MF_STRING | MF_CHECKED, 14, wide(u"checked"));
  AppendMenuW(sub, MF_STRING, 21, wide(u"inner"));
  AppendMenuW(menu.handle, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), wide(u"more"));
  AppendMenuW(menu.handle, MF_POPUP, reinterpret_cast<UINT_PTR>(empty), wide(u"empty"));
  // Chosen by command id, which is why the row for item 14 expects the default state beside the
  // check mark.
  ASSERT_TRUE(SetMenuDefaultItem(menu.handle, 14, FALSE));

  const struct {
    UINT position;
    UINT type, state, id;
    HMENU submenu;
    const char16_t* text;
  } rows[] = {
      {0, MFT_STRING, 0, 11, nullptr, u"first"},
      {1, MFT_SEPARATOR, MFS_GRAYED, 0, nullptr, u""},  // separators count as grayed
      {2, MFT_STRING, MF_GRAYED, 12, nullptr, u"grayed"},
      {3, MFT_STRING, MF_DISABLED, 13, nullptr, u"disabled"},
      {4, MFT_STRING, MFS_CHECKED | MFS_DEFAULT, 14, nullptr, u"checked"},
      {5, MFT_STRING, 0, 0, sub, u"more"},
      {6, MFT_STRING, 0, 0, empty, u"empty"},
  };
  for (const auto& row : rows) {
    const item_info item = describe(menu.handle, row.position, TRUE);
    ASSERT_TRUE(item.ok) << row.position;
    EXPECT_EQ(item.info.fType, row.type) << row.position;
    EXPECT_EQ(item.info.fState, row.state) << row.position;
    // A popup item was appended with its sub-menu's handle in place of an id, so its id is not
    // compared and the 0 in those rows is only a filler.
    if (row.submenu == nullptr) {
      EXPECT_EQ(item.info.wID, row.id) << row.position;
    }
    EXPECT_EQ(item.info.hSubMenu, row.submenu) << row.position;
    EXPECT_EQ(item.info.hbmpChecked, nullptr);
    EXPECT_EQ(item.info.hbmpUnchecked, nullptr);
    EXPECT_EQ(item.text, row.text) << row.position;
    EXPECT_EQ(item.info.cch, std::u16string_view(row.text).size()) << row.position;
  }
}

TEST(MenuItemInfo, TextIsCutToTheBufferAndCountedWithoutOne) {
  const owned_menu menu;
  std::u16string caption;
  // 150 characters, more than the buffer of 100 holds; the running alphabet would show a cut in
  // the wrong place.
  for (int i = 0; i < 150; ++i) caption += static_cast<char16_t>(u'a' + i % 26);
  AppendMenuW(menu.handle, MF_STRING, 15, wide(caption));

  // One of the 100 places goes to the terminator, which leaves 99 characters, and the count is
  // that of the cut text.
  const item_info cut = describe(menu.handle, 0, TRUE);
  ASSERT_TRUE(cut.ok);
  EXPECT_EQ(cut.text, caption.substr(0, 99));
  EXPECT_EQ(cut.info.cch, 99u);

  // With a capacity of 0 the count is that of the whole caption, so a caller can ask first and
  // then allocate.
  const item_info length_only = describe(menu.handle, 0, TRUE, 0);
  ASSERT_TRUE(length_only.ok);
  EXPECT_EQ(length_only.text, u"");  // nothing copied
  EXPECT_EQ(length_only.info.cch, 150u);
}

TEST(MenuItemInfo, FindsCommandsInSubMenusAndFailsForMissingItems) {
  const owned_menu menu;
  const HMENU sub = CreatePopupMenu();
  AppendMenuW(menu.handle, MF_STRING, 11, wide(u"first"));
  AppendMenuW(sub, MF_STRING, 21, wide(u"inner"));
  AppendMenuW(menu.handle, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), wide(u"more"));

  // A search by command id goes down into sub-menus: 21 exists only in the inner one.
  const item_info inner = describe(menu.handle, 21, FALSE);
  ASSERT_TRUE(inner.ok);
  EXPECT_EQ(inner.text, u"inner");

  // No item has command 99, and position 2 is one past the two items at 0 and 1.
  for (const auto& [item, by_position] : {std::pair<UINT, BOOL>{99, FALSE}, {2, TRUE}}) {
    const item_info missing = describe(menu.handle, item, by_position);
    EXPECT_FALSE(missing.ok) << item;
    EXPECT_EQ(missing.error, static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND)) << item;
  }
  // A handle that was once valid, to test a destroyed menu and not just a null one.
  const HMENU gone = CreatePopupMenu();
  DestroyMenu(gone);
  const item_info no_menu = describe(gone, 0, TRUE);
  EXPECT_FALSE(no_menu.ok);
#if !defined(_WIN32)
  EXPECT_EQ(no_menu.error, static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
#endif

  MENUITEMINFOW wrong_size{};
  wrong_size.cbSize = offsetof(MENUITEMINFOW, cch);  // neither the size nor the old one
  // The mask is a valid one, so the size alone is the reason for the failure.
  wrong_size.fMask = MIIM_ID;
  EXPECT_FALSE(GetMenuItemInfoW(menu.handle, 0, TRUE, &wrong_size));
}

TEST(MenuItemInfo, AMenuHasOneDefaultItem) {
  const owned_menu menu;
  const HMENU sub = CreatePopupMenu();
  AppendMenuW(menu.handle, MF_STRING, 11, wide(u"a"));
  AppendMenuW(menu.handle, MF_STRING, 12, wide(u"b"));
  AppendMenuW(sub, MF_STRING, 21, wide(u"inner"));
  AppendMenuW(menu.handle, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), wide(u"more"));
  const auto is_default = [&](UINT position) {
    return (describe(menu.handle, position, TRUE).info.fState & MFS_DEFAULT) != 0;
  };

  // Sets item 0 by command, then item 1 by position; the second call must take the state away from
  // the first item.
  EXPECT_TRUE(SetMenuDefaultItem(menu.handle, 11, FALSE));
  EXPECT_TRUE(SetMenuDefaultItem(menu.handle, 1, TRUE));
  EXPECT_FALSE(is_default(0));
  EXPECT_TRUE(is_default(1));
  // An item of -1 clears the default without choosing another.
  EXPECT_TRUE(SetMenuDefaultItem(menu.handle, static_cast<UINT>(-1), FALSE));
  EXPECT_FALSE(is_default(1));

  // An item that is not there fails, and the old default is gone all the
  // same.
  EXPECT_TRUE(SetMenuDefaultItem(menu.handle, 0, TRUE));
  EXPECT_FALSE(SetMenuDefaultItem(menu.handle, 21, FALSE));  // a command of the sub-menu
  EXPECT_FALSE(is_default(0));
  // Set again because the failed call above removed it; otherwise the next check would prove
  // nothing.
  EXPECT_TRUE(SetMenuDefaultItem(menu.handle, 0, TRUE));
  EXPECT_FALSE(SetMenuDefaultItem(menu.handle, 77, FALSE));
  EXPECT_FALSE(is_default(0));
}

TEST(Menus, AMenuCannotContainItself) {
  const owned_menu menu;
  const HMENU inner = CreatePopupMenu();
  // Attached first, so that appending the top menu to inner closes a loop through a child, while
  // the next line tries the direct one.
  ASSERT_TRUE(AppendMenuW(menu.handle, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), wide(u"inner")));
  EXPECT_FALSE(AppendMenuW(menu.handle, MF_POPUP, reinterpret_cast<UINT_PTR>(menu.handle), wide(u"self")));
  EXPECT_FALSE(AppendMenuW(inner, MF_POPUP, reinterpret_cast<UINT_PTR>(menu.handle), wide(u"top")));
#if !defined(_WIN32)
  // Wine leaves a stray item behind in `inner` after the refusal.
  EXPECT_EQ(GetMenuItemCount(inner), 0);
#endif
  // However deep the menu it would hang below.
  HMENU bottom = inner;
  // Builds a chain of 200 menus below inner, so that the refusal has to hold far from the top. All
  // of them go with the owned menu.
  for (int depth = 0; depth < 200; ++depth) {
    const HMENU next = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(bottom, MF_POPUP, reinterpret_cast<UINT_PTR>(next), wide(u"down")));
    bottom = next;
  }
  EXPECT_FALSE(AppendMenuW(bottom, MF_POPUP, reinterpret_cast<UINT_PTR>(menu.handle), wide(u"top")));
}

TEST(Menus, TrackPopupMenuNeedsAMenuAndAnOwner) {
  // The owner is a real window, which leaves the null menu as the only thing wrong with the call.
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
  // Arranged before the menu is shown, since TrackPopupMenu does not return until the menu has
  // closed.
  selvane::testing::close_next_popup_menu(owner, [&] { ran = true; });
  // True although nothing was chosen: without TPM_RETURNCMD the result tells that the menu was
  // shown, not that an item was picked.
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_VERTICAL, 1, 2, 0, owner.handle(), nullptr));
  EXPECT_TRUE(ran);
  ASSERT_EQ(owner.messages_of(WM_INITMENUPOPUP).size(), 1u);
  EXPECT_EQ(owner.messages_of(WM_INITMENUPOPUP)[0].wparam, reinterpret_cast<WPARAM>(menu));
  EXPECT_EQ(owner.messages_of(WM_ENTERMENULOOP).size(), 1u);
  EXPECT_EQ(owner.messages_of(WM_EXITMENULOOP).size(), 1u);
  // A menu closed without a choice sends no command.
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
    // Holds the chosen command id instead of a truth value when TPM_RETURNCMD is set, hence the 5
    // in that row.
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
    // One owner serves all the cases, so commands of an earlier case would spoil the count.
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
    // Must stop the test on a mismatch, as the first command is read just below.
    ASSERT_EQ(static_cast<int>(commands.size()), c.commands) << c.choice;
    if (c.commands == 1) {
      EXPECT_EQ(LOWORD(commands[0].wparam), c.choice);
    }
  }
  // The handler refers to locals of this test, so it must be gone before they are.
  selvane::platform::posix::set_popup_menu_handler(nullptr);
  DestroyMenu(menu);
}

#endif

}  // namespace
