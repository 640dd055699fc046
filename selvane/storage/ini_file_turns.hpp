// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The turns that CIniFile writes of one file take on Windows, in every
/// process of the session; for tests of the library. (On posix the platform
/// layer's profile functions take turns of their own.)

#include <chrono>
#include <memory>

#include "selvane/core/text.hpp"

namespace IniFiles::detail {

/// Sets how long a write waits for the turn of another writer of the same
/// file: 10 seconds unless a test shortens it. A write that has not had its
/// turn by then fails with ERROR_SHARING_VIOLATION and writes nothing.
void set_write_turn_wait(std::chrono::milliseconds wait);

#if defined(_WIN32)
/// Holds the turn of the writers of `file` while it lives, as a write holds
/// it (waiting for it as a write does); other threads' and processes'
/// writes of the file wait meanwhile.
class write_turn_holder {
 public:
  explicit write_turn_holder(const selvane::Text& file);
  ~write_turn_holder();
  write_turn_holder(const write_turn_holder&) = delete;
  write_turn_holder& operator=(const write_turn_holder&) = delete;

 private:
  std::shared_ptr<void> turn_;
};
#endif

}  // namespace IniFiles::detail
