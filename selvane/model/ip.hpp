// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// An IPv4 address: the multicast group of an IPTV channel or transponder.

#include <cstdint>
#include <string>

#include "selvane/core/text.hpp"

namespace SelvaneEngine {

/// A plain value. The first octet of the dotted form is bits 0-7 of m_Value,
/// so in memory the four bytes stand in the order of the dotted form.
class CIP {
 public:
  /// Library-internal: read and written by the records that carry an address.
  std::uint32_t m_Value = 0;

  /// Writes the four octets to `p`, first octet first.
  void ToBytes(std::uint8_t* p) const;
  /// Reads the four octets from `p`, first octet first.
  void FromBytes(const std::uint8_t* p);

  /// Parses a dotted address. Each octet is read up to a "." or the end;
  /// digits accumulate without bound and the octet keeps the low 8 bits of
  /// the value (300 is 44); spaces are skipped; text after the fourth "." is
  /// not read. Every character counts by its low 8 bits, so U+0131 reads as
  /// "1". False, with m_Value unchanged, for any other character, for a
  /// text of fewer than four octets (the empty text among them) and for no
  /// text.
  bool IpFromString(const selvane::Text& s);

  /// The dotted form, "192.168.1.10".
  [[nodiscard]] std::u16string IpToString() const;

  friend bool operator==(const CIP&, const CIP&) = default;
};

}  // namespace SelvaneEngine
