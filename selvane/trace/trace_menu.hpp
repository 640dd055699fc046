// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Library-internal: the engine's plug-in menu in a trace. The engine hands
/// the library a menu handle and the library reads the menu through Windows;
/// the trace keeps what it can read, so a replay has a menu of the same
/// items to hand over.

#include <cstdint>
#include <string>
#include <vector>

#include "selvane/platform/win32api.hpp"

namespace selvane::engine::trace::detail {

struct MenuEntry {
  std::uint32_t type = 0;   ///< MFT_ flags
  std::uint32_t state = 0;  ///< MFS_ flags
  std::uint32_t id = 0;
  std::u16string caption;
  std::vector<MenuEntry> entries;  ///< of its sub-menu
};

/// The menu's entries, sub-menus included, as bytes: per menu a 4-byte
/// count, per entry type, state and id (4 bytes each), a 2-byte caption
/// length and its UTF-16 units, and a byte that says whether a sub-menu
/// follows.
[[nodiscard]] std::vector<std::uint8_t> menu_bytes(HMENU menu);

/// The entries that menu_bytes() wrote; what the bytes fall short of is
/// left out.
[[nodiscard]] std::vector<MenuEntry> menu_entries(const std::vector<std::uint8_t>& bytes);

/// A new pop-up menu with the entries; every menu made is added to `made`,
/// for DestroyMenu.
[[nodiscard]] HMENU make_menu(const std::vector<MenuEntry>& entries, std::vector<HMENU>& made);

}  // namespace selvane::engine::trace::detail
