// SPDX-License-Identifier: MIT
// A trace file as any bytes: the reader keeps to them and to the memory
// their size allows, and every frame it reads is written back to the same
// bytes, so a frame read is a frame whole.

#include <string_view>

#include "selvane/trace/trace_format.hpp"
#include "tests/support/trace_memory.hpp"

using namespace selvane::engine::trace;
using selvane::testing::memory_of;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Contents contents = read(bytes);
  if (!contents.header_read && !contents.frames.empty()) __builtin_trap();
  if (contents.error.empty() && !contents.header_read) __builtin_trap();
  if (contents.too_large && contents.error.empty()) __builtin_trap();
  // The frames' budget, and the room the list of frames grows by.
  if (memory_of(contents) > 2 * expansion_budget(size)) __builtin_trap();
  std::string again;
  for (const auto& b : encode_header(contents.header)) again.push_back(static_cast<char>(b));
  for (const Frame& f : contents.frames)
    for (const auto& b : encode_frame(f)) again.push_back(static_cast<char>(b));
  const Contents reread = read(again);
  // Written back, runs of zeros may take fewer bytes than the input spent
  // on them: the shorter file may then reach its own budget first.
  if (contents.header_read && !reread.too_large &&
      (!reread.error.empty() || reread.frames.size() != contents.frames.size()))
    __builtin_trap();
  if (reread.frames.size() > contents.frames.size()) __builtin_trap();
  for (std::size_t i = 0; i < reread.frames.size(); ++i) {
    const Frame& a = contents.frames[i];
    const Frame& b = reread.frames[i];
    if (a.kind != b.kind || a.function != b.function || a.arguments.size() != b.arguments.size() ||
        a.payload.before != b.payload.before || a.payload.after != b.payload.after || a.answer != b.answer)
      __builtin_trap();
  }
  return 0;
}
