// SPDX-License-Identifier: MIT
#include "selvane/plugins/ci.hpp"

#include <algorithm>

namespace SelvaneEngine {

using selvane::packed::from_bool8;

CIMenu::CIMenu(const SCIMenu* menu)
    : m_bIsMenu(from_bool8(menu->bIsMenu)),
      m_Header(menu->Header.read()),
      m_SubHeader(menu->SubHeader.read()),
      m_ButtomLine(menu->ButtomLine.read()) {
  // The sign is tested before the cast to an unsigned size: -1 gives 0 entries, 200 gives 50.
  const std::int32_t count = menu->ItemCount;
  // The record has room for 50 entries, whatever its count says.
  const std::size_t items = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), SCIMenu::max_items);
  m_Items.reserve(items);
  for (std::size_t i = 0; i < items; ++i) m_Items.push_back(menu->Items[i].read());
}

}  // namespace SelvaneEngine
