// SPDX-License-Identifier: MIT
#pragma once

// Whether a file named by an absolute path may have changed since it began
// to be watched, known with one system call when nothing happened: the
// kernel tells of a write to the file, of its replacement or removal, and
// of a change to any directory on the way to it, as the change is made, so
// a change by any process shows at the next question. A file the kernel
// cannot watch this way (no watch left, a network or user-space file
// system, which do not tell of changes made elsewhere) gets no ticket, and
// its callers look at the file itself.

#include <cstdint>
#include <string>

namespace selvane::platform::posix {

class file_watch {
 public:
  // Names one watched file; 0 is none.
  using ticket = std::uint64_t;

  // The process's one watch. Not for concurrent use: callers hold a lock.
  static file_watch& instance();

  // Starts watching `path` (absolute: a relative name depends on the
  // working directory, which no watch sees change); 0 when it cannot be.
  // Changes made after this returns show; begin watching before reading.
  [[nodiscard]] ticket watch(const std::string& path);
  // Whether nothing that could change what `path` reads has happened since
  // its watch began. False for a ticket forgotten or never given.
  [[nodiscard]] bool unchanged(ticket t);
  void forget(ticket t);

  file_watch(const file_watch&) = delete;
  file_watch& operator=(const file_watch&) = delete;

 private:
  file_watch() = default;
  struct state;
  state* state_ = nullptr;
};

}  // namespace selvane::platform::posix
