// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Library-internal: the handlers of the notification callback that serve the
/// engine's requests and channel lists, and what every handler shares.

#include <cstdint>

#include "selvane/platform/win32api.hpp"

namespace selvane::detail {

/// The engine's arguments are 32-bit values. On a 64-bit posix build WPARAM
/// and LPARAM are wider, so that an address fills them; a number or flag is
/// their low 32 bits on every target.
[[nodiscard]] inline std::uint32_t value32(WPARAM argument) {
  return static_cast<std::uint32_t>(argument);
}
[[nodiscard]] inline std::uint32_t value32(LPARAM argument) {
  return static_cast<std::uint32_t>(argument);
}

/// The engine's record at the address an argument carries; null for 0.
template <class Record, class Argument>
[[nodiscard]] Record* record_at(Argument argument) {
  return reinterpret_cast<Record*>(static_cast<std::uintptr_t>(argument));
}

/// Message 1156: the engine hands over a channel list.
std::int32_t receive_channel_list(WPARAM wParam);
/// Message 1162: the engine asks for a channel list, or for its length.
std::int32_t channel_list_request(WPARAM wParam, LPARAM lParam);
/// Message 1161: the engine reads the application's action list.
std::int32_t action_list_request(WPARAM wParam, LPARAM lParam);

}  // namespace selvane::detail
