// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Helpers of the channel files over the platform's file functions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "selvane/platform/file_replace.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::detail {

/// Closes a file handle when it goes out of scope.
class file_handle {
 public:
  explicit file_handle(HANDLE handle) : handle_(handle) {}
  ~file_handle() {
    if (valid()) CloseHandle(handle_);
  }
  file_handle(const file_handle&) = delete;
  file_handle& operator=(const file_handle&) = delete;
  [[nodiscard]] bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  [[nodiscard]] HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

/// Opens an existing or new file for reading, sharing it for reading only,
/// as the loaders do: a missing file is created empty.
[[nodiscard]] HANDLE open_for_loading(const std::u16string& name);

/// Reads exactly `count` bytes; false on a failed or short read.
[[nodiscard]] bool read_exactly(HANDLE file, void* buffer, std::size_t count);
/// Writes exactly `count` bytes; false on any failure.
using platform::write_all;
/// Moves to `offset` from the start; false on failure.
[[nodiscard]] bool seek_to(HANDLE file, std::uint32_t offset);
/// The file's size when it is below 4 GiB.
[[nodiscard]] std::optional<std::uint32_t> file_size(HANDLE file);

}  // namespace selvane::detail
