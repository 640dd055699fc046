// SPDX-License-Identifier: MIT
#pragma once

// A count of the bytes this program holds on the heap through operator new,
// kept by a replacement of it that this test program links alone.

#include <cstddef>

namespace selvane::testing {

// The most bytes held at once since the last call, above what was held at
// that call; starts a new measure.
class heap_peak {
 public:
  heap_peak();
  // The highest number of bytes held at once since construction, less what
  // was held then.
  [[nodiscard]] std::size_t bytes() const;

 private:
  std::size_t base_;
};

}  // namespace selvane::testing
