// SPDX-License-Identifier: MIT
#pragma once

// Dotted IPv4 addresses as the tool reads them: four whole numbers from 0
// to 255, nothing else. The library's CIP::IpFromString keeps the low 8
// bits of a larger octet (300 reads as 44), as the engine's own parser does;
// a file whose address says 300 is wrong, not 44.

#include <charconv>
#include <cstdint>
#include <string_view>

#include "selvane/model/ip.hpp"

namespace selvane::tool {

[[nodiscard]] inline bool dotted_ipv4(std::string_view text, SelvaneEngine::CIP& ip) {
  std::uint8_t octets[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = i < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos || dot == 0 || dot > 3) return false;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + dot, value);
    if (error != std::errc() || end != text.data() + dot || value > 255) return false;
    octets[i] = static_cast<std::uint8_t>(value);
    text.remove_prefix(i < 3 ? dot + 1 : dot);
  }
  ip.FromBytes(octets);
  return true;
}

}  // namespace selvane::tool
