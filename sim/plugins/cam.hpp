// SPDX-License-Identifier: MIT
#pragma once

// The CAM in slot 0 of the satellite tuner: its menu tree, as the common
// interface's menu, list and enquiry objects give it.

#include <cstdint>
#include <string>
#include <vector>

namespace selvane::sim {

struct cam_menu {
  bool is_menu = true;  // false: a list
  std::u16string header;
  std::u16string sub_header;
  std::u16string bottom_line;
  std::vector<std::u16string> items;
};

// The slot that holds the CAM; the second slot of the tuner is empty.
inline constexpr std::int32_t cam_slot = 0;
inline constexpr std::int32_t empty_slot = 1;

// The PIN the parental-control enquiry accepts.
inline constexpr char16_t cam_pin[] = u"1234";

}  // namespace selvane::sim
