// SPDX-License-Identifier: MIT
#include "tests/support/temporary_directory.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace selvane::testing {
namespace {

// Creates uniquely named directories for tests and removes them on destruction; the process id
// used in the names keeps processes running at the same time apart. One class builds on this by
// pointing XDG_RUNTIME_DIR into such a directory on posix and putting the earlier value back at
// the end.
unsigned long process_id() {
#if defined(_WIN32)
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace

TemporaryDirectory::TemporaryDirectory() : TemporaryDirectory(std::filesystem::temp_directory_path()) {}

TemporaryDirectory::TemporaryDirectory(const std::filesystem::path& base) {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = base / ("selvane-test-" + std::to_string(process_id()) + "-" +
                                   std::to_string(stamp % 1000000) + "-" + std::to_string(counter++));
    // create_directory answers false when the name already exists, so only a directory made here
    // is taken, and later removed. The next attempt differs by its counter.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

PrivateWindowDirectory::PrivateWindowDirectory() : PrivateWindowDirectory(std::filesystem::temp_directory_path()) {}

PrivateWindowDirectory::PrivateWindowDirectory(const std::filesystem::path& base) : directory_(base) {
#if !defined(_WIN32)
  // An optional keeps a variable that was unset apart from one that was empty, so each is restored
  // as it was.
  if (const char* value = std::getenv("XDG_RUNTIME_DIR")) previous_ = value;
  setenv("XDG_RUNTIME_DIR", directory_.path().c_str(), 1);
#endif
}

PrivateWindowDirectory::~PrivateWindowDirectory() {
#if !defined(_WIN32)
  // The body runs before `directory_` is destroyed, so the variable no longer names the directory
  // when it is removed.
  if (previous_)
    setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
#endif
}

std::string PrivateWindowDirectory::runtime_directory() const {
#if defined(_WIN32)
  return {};
#else
  return directory_.path().string();
#endif
}

}  // namespace selvane::testing
