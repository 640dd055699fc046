// SPDX-License-Identifier: MIT
#include "selvane/plugins/plugin_menu.hpp"

#include <algorithm>
#include <vector>

#include "selvane/boundary/binding.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/engine/engine_window_scope.hpp"
#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {
namespace {

constexpr UINT caption_capacity = 100;
constexpr UINT item_fields = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_STRING | MIIM_FTYPE;
constexpr UINT command_message = 0x0111;  // WM_COMMAND

using Slots = CPluginMenuItem::Slots;

// The menus above the one being read, so that a menu that holds itself
// (Windows refuses one, but the menu is the engine's) or a tree deeper than
// any menu a user can open ends the walk instead of the stack.
using Ancestors = std::vector<HMENU>;
constexpr std::size_t deepest_menu = 64;

std::shared_ptr<CPluginMenuItem> item_at(HMENU menu, int position, Ancestors& above);

// Fills the sub-items of `parent` from `menu`.
void fill(CPluginMenuItem& parent, HMENU menu, Ancestors& above) {
  // A failed count (-1) counts as no items.
  const int count = std::max(GetMenuItemCount(menu), 0);
  parent.m_SubItems = std::make_shared<Slots>(static_cast<std::size_t>(count));
  above.push_back(menu);
  for (int position = 0; position < count; ++position)
    (*parent.m_SubItems)[static_cast<std::size_t>(position)] = item_at(menu, position, above);
  above.pop_back();
}

// A new item for the entry at `position`, or none when Windows cannot
// describe it.
std::shared_ptr<CPluginMenuItem> item_at(HMENU menu, int position, Ancestors& above) {
  char16_t caption[caption_capacity] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = item_fields;
  info.dwTypeData = selvane::platform::wide(caption);
  info.cch = caption_capacity;
  if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return nullptr;

  auto item = std::make_shared<CPluginMenuItem>();
  item->m_bSeparator = (info.fType & MFT_SEPARATOR) != 0;
  if (item->m_bSeparator) return item;
  item->m_ID = static_cast<std::int32_t>(info.wID);
  item->m_bChecked = (info.fState & MFS_CHECKED) != 0;
  item->m_bDefault = (info.fState & MFS_DEFAULT) != 0;
  // MFS_DISABLED and MFS_GRAYED are one value; either low bit means both.
  item->m_bDisabled = (info.fState & 0x3) != 0;
  item->m_bGrayed = item->m_bDisabled;
  item->m_Capttion = selvane::packed::read_units(caption, caption_capacity);
  const HMENU sub = info.hSubMenu;
  // An empty sub-menu, or one whose count fails, leaves none; so does one
  // that is its own ancestor or lies too deep.
  const bool walkable = above.size() < deepest_menu && std::find(above.begin(), above.end(), sub) == above.end();
  if (sub != nullptr && walkable && GetMenuItemCount(sub) > 0) fill(*item, sub, above);
  return item;
}

}  // namespace

std::shared_ptr<CPluginMenuItem> CPluginMenuItem::GetPluginsMenuTree() {
  const HMENU menu = selvane::engine::api().Engine_GetPluginsMenu();
  if (menu == nullptr) return nullptr;
  auto root = std::make_shared<CPluginMenuItem>();
  root->FromHMenu(menu);
  return root;
}

void CPluginMenuItem::MenuClick(std::int32_t id) {
  const selvane::detail::engine_window_scope open_window;
  // The same message the engine gets when the item is chosen in its menu;
  // the answer means nothing here.
  (void)selvane::engine::api().Engine_SendModuleMessage(command_message, static_cast<std::uint32_t>(id), 0);
}

void CPluginMenuItem::FromHMenu(HMENU menu) {
  Ancestors above;
  fill(*this, menu, above);
}

}  // namespace SelvaneEngine
