// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/handles.hpp"

#include <atomic>

namespace selvane::platform::posix {

std::uint32_t next_handle_value() {
  // Handles start where Windows' do not collide with small integers and the
  // pseudo-handles (HWND_MESSAGE and its kin) at the top of the range.
  static std::atomic<std::uint32_t> next{0x00010000};
  std::uint32_t value = next.fetch_add(4, std::memory_order_relaxed);
  if (value == 0 || value >= 0xFFFF0000u) {
    // Wrapped after a billion handles: start over above the reserved range.
    next.store(0x00010004, std::memory_order_relaxed);
    value = 0x00010000;
  }
  return value;
}

}  // namespace selvane::platform::posix
