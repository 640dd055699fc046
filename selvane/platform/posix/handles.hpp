// SPDX-License-Identifier: MIT
#pragma once

// Handle values of the posix layer. Every handle the layer hands out (windows,
// menus, device contexts, bitmaps) comes from one counter, so a handle of one
// kind never names an object of another, and every value stays below 2^32 so
// it fits the engine's 4-byte handle fields.

#include <cstdint>

namespace selvane::platform::posix {

// A new handle value: never 0, a multiple of 4, below 2^32.
std::uint32_t next_handle_value();

template <class Handle>
Handle to_handle(std::uint32_t value) {
  return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(value));
}

template <class Handle>
std::uint32_t from_handle(Handle handle) {
  const auto raw = reinterpret_cast<std::uintptr_t>(handle);
  return raw > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(raw);
}

}  // namespace selvane::platform::posix
