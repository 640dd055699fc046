// SPDX-License-Identifier: MIT
#include "tests/support/guard_page.hpp"

#include <cstring>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace selvane::testing {
namespace {

// Places a block of bytes directly against an inaccessible page, so that reading or writing past
// its end faults at once. The constructor rounds the size up to whole pages, maps one page more,
// takes all access from that last page and sets the data pointer back from it; the destructor
// returns the whole mapping.
std::size_t page_size() {
#if defined(_WIN32)
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

GuardedBytes::GuardedBytes(std::size_t size) : size_(size) {
  const std::size_t page = page_size();
  const std::size_t pages = (size + page - 1) / page;
  mapped_ = (pages + 1) * page;
#if defined(_WIN32)
  mapping_ = VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  DWORD previous = 0;
  if (mapping_ == nullptr ||
      !VirtualProtect(static_cast<std::uint8_t*>(mapping_) + pages * page, page, PAGE_NOACCESS, &previous))
    throw std::runtime_error("no guarded memory");
#else
  mapping_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED || mprotect(static_cast<std::uint8_t*>(mapping_) + pages * page, page, PROT_NONE) != 0)
    throw std::runtime_error("no guarded memory");
#endif
  // With 4096-byte pages, 5000 bytes take 2 pages plus the guard, and the data starts at 8192 -
  // 5000 = 3192. Its alignment thus follows from the size.
  data_ = static_cast<std::uint8_t*>(mapping_) + pages * page - size;
}

GuardedBytes::~GuardedBytes() {
#if defined(_WIN32)
  VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  munmap(mapping_, mapped_);
#endif
}

void GuardedBytes::put(std::size_t offset, std::string_view bytes) {
  // Subtracting after the first test avoids the overflow that offset + size could have.
  if (offset > size_ || bytes.size() > size_ - offset) throw std::out_of_range("past the guarded bytes");
  std::memcpy(data_ + offset, bytes.data(), bytes.size());
}

}  // namespace selvane::testing
