// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The engine's plug-in menu as a tree of plain items, for applications that
/// draw the menu with their own controls.

#include <cstdint>
#include <memory>
#include <vector>

#include "selvane/core/text.hpp"
#include "selvane/core/handles.hpp"

namespace SelvaneEngine {

/// One item of the plug-in menu, or the root of the tree, whose sub-items
/// are the menu's top level. A snapshot: it does not follow later changes of
/// the engine's menu.
class CPluginMenuItem {
 public:
  using Slots = std::vector<std::shared_ptr<CPluginMenuItem>>;  ///< sub-items in menu order

  selvane::Text m_Capttion;  ///< at most 99 characters; none for a separator
  bool m_bChecked = false;  ///< the item carries a check mark
  bool m_bDefault = false;  ///< the menu's default item
  bool m_bSeparator = false;  ///< a separator line: nothing else is filled
  bool m_bDisabled = false;  ///< disabled or grayed
  bool m_bGrayed = false;  ///< always the same as m_bDisabled
  std::int32_t m_ID = 0;  ///< the command MenuClick sends
  /// The sub-menu's items in menu order; none without a sub-menu or for an
  /// empty one. A slot is none where Windows could not describe the item.
  std::shared_ptr<Slots> m_SubItems;

  /// An empty item: no caption, every flag false, id 0, no sub-items.
  CPluginMenuItem() = default;

  /// A new tree of the engine's plug-in menu, or none when the engine has no
  /// plug-in menu. The menu stays the engine's, unchanged.
  [[nodiscard]] static std::shared_ptr<CPluginMenuItem> GetPluginsMenuTree();

  /// Runs the command `id` of the menu, as choosing its item in the native
  /// menu would. A plug-in window it opens counts as an engine window while
  /// the call lasts.
  static void MenuClick(std::int32_t id);

  /// Library-internal: fills m_SubItems with the items of `menu`, walking
  /// their sub-menus to any depth. A menu whose count fails gives an empty
  /// array.
  void FromHMenu(selvane::menu_handle menu);
};

}  // namespace SelvaneEngine
