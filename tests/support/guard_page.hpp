// SPDX-License-Identifier: MIT
#pragma once

// Memory that ends at a page no access is allowed to, for records the
// engine hands over: a reader that touches a byte past the record faults at
// once, on both targets and without sanitizers (posix: mmap and PROT_NONE;
// win32: VirtualAlloc and PAGE_NOACCESS).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace selvane::testing {

class GuardedBytes {
 public:
  // `size` zero bytes whose last one is the last before the guard page.
  explicit GuardedBytes(std::size_t size);
  ~GuardedBytes();
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  [[nodiscard]] std::uint8_t* data() const { return data_; }
  [[nodiscard]] std::size_t size() const { return size_; }
  // Copies `bytes` to `offset`; the bytes must fit.
  void put(std::size_t offset, std::string_view bytes);

 private:
  void* mapping_ = nullptr;
  std::size_t mapped_ = 0;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace selvane::testing
