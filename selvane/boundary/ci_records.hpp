// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed record of a CI menu or list as the engine hands it over.
/// Byte-packed, little-endian. The facade that uses it includes this
/// header, so a user of the facade sees it as before.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// A CI menu or list as the engine hands it over, 27,158 bytes. Only read.
struct SCIMenu {
  static constexpr std::size_t max_items = 50;  ///< the entries the record has room for

  std::uint8_t Reserved[17];  ///< the engine's; not read
  std::uint8_t bIsMenu;  ///< offset 17: 8-bit boolean, CIMenu::m_bIsMenu
  selvane::packed::wide_text<256> Header;      ///< offset 18: the title, zero-terminated
  selvane::packed::wide_text<256> SubHeader;   ///< offset 530: the subtitle, zero-terminated
  selvane::packed::wide_text<256> ButtomLine;  ///< offset 1042: the bottom line, zero-terminated
  selvane::packed::wide_text<256> Items[max_items];  ///< offset 1554: entry i at 1554 + 512 x i
  std::int32_t ItemCount;  ///< offset 27154: the valid entries; only the first 50 are read
};
#pragma pack(pop)
static_assert(sizeof(SCIMenu) == 27158);
static_assert(offsetof(SCIMenu, Reserved) == 0);
static_assert(offsetof(SCIMenu, bIsMenu) == 17);
static_assert(offsetof(SCIMenu, Header) == 18);
static_assert(offsetof(SCIMenu, SubHeader) == 530);
static_assert(offsetof(SCIMenu, ButtomLine) == 1042);
static_assert(offsetof(SCIMenu, Items) == 1554);
static_assert(offsetof(SCIMenu, ItemCount) == 27154);

}  // namespace SelvaneEngine
