// SPDX-License-Identifier: MIT
// Menus of the posix layer, and the test hook that plays the user of a
// pop-up menu.
//
// TrackPopupMenu has no screen: it tells the owner that a menu loop starts
// (WM_ENTERMENULOOP, WM_INITMENUPOPUP), asks the hook which item the user
// chooses while the menu counts as shown, tells the owner the loop ended
// (WM_UNINITMENUPOPUP, WM_EXITMENULOOP) and returns. TPM_NONOTIFY keeps all
// of these from the owner. Without TPM_RETURNCMD the chosen command reaches
// the owner as WM_COMMAND, sent before TrackPopupMenu returns (Windows posts
// it to the owner's queue).

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/posix/test_hooks.hpp"

namespace selvane::platform::posix {
namespace {

struct menu_item {
  UINT flags = 0;
  UINT_PTR id = 0;
  HMENU submenu = nullptr;
  std::u16string text;
};

struct menu {
  bool popup = false;
  std::vector<menu_item> items;
};

struct menu_system {
  std::mutex mutex;
  std::unordered_map<std::uint32_t, std::shared_ptr<menu>> menus;
  PopupMenuHandler popup_handler;
};

menu_system& system() {
  static menu_system instance;
  return instance;
}

std::shared_ptr<menu> find_menu(menu_system& s, HMENU handle) {
  const auto found = s.menus.find(from_handle(handle));
  return found == s.menus.end() ? nullptr : found->second;
}

// The menu, or none with ERROR_INVALID_MENU_HANDLE as the last error.
std::shared_ptr<menu> find_menu_or_fail(menu_system& s, HMENU handle) {
  auto m = find_menu(s, handle);
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

HMENU create_menu(bool popup) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  const auto handle = to_handle<HMENU>(next_handle_value());
  auto m = std::make_shared<menu>();
  m->popup = popup;
  s.menus.emplace(from_handle(handle), std::move(m));
  return handle;
}

// With its sub-menus, however deep, with a stack of its own.
void destroy_menu(menu_system& s, HMENU handle) {
  std::vector<HMENU> left{handle};
  while (!left.empty()) {
    const HMENU next = left.back();
    left.pop_back();
    const auto m = find_menu(s, next);
    if (!m) continue;
    s.menus.erase(from_handle(next));
    for (const menu_item& item : m->items)
      if (item.submenu != nullptr) left.push_back(item.submenu);
  }
}

// Walks the menu tree below `handle` depth first, in item order, as Windows
// searches it, with a stack of its own (a tree of any depth) and each menu
// once (a menu may hang in several places). `visit` sees every item of
// every reachable menu, `enter` decides whether a sub-menu is walked;
// either ends the walk by answering true.
template <class Visit, class Enter>
bool walk_menus(menu_system& s, HMENU handle, Visit visit, Enter enter) {
  struct frame {
    std::shared_ptr<menu> m;
    std::size_t next = 0;
  };
  std::unordered_set<HMENU> seen{handle};
  std::vector<frame> stack;
  if (auto m = find_menu(s, handle)) stack.push_back({std::move(m)});
  while (!stack.empty()) {
    frame& top = stack.back();
    if (top.next == top.m->items.size()) {
      stack.pop_back();
      continue;
    }
    const menu_item& item = top.m->items[top.next++];
    if (visit(item)) return true;
    if (item.submenu == nullptr || !enter(item) || !seen.insert(item.submenu).second) continue;
    if (auto sub = find_menu(s, item.submenu)) stack.push_back({std::move(sub)});
  }
  return false;
}

// The item with command `id` in the menu tree, searched depth first as
// Windows does; its menu's lock is the system's.
const menu_item* find_command(menu_system& s, HMENU handle, UINT id) {
  const menu_item* found = nullptr;
  walk_menus(
      s, handle,
      [&](const menu_item& item) {
        if (item.submenu == nullptr && (item.flags & MF_SEPARATOR) == 0 && item.id == id) found = &item;
        return found != nullptr;
      },
      [](const menu_item&) { return true; });
  return found;
}

// MENUITEMINFOW's size, and that of its form without hbmpItem.
constexpr UINT menu_item_info_size = sizeof(MENUITEMINFOW);
constexpr UINT old_menu_item_info_size = offsetof(MENUITEMINFOW, hbmpItem);

constexpr UINT type_bits = MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_RADIOCHECK |
                           MFT_SEPARATOR | MFT_RIGHTORDER | MFT_RIGHTJUSTIFY;
constexpr UINT state_bits = MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT;

// The text of `item` into the caller's buffer, as MIIM_STRING asks: with no
// buffer or no room, only the length; otherwise at most cch - 1 characters
// and a terminator, and cch the characters copied.
void copy_item_text(const menu_item& item, MENUITEMINFOW& info) {
  const std::u16string& text = item.text;
  if (info.dwTypeData == nullptr || info.cch == 0) {
    info.cch = static_cast<UINT>(text.size());
    return;
  }
  const std::size_t copied = text.size() < info.cch ? text.size() : info.cch - 1;
  std::copy_n(text.data(), copied, info.dwTypeData);
  info.dwTypeData[copied] = 0;
  info.cch = static_cast<UINT>(copied);
}

// Whether `inner` is `outer` or a menu anywhere below it, however deep:
// appending `outer` to such a menu would make a menu that contains itself.
bool contains(menu_system& s, HMENU outer, HMENU inner) {
  if (outer == inner) return true;
  return walk_menus(
      s, outer, [&](const menu_item& item) { return item.submenu == inner; },
      [](const menu_item&) { return true; });
}

// Whether `id` is a command the user can choose somewhere in the menu tree:
// no grayed or disabled item, nor one in a grayed sub-menu.
bool is_choosable(menu_system& s, HMENU handle, UINT id) {
  const auto enabled = [](const menu_item& item) { return (item.flags & (MF_GRAYED | MF_DISABLED)) == 0; };
  return walk_menus(
      s, handle,
      [&](const menu_item& item) {
        return enabled(item) && item.submenu == nullptr && (item.flags & MF_SEPARATOR) == 0 && item.id == id;
      },
      enabled);
}

}  // namespace

void set_popup_menu_handler(PopupMenuHandler handler) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  s.popup_handler = std::move(handler);
}

}  // namespace selvane::platform::posix

namespace selvane::win32 {

using namespace selvane::platform::posix;

// CreateMenu.
HMENU CreateMenu() { return create_menu(false); }

// CreatePopupMenu.
HMENU CreatePopupMenu() { return create_menu(true); }

// AppendMenuW: strings, separators and sub-menus (MF_POPUP, the sub-menu's
// handle in place of the id), with their state flags. A sub-menu that holds
// the menu it is appended to, or is that menu, is refused.
BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR id_or_submenu, LPCWSTR text) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  const auto m = find_menu_or_fail(s, handle);
  if (!m) return FALSE;
  menu_item item;
  // MF_DEFAULT is not an AppendMenu flag (SetMenuDefaultItem makes the
  // default item), and separators count as grayed, as on Windows.
  item.flags = flags & ~(MF_BYPOSITION | MF_DEFAULT);
  if ((flags & MF_SEPARATOR) != 0) item.flags |= MF_GRAYED | MF_DISABLED;
  if ((flags & MF_POPUP) != 0) {
    item.submenu = reinterpret_cast<HMENU>(id_or_submenu);
    if (!find_menu(s, item.submenu) || contains(s, item.submenu, handle)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
  } else {
    item.id = id_or_submenu;
  }
  if ((flags & MF_SEPARATOR) == 0 && text != nullptr) item.text = text;
  m->items.push_back(std::move(item));
  return TRUE;
}

// DestroyMenu: the menu and its sub-menus.
BOOL DestroyMenu(HMENU handle) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  if (!find_menu(s, handle)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  destroy_menu(s, handle);
  return TRUE;
}

// IsMenu.
BOOL IsMenu(HMENU handle) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  return find_menu(s, handle) ? TRUE : FALSE;
}

// GetMenuItemCount: -1 for a handle that is no menu.
int GetMenuItemCount(HMENU handle) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  const auto m = find_menu_or_fail(s, handle);
  if (!m) return -1;
  return static_cast<int>(m->items.size());
}

// GetMenuItemID: -1 for a sub-menu or a position past the end.
UINT GetMenuItemID(HMENU handle, int position) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  const auto m = find_menu(s, handle);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return 0xFFFFFFFFu;
  const menu_item& item = m->items[static_cast<std::size_t>(position)];
  return item.submenu != nullptr ? 0xFFFFFFFFu : static_cast<UINT>(item.id);
}

// GetSubMenu.
HMENU GetSubMenu(HMENU handle, int position) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  const auto m = find_menu(s, handle);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<std::size_t>(position)].submenu;
}

// GetMenuItemInfoW: by position, or by command anywhere in the menu tree.
// Check-mark bitmaps, item data and item bitmaps are never set in this
// layer and read as 0; a pop-up item's id is its sub-menu's handle, as
// AppendMenu leaves it on Windows.
BOOL GetMenuItemInfoW(HMENU handle, UINT position_or_id, BOOL by_position, LPMENUITEMINFOW info) {
  if (info == nullptr || (info->cbSize != menu_item_info_size && info->cbSize != old_menu_item_info_size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  const auto m = find_menu_or_fail(s, handle);
  if (!m) return FALSE;
  const menu_item* item = nullptr;
  if (by_position) {
    if (position_or_id < m->items.size()) item = &m->items[position_or_id];
  } else {
    item = find_command(s, handle, position_or_id);
  }
  if (item == nullptr) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  const UINT mask = info->fMask;
  if ((mask & (MIIM_FTYPE | MIIM_TYPE)) != 0) info->fType = item->flags & type_bits;
  if ((mask & MIIM_STATE) != 0) info->fState = item->flags & state_bits;
  if ((mask & MIIM_ID) != 0) {
    info->wID = item->submenu != nullptr ? from_handle(item->submenu) : static_cast<UINT>(item->id);
  }
  if ((mask & MIIM_SUBMENU) != 0) info->hSubMenu = item->submenu;
  if ((mask & MIIM_CHECKMARKS) != 0) {
    info->hbmpChecked = nullptr;
    info->hbmpUnchecked = nullptr;
  }
  if ((mask & MIIM_DATA) != 0) info->dwItemData = 0;
  if ((mask & MIIM_BITMAP) != 0 && info->cbSize == menu_item_info_size) info->hbmpItem = nullptr;
  if ((mask & (MIIM_STRING | MIIM_TYPE)) != 0) copy_item_text(*item, *info);
  return TRUE;
}

// SetMenuDefaultItem: the one default item of a menu, by position or by a
// command of the menu itself (not of its sub-menus); -1 leaves the menu
// without one, and so does an item that is not there (FALSE).
BOOL SetMenuDefaultItem(HMENU handle, UINT position_or_id, UINT by_position) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  const auto m = find_menu_or_fail(s, handle);
  if (!m) return FALSE;
  // The old default goes first, also when the new one is not found.
  for (menu_item& item : m->items) item.flags &= ~MF_DEFAULT;
  if (position_or_id == 0xFFFFFFFFu) return TRUE;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    menu_item& item = m->items[i];
    const bool matches = by_position != 0 ? i == position_or_id
                                          : item.submenu == nullptr && (item.flags & MF_SEPARATOR) == 0 &&
                                                item.id == position_or_id;
    if (matches) {
      item.flags |= MF_DEFAULT;
      return TRUE;
    }
  }
  return FALSE;
}

// TrackPopupMenu: see the banner of this file. A choice that is not an
// enabled command of the menu counts as dismissing it.
BOOL TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  PopupMenuHandler handler;
  {
    menu_system& s = system();
    const std::lock_guard lock(s.mutex);
    if (!find_menu(s, handle)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    handler = s.popup_handler;
  }
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool notify = (flags & TPM_NONOTIFY) == 0;
  if (notify) {
    SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), MAKELPARAM(0, FALSE));
  }
  UINT chosen = handler ? handler(handle, flags, x, y, owner) : 0;
  if (notify) {
    SendMessageW(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(handle), 0);
    SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  {
    menu_system& s = system();
    const std::lock_guard lock(s.mutex);
    if (chosen != 0 && !is_choosable(s, handle, chosen)) chosen = 0;
  }
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(chosen);
  if (chosen != 0 && notify)
    SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return TRUE;
}

}  // namespace selvane::win32
