/*
 * Hands fuzz input to code that wants a file or UTF-16 text: write_scratch stores the bytes below
 * the directory that scratch_directory makes, while as_utf16 converts them in memory.
 */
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
