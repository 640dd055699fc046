// SPDX-License-Identifier: MIT
#include "selvane/model/ip.hpp"

#include "selvane/core/number_text.hpp"

namespace SelvaneEngine {

void CIP::ToBytes(std::uint8_t* p) const {
  p[0] = static_cast<std::uint8_t>(m_Value);
  p[1] = static_cast<std::uint8_t>(m_Value >> 8);
  p[2] = static_cast<std::uint8_t>(m_Value >> 16);
  p[3] = static_cast<std::uint8_t>(m_Value >> 24);
}

void CIP::FromBytes(const std::uint8_t* p) {
  m_Value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool CIP::IpFromString(const selvane::Text& s) {
  if (!s) return false;
  const std::u16string& text = *s;
  std::size_t position = 0;
  std::uint32_t value = 0;
  for (int octet = 0; octet < 4; ++octet) {
    // A text that ends before its fourth octet is not an address.
    if (position >= text.size()) return false;
    std::uint32_t number = 0;
    while (position < text.size()) {
      // Characters are classified by their low 8 bits, as the engine's
      // tools have always read them.
      const auto c = static_cast<signed char>(text[position] & 0xFF);
      ++position;
      if (c >= '0' && c <= '9') {
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
      } else if (c == ' ') {
        // Spaces are skipped even between digits, so "1 2" reads as 12.
        continue;
      } else if (c == '.') {
        break;
      } else {
        return false;
      }
    }
    // Only the low 8 bits of a number are kept: 300 is stored as 44. An octet without digits gives
    // 0.
    value |= (number & 0xFF) << (8 * octet);
  }
  // Stored only once four octets are read, so a failed parse keeps the old address. Text after a
  // fourth dot is not looked at.
  m_Value = value;
  return true;
}

std::u16string CIP::IpToString() const {
  std::u16string text;
  for (int octet = 0; octet < 4; ++octet) {
    if (octet != 0) text.push_back(u'.');
    selvane::append_decimal(text, (m_Value >> (8 * octet)) & 0xFF);
  }
  return text;
}

}  // namespace SelvaneEngine
