// SPDX-License-Identifier: MIT
#include <mutex>
#include <unordered_map>
#include <vector>

#include "selvane/platform/win32api.hpp"

// Addresses that must travel in 4-byte record fields on a 64-bit build. Each
// distinct address gets one token for the life of the process; the set of
// such addresses is small (callbacks and a few engine records).

namespace selvane::platform {
namespace {

struct registry {
  std::mutex mutex;
  std::unordered_map<const void*, std::uint32_t> tokens;
  std::vector<const void*> addresses;  // token - 1 is the index
};

registry& the_registry() {
  static registry instance;
  return instance;
}

}  // namespace

std::uint32_t register_address32(const void* address) {
  if (address == nullptr) return 0;
  registry& r = the_registry();
  const std::lock_guard lock(r.mutex);
  const auto found = r.tokens.find(address);
  if (found != r.tokens.end()) return found->second;
  r.addresses.push_back(address);
  const auto token = static_cast<std::uint32_t>(r.addresses.size());
  r.tokens.emplace(address, token);
  return token;
}

const void* lookup_address32(std::uint32_t token) {
  if (token == 0) return nullptr;
  registry& r = the_registry();
  const std::lock_guard lock(r.mutex);
  return token <= r.addresses.size() ? r.addresses[token - 1] : nullptr;
}

}  // namespace selvane::platform
