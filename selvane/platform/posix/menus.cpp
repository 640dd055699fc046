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

#include <memory>
#include <mutex>
#include <unordered_map>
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

HMENU create_menu(bool popup) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  const auto handle = to_handle<HMENU>(next_handle_value());
  auto m = std::make_shared<menu>();
  m->popup = popup;
  s.menus.emplace(from_handle(handle), std::move(m));
  return handle;
}

void destroy_menu(menu_system& s, HMENU handle) {
  const auto m = find_menu(s, handle);
  if (!m) return;
  s.menus.erase(from_handle(handle));
  for (const menu_item& item : m->items)
    if (item.submenu != nullptr) destroy_menu(s, item.submenu);
}

// Whether `id` is a command the user can choose somewhere in the menu tree.
bool is_choosable(menu_system& s, HMENU handle, UINT id, int depth = 0) {
  const auto m = find_menu(s, handle);
  if (!m || depth > 64) return false;
  for (const menu_item& item : m->items) {
    if ((item.flags & (MF_GRAYED | MF_DISABLED)) != 0) continue;
    if (item.submenu != nullptr) {
      if (is_choosable(s, item.submenu, id, depth + 1)) return true;
    } else if ((item.flags & MF_SEPARATOR) == 0 && item.id == id) {
      return true;
    }
  }
  return false;
}

}  // namespace

void set_popup_menu_handler(PopupMenuHandler handler) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  s.popup_handler = std::move(handler);
}

}  // namespace selvane::platform::posix

using namespace selvane::platform::posix;

// CreateMenu.
HMENU CreateMenu() { return create_menu(false); }

// CreatePopupMenu.
HMENU CreatePopupMenu() { return create_menu(true); }

// AppendMenuW: strings, separators and sub-menus (MF_POPUP, the sub-menu's
// handle in place of the id), with their state flags.
BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR id_or_submenu, LPCWSTR text) {
  menu_system& s = system();
  const std::lock_guard lock(s.mutex);
  const auto m = find_menu(s, handle);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  menu_item item;
  item.flags = flags & ~MF_BYPOSITION;
  if ((flags & MF_POPUP) != 0) {
    item.submenu = reinterpret_cast<HMENU>(id_or_submenu);
    if (!find_menu(s, item.submenu) || item.submenu == handle) {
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
  const auto m = find_menu(s, handle);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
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
