// SPDX-License-Identifier: MIT
#pragma once

// A trace file made to fill the memory of its reader: about `file_bytes`
// bytes of EPG event frames, each a record of nothing but zeros, as many as
// one frame may stand for. Every frame alone is a frame the reader takes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "selvane/trace/trace_format.hpp"

namespace selvane::testing {

inline std::string swollen_trace(std::size_t file_bytes) {
  using namespace selvane::engine::trace;
  Header header;
  header.version = trace_format_version;
  header.pointer_bits = 32;
  header.session = "swollen";
  const std::vector<std::uint8_t> head = encode_header(header);
  std::string bytes(head.begin(), head.end());
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  };
  // The body: kind, thread, two sequences and two times, the record.
  constexpr std::uint32_t body = 1 + 4 + 32 + 1 + 12;
  // What the reader lets one frame of that length expand to.
  constexpr std::uint32_t zeros = body * 1024 + (64u << 10);
  for (std::uint64_t n = 1; bytes.size() + 4 + body <= file_bytes; ++n) {
    put32(body);
    bytes.push_back(static_cast<char>(frame_kind::epg_event));
    put32(1);
    for (const std::uint64_t v : {n, n, n, std::uint64_t{0}})
      for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    bytes.push_back(static_cast<char>(memory_flags::before));
    put32(zeros);  // the record's length
    put32(zeros);  // all of it zeros
    put32(0);      // and no bytes as they are
  }
  return bytes;
}

}  // namespace selvane::testing
