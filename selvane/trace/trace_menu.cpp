// SPDX-License-Identifier: MIT
#include "selvane/trace/trace_menu.hpp"

#include <algorithm>

namespace selvane::engine::trace::detail {
namespace {

// Menus nest no deeper than a person can open them; a menu that holds
// itself ends here too.
constexpr int deepest_menu = 16;
constexpr int most_entries = 1024;
// The terminator is included, so a caption is cut at 255 units.
constexpr UINT caption_room = 256;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void write_menu(std::vector<std::uint8_t>& out, HMENU menu, int depth) {
  // GetMenuItemCount answers -1 when it fails, which is written as an empty menu. The count is
  // clamped before it is written, so it matches the entries that follow.
  const int count = depth < deepest_menu ? std::clamp(GetMenuItemCount(menu), 0, most_entries) : 0;
  put32(out, static_cast<std::uint32_t>(count));
  for (int position = 0; position < count; ++position) {
    char16_t caption[caption_room] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_FTYPE;
    info.dwTypeData = platform::wide(caption);
    info.cch = caption_room;
    // An entry that cannot be read is written with zeros, not skipped, because the count in front
    // already includes it. The zeroed `info` also has no sub-menu.
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) info = MENUITEMINFOW{};
    put32(out, info.fType);
    put32(out, info.fState);
    put32(out, info.wID);
    std::size_t length = 0;
    while (length + 1 < caption_room && caption[length] != 0) ++length;
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    for (std::size_t i = 0; i < length; ++i) {
      out.push_back(static_cast<std::uint8_t>(caption[i]));
      out.push_back(static_cast<std::uint8_t>(caption[i] >> 8));
    }
    out.push_back(info.hSubMenu != nullptr ? 1 : 0);
    if (info.hSubMenu != nullptr) write_menu(out, info.hSubMenu, depth + 1);
  }
}

class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool get(std::uint32_t& v, int size) {
    // A read that does not fit leaves `v` and `at_` as they were. `at_` stays within the bytes, so
    // the subtraction cannot wrap.
    if (bytes_.size() - at_ < static_cast<std::size_t>(size)) return false;
    v = 0;
    for (int i = 0; i < size; ++i) v |= std::uint32_t{bytes_[at_ + static_cast<std::size_t>(i)]} << (8 * i);
    at_ += static_cast<std::size_t>(size);
    return true;
  }
  // An entry whose own fields are cut is left out; one whose sub-menu is cut is kept with what was
  // read of it, and the false answer then ends the menus around it too.
  bool entries(std::vector<MenuEntry>& out, int depth) {
    std::uint32_t count = 0;
    if (depth >= deepest_menu || !get(count, 4)) return false;
    for (std::uint32_t k = 0; k < count && k < most_entries; ++k) {
      MenuEntry e;
      std::uint32_t length = 0;
      std::uint32_t sub = 0;
      if (!get(e.type, 4) || !get(e.state, 4) || !get(e.id, 4) || !get(length, 2)) return false;
      for (std::uint32_t i = 0; i < length; ++i) {
        std::uint32_t unit = 0;
        if (!get(unit, 2)) return false;
        e.caption.push_back(static_cast<char16_t>(unit));
      }
      if (!get(sub, 1)) return false;
      const bool whole = sub == 0 || entries(e.entries, depth + 1);
      out.push_back(std::move(e));
      if (!whole) return false;
    }
    return true;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint8_t> menu_bytes(HMENU menu) {
  std::vector<std::uint8_t> out;
  write_menu(out, menu, 0);
  return out;
}

std::vector<MenuEntry> menu_entries(const std::vector<std::uint8_t>& bytes) {
  std::vector<MenuEntry> out;
  // The answer is not needed: on a cut, `out` holds the entries read before it.
  Reader(bytes).entries(out, 0);
  return out;
}

HMENU make_menu(const std::vector<MenuEntry>& entries, std::vector<HMENU>& made) {
  const HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return nullptr;
  made.push_back(menu);
  for (std::size_t position = 0; position < entries.size(); ++position) {
    const MenuEntry& e = entries[position];
    if ((e.type & MFT_SEPARATOR) != 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // The recorded MFS_ bits have the same values as these MF_ flags. The default mark is not
    // among them and is set once the item exists.
    UINT flags = MF_STRING | (e.state & (MF_CHECKED | MF_GRAYED | MF_DISABLED));
    UINT_PTR id = e.id;
    // With MF_POPUP, AppendMenuW takes the id as the sub-menu's handle. If that menu cannot be
    // made, the item stays a plain one with its recorded id.
    if (!e.entries.empty()) {
      if (const HMENU sub = make_menu(e.entries, made)) {
        flags |= MF_POPUP;
        id = reinterpret_cast<UINT_PTR>(sub);
      }
    }
    AppendMenuW(menu, flags, id, platform::wide(e.caption));
    // Each entry appends one item, separators included, so `position` is the item's place in the
    // new menu as well.
    if ((e.state & MFS_DEFAULT) != 0) SetMenuDefaultItem(menu, static_cast<UINT>(position), TRUE);
  }
  return menu;
}

}  // namespace selvane::engine::trace::detail
