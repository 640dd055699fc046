// SPDX-License-Identifier: MIT
#include "fuzz/support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "selvane/core/utf.hpp"

namespace selvane::fuzzing {

const std::string& scratch_directory() {
  // Made once, on the first call; the process id keeps fuzzers running side by side out of each
  // other's files.
  static const std::string directory = [] {
    const auto path = std::filesystem::temp_directory_path() / ("selvane-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path.string() + "/";
  }();
  return directory;
}

namespace {

// Windows a target publishes (a command window, say) and the ones it looks
// for stay in a runtime directory of the run's own, as in the tests: a
// target never pumps its messages, so a window of it in the user's own
// directory would keep every other copy's hand-over waiting while it runs.
// Set before any target code runs (this file is linked into every target),
// and gone with the scratch directory when the run ends normally.
const bool private_runtime_directory = [] {
#if !defined(_WIN32)
  const std::filesystem::path runtime = std::filesystem::path(scratch_directory()) / "runtime";
  std::error_code error;
  std::filesystem::create_directory(runtime, error);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_directory(), ignored);
  });
#endif
  return true;
}();

}  // namespace

std::u16string write_scratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = scratch_directory() + name;
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return utf8_to_utf16(path);
}

std::u16string as_utf16(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  return text;
}

}  // namespace selvane::fuzzing
