// SPDX-License-Identifier: MIT
#pragma once

// A fresh directory for one test, removed with everything in it at the end.

#include <filesystem>
#include <optional>
#include <string>

namespace selvane::testing {

class TemporaryDirectory {
 public:
  TemporaryDirectory();
  // One below `base` instead of the system's temporary directory.
  explicit TemporaryDirectory(const std::filesystem::path& base);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// For its lifetime, windows that this process publishes to other processes,
// and the ones it looks for in them, live in a directory of their own
// (posix: XDG_RUNTIME_DIR points into a fresh temporary directory), so tests
// that run at the same time do not meet each other's command windows. On
// Windows the desktop is shared and this does nothing.
class PrivateWindowDirectory {
 public:
  PrivateWindowDirectory();
  // One below `base` instead of the system's temporary directory.
  explicit PrivateWindowDirectory(const std::filesystem::path& base);
  ~PrivateWindowDirectory();
  PrivateWindowDirectory(const PrivateWindowDirectory&) = delete;
  PrivateWindowDirectory& operator=(const PrivateWindowDirectory&) = delete;

  // The value child processes get as XDG_RUNTIME_DIR to share it; empty on
  // Windows.
  [[nodiscard]] std::string runtime_directory() const;

 private:
  TemporaryDirectory directory_;
  std::optional<std::string> previous_;
};

}  // namespace selvane::testing
