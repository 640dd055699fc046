// SPDX-License-Identifier: MIT
#include "tests/tools/allocation_count.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Replaces the global operator new and delete so that a test can measure its heap use. The forms
// defined here go through take and give, which keep the bytes now held in held and their highest
// total in peak. Building a heap_peak sets peak back to the present total, and bytes() tells how
// far it has risen since. There is one peak for the program, so only one measure can run at a
// time.
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

// Each block carries its size in front, so delete knows what it gives back
// whatever form of delete is called.
constexpr std::size_t header = alignof(std::max_align_t);

void* take(std::size_t size) {
  void* block = std::malloc(size + header);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = held.fetch_add(size) + size;
  // A failed exchange reloads top, so the loop ends once another thread has stored a peak as high.
  for (std::size_t top = peak.load(); now > top && !peak.compare_exchange_weak(top, now);) {
  }
  // Skipping a full max_align_t keeps malloc's alignment.
  return static_cast<char*>(block) + header;
}

void give(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - header;
  held.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

void* take_or_throw(std::size_t size) {
  if (void* p = take(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return take_or_throw(size); }
void* operator new[](std::size_t size) { return take_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }

namespace selvane::testing {

heap_peak::heap_peak() : base_(held.load()) { peak.store(base_); }

std::size_t heap_peak::bytes() const {
  const std::size_t top = peak.load();
  return top > base_ ? top - base_ : 0;
}

}  // namespace selvane::testing
