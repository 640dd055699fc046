// SPDX-License-Identifier: MIT
// The plug-in menu tree made from any menu: up to eight menus, filled from
// the input three bytes an item (kind and state flags, menu, id or the menu
// to hang below), sub-menus wherever the menu functions accept them.

#include <vector>

#include "selvane/plugins/plugin_menu.hpp"
#include "selvane/platform/win32api.hpp"

namespace {

std::size_t count_items(const SelvaneEngine::CPluginMenuItem& item, int depth) {
  if (depth > 64) __builtin_trap();  // deeper than any menu the input can build
  std::size_t count = 1;
  if (item.m_SubItems)
    for (const auto& sub : *item.m_SubItems)
      if (sub) count += count_items(*sub, depth + 1);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<HMENU> menus(8);
  for (auto& menu : menus) menu = CreatePopupMenu();
  const UINT states[] = {MF_STRING, MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_DEFAULT, MF_STRING | MF_CHECKED | MF_GRAYED};
  static const char16_t caption[] = u"An item with a caption longer than any engine would give it, and then some more text to pass a hundred characters";
  for (std::size_t i = 0; i + 2 < size && i < 3 * 64; i += 3) {
    const HMENU menu = menus[data[i + 1] % menus.size()];
    const UINT state = states[data[i] % std::size(states)];
    if ((data[i] & 0x80) != 0) {
      // Hangs another menu below this one; the functions refuse what they must.
      AppendMenuW(menu, MF_POPUP | (state & ~MF_SEPARATOR), reinterpret_cast<UINT_PTR>(menus[data[i + 2] % menus.size()]),
                  selvane::platform::wide(caption + (data[i + 2] % 100)));
    } else {
      AppendMenuW(menu, state, data[i + 2], (state & MF_SEPARATOR) ? nullptr : selvane::platform::wide(caption + (data[i + 2] % 100)));
    }
  }
  SelvaneEngine::CPluginMenuItem root;
  root.FromHMenu(menus[0]);
  (void)count_items(root, 0);
  // Menus hung below others go with them; destroy what is left.
  for (const HMENU menu : menus)
    if (IsMenu(menu)) DestroyMenu(menu);
  return 0;
}
