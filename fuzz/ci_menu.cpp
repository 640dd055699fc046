// SPDX-License-Identifier: MIT
// A CI menu record as any bytes.

#include <cstring>
#include <memory>

#include "selvane/plugins/ci.hpp"

// An input shorter than the record leaves its tail zero, and a longer one is cut to the record's
// size. More than 50 menu items traps, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto record = std::make_unique<SelvaneEngine::SCIMenu>();
  std::memset(static_cast<void*>(record.get()), 0, sizeof(SelvaneEngine::SCIMenu));
  std::memcpy(static_cast<void*>(record.get()), data, size < sizeof(SelvaneEngine::SCIMenu) ? size : sizeof(SelvaneEngine::SCIMenu));
  const SelvaneEngine::CIMenu menu(record.get());
  if (menu.m_Items.size() > 50) __builtin_trap();
  return 0;
}
