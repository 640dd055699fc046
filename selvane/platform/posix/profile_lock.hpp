// SPDX-License-Identifier: MIT
#pragma once

// The turns of WritePrivateProfileStringW and WritePrivateProfileStructW:
// writers of one file, in any thread or process, take turns on a lock of
// the file's, so no write that reports success is lost to another.

#include <string>

#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {

// A lock of the file's in the user's lock table (share_locks; one on the
// file itself would let another user's reader stop every write), held from
// before the file is read until its replacement stands. A writer that got
// the lock of a file another one has just replaced takes the new file's.
// The file is made, empty, when it is missing.
class profile_writer_lock {
 public:
  explicit profile_writer_lock(const std::string& path);
  ~profile_writer_lock();
  profile_writer_lock(const profile_writer_lock&) = delete;
  profile_writer_lock& operator=(const profile_writer_lock&) = delete;

  [[nodiscard]] bool held() const { return fd_ != -1; }
  [[nodiscard]] DWORD error() const { return error_; }

 private:
  int fd_ = -1;     // the file, so that its place in the table stays its own
  int table_ = -1;  // holds the lock
  DWORD error_ = ERROR_SUCCESS;
};

}  // namespace selvane::platform::posix
