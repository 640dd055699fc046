// SPDX-License-Identifier: MIT
#include "selvane/plugins/plugin_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selvane/engine/engine.hpp"
#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using selvane::platform::wide;
using selvane::testing::FakeEngine;

// The engine's plug-in menu, made with the platform's own menu functions.
class PluginMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler reads `menu` at the time of the call, so a test can go on adding items until it
    // asks for the tree.
    fake.Engine_GetPluginsMenu = [this] { return menu; };
  }
  void TearDown() override {
    // Destroying a menu also destroys the sub-menus attached to it, so a test frees no popup that
    // append_popup has hung into the tree.
    if (menu != nullptr) DestroyMenu(menu);
  }

  void append(HMENU to, UINT flags, UINT_PTR id, const std::u16string& text) const {
    // An empty text goes as a null pointer, which suits a separator. A failed assertion leaves
    // this helper and not the test that called it.
    ASSERT_TRUE(AppendMenuW(to, flags, id, text.empty() ? nullptr : wide(text)));
  }
  void append_popup(HMENU to, HMENU sub, const std::u16string& text) const {
    ASSERT_TRUE(AppendMenuW(to, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), wide(text)));
  }

  [[nodiscard]] static std::shared_ptr<CPluginMenuItem> slot(const CPluginMenuItem& item, std::size_t i) {
    // A missing slot is recorded as a failure and answered with an empty item, so the caller can
    // go on without a bad index. An entry that exists is handed back as it is, even if it is null.
    if (!item.m_SubItems || i >= item.m_SubItems->size()) {
      ADD_FAILURE() << "no slot " << i;
      return std::make_shared<CPluginMenuItem>();
    }
    return item.m_SubItems->at(i);
  }

  FakeEngine fake;
  HMENU menu = CreatePopupMenu();
};

// Positions in m_SubItems must match positions in the menu: were the separator skipped, Teletext
// would move from slot 2 to slot 1.
TEST_F(PluginMenuTest, ASeparatorBetweenTwoCommandsIsASlotOfItsOwn) {
  append(menu, MF_STRING, 101, u"Scheduler");
  append(menu, MF_SEPARATOR, 0, u"");
  append(menu, MF_STRING, 102, u"Teletext");

  const auto root = CPluginMenuItem::GetPluginsMenuTree();

  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->m_Capttion, std::nullopt);  // the root is an empty item
  ASSERT_NE(root->m_SubItems, nullptr);
  ASSERT_EQ(root->m_SubItems->size(), 3u);
  const auto first = slot(*root, 0);
  const auto separator = slot(*root, 1);
  const auto last = slot(*root, 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(separator, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(first->m_Capttion, u"Scheduler");
  EXPECT_EQ(first->m_ID, 101);
  EXPECT_FALSE(first->m_bSeparator);
  EXPECT_EQ(first->m_SubItems, nullptr);
  EXPECT_TRUE(separator->m_bSeparator);
  EXPECT_EQ(separator->m_ID, 0);
  EXPECT_EQ(separator->m_Capttion, std::nullopt);
  EXPECT_FALSE(separator->m_bDisabled);  // nothing but the separator flag
  EXPECT_EQ(last->m_Capttion, u"Teletext");
  EXPECT_EQ(last->m_ID, 102);
}

// Graying and disabling come out as one state: either flag sets both m_bDisabled and m_bGrayed, as
// the first three rows expect.
TEST_F(PluginMenuTest, StatesBecomeFlags) {
  append(menu, MF_STRING | MF_GRAYED | MF_DISABLED, 1, u"both");
  append(menu, MF_STRING | MF_GRAYED, 2, u"grayed");
  append(menu, MF_STRING | MF_DISABLED, 3, u"disabled");
  append(menu, MF_STRING | MF_CHECKED, 4, u"checked");
  append(menu, MF_STRING, 5, u"default");
  // FALSE makes 5 an item id and not a position; that item stands at position 4, since the ids
  // start at 1 and positions at 0.
  ASSERT_TRUE(SetMenuDefaultItem(menu, 5, FALSE));

  const auto root = CPluginMenuItem::GetPluginsMenuTree();
  ASSERT_NE(root, nullptr);

  const struct {
    std::size_t position;
    bool checked, is_default, disabled;
  } rows[] = {
      {0, false, false, true}, {1, false, false, true}, {2, false, false, true},
      {3, true, false, false}, {4, false, true, false},
  };
  for (const auto& row : rows) {
    const auto item = slot(*root, row.position);
    ASSERT_NE(item, nullptr) << row.position;
    EXPECT_EQ(item->m_bChecked, row.checked) << row.position;
    EXPECT_EQ(item->m_bDefault, row.is_default) << row.position;
    EXPECT_EQ(item->m_bDisabled, row.disabled) << row.position;
    EXPECT_EQ(item->m_bGrayed, row.disabled) << row.position;
    EXPECT_FALSE(item->m_bSeparator) << row.position;
  }
}

TEST_F(PluginMenuTest, SubMenusAreWalkedToAnyDepthAndEmptyOnesGiveNone) {
  const HMENU empty = CreatePopupMenu();
  const HMENU level1 = CreatePopupMenu();
  const HMENU level2 = CreatePopupMenu();
  append(level2, MF_STRING, 300, u"deep");
  append_popup(level1, level2, u"level 2");
  append_popup(menu, level1, u"level 1");
  // A popup without items gives a null m_SubItems, unlike the root, which has an empty array when
  // the plug-in menu itself is empty.
  append_popup(menu, empty, u"nothing here");

  const auto root = CPluginMenuItem::GetPluginsMenuTree();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->m_SubItems->size(), 2u);

  const auto one = slot(*root, 0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->m_Capttion, u"level 1");
  ASSERT_NE(one->m_SubItems, nullptr);
  ASSERT_EQ(one->m_SubItems->size(), 1u);
  const auto two = slot(*one, 0);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->m_Capttion, u"level 2");
  ASSERT_NE(two->m_SubItems, nullptr);
  const auto deep = slot(*two, 0);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->m_Capttion, u"deep");
  EXPECT_EQ(deep->m_ID, 300);
  EXPECT_EQ(deep->m_SubItems, nullptr);

  const auto nothing = slot(*root, 1);
  ASSERT_NE(nothing, nullptr);
  EXPECT_EQ(nothing->m_Capttion, u"nothing here");
  EXPECT_EQ(nothing->m_SubItems, nullptr);  // none, not an empty array

  // The walk leaves the engine's menu as it was.
  EXPECT_TRUE(IsMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(GetSubMenu(menu, 0), level1);
}

// The engine's menu is walked to a depth no user can open and no further,
// so no menu of any depth runs the walk out of stack.
TEST_F(PluginMenuTest, AMenuDeeperThanAnyUserOpensIsWalkedToDepth64) {
  // Each turn hangs a new popup, holding one command, under the previous one. The next popup is
  // appended after that command, so the way down is the last item of its level.
  HMENU bottom = menu;
  for (int depth = 0; depth < 100; ++depth) {
    const HMENU next = CreatePopupMenu();
    append(next, MF_STRING, 1, u"x");
    append_popup(bottom, next, u"down");
    bottom = next;
  }
  const auto root = CPluginMenuItem::GetPluginsMenuTree();
  ASSERT_NE(root, nullptr);
  int depth = 0;
  // Counts lists of items, the root's own being the first, by following the last item down. The
  // menu has 100 popups to follow, so a count of 64 comes from the walk's limit and not from the
  // menu's end.
  for (auto item = root; item->m_SubItems && !item->m_SubItems->empty(); item = item->m_SubItems->back()) ++depth;
  EXPECT_EQ(depth, 64);
}

TEST_F(PluginMenuTest, CaptionsAreCutTo99Characters) {
  std::u16string caption;
  // The letters run from a to z and repeat, so a cut in the wrong place shows: the last character
  // kept is at index 98, and 98 % 26 = 20 gives u. The second caption has exactly 99 characters
  // and must lose none.
  for (int i = 0; i < 150; ++i) caption += static_cast<char16_t>(u'a' + i % 26);
  append(menu, MF_STRING, 1, caption);
  append(menu, MF_STRING, 2, std::u16string(99, u'x'));

  const auto root = CPluginMenuItem::GetPluginsMenuTree();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(slot(*root, 0)->m_Capttion, caption.substr(0, 99));
  EXPECT_EQ(slot(*root, 1)->m_Capttion, std::u16string(99, u'x'));
}

TEST_F(PluginMenuTest, NoPluginMenuGivesNoTreeAndAnEmptyOneAnEmptyRoot) {
  const auto empty_root = CPluginMenuItem::GetPluginsMenuTree();
  ASSERT_NE(empty_root, nullptr);
  ASSERT_NE(empty_root->m_SubItems, nullptr);
  EXPECT_TRUE(empty_root->m_SubItems->empty());

  // A null handle means there is no menu and gives no tree, where the empty popup above gave a
  // root with an empty array.
  fake.Engine_GetPluginsMenu = [] { return HMENU{}; };
  EXPECT_EQ(CPluginMenuItem::GetPluginsMenuTree(), nullptr);
}

TEST(PluginMenuClick, SendsWmCommandWhileCountingAsAnEngineWindow) {
  FakeEngine fake;
  std::vector<std::vector<std::uint32_t>> messages;
  std::vector<bool> shown;
  fake.Engine_SendModuleMessage = [&](std::uint32_t message, std::uint32_t wparam, std::uint32_t lparam) {
    messages.push_back({message, wparam, lparam});
    // Sampled inside the call, so it shows that MenuClick counts an engine window before it sends
    // the message; afterwards the state must be false again.
    shown.push_back(Engine::IsEngineWindowsShow());
    return 0xFFFFFFFFu;  // not used
  };

  CPluginMenuItem::MenuClick(123);
  CPluginMenuItem::MenuClick(-1);

  // 0x111 is WM_COMMAND, with the item's id in wparam and 0 in lparam. The id -1 goes out as
  // 0xFFFFFFFF, its bits unchanged.
  EXPECT_EQ(messages, (std::vector<std::vector<std::uint32_t>>{{0x111, 123, 0}, {0x111, 0xFFFFFFFF, 0}}));
  EXPECT_EQ(shown, (std::vector<bool>{true, true}));
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
}

}  // namespace
}  // namespace SelvaneEngine
