// SPDX-License-Identifier: MIT
#pragma once

// A fresh directory for one test, removed with everything in it afterwards.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace selvane::testing {

// Gives a test its own directory under the system's temporary one, with small helpers that take
// names relative to it and write, read, find or list files there. The directory exists from
// construction until the destructor removes it with its contents, so paths handed out by the
// object are of use only while it lives.
class TempDir {
 public:
  TempDir() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("selvane-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without a filesystem_error, which would end the
    // process if it left a destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // The directory with a trailing separator, as the channel files take it.
  [[nodiscard]] std::u16string prefix() const {
    // Appending an empty path adds the separator and nothing else.
    return (path_ / "").u16string();
  }
  [[nodiscard]] std::u16string file(const std::string& name) const { return (path_ / name).u16string(); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  [[nodiscard]] std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    // A file that can't be opened reads as an empty string, the same as an empty file; `exists`
    // tells them apart.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  [[nodiscard]] bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }
  // Names of the files in the directory.
  [[nodiscard]] std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace selvane::testing
