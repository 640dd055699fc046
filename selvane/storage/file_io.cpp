// SPDX-License-Identifier: MIT
#include "selvane/storage/file_io.hpp"

#include <chrono>
#include <thread>

namespace selvane::detail {

HANDLE open_for_loading(const std::u16string& name) {
  // A save that moves its new file into place holds the name for an instant
  // on Windows; a load that meets it then waits a little instead of giving
  // no list.
  for (int attempt = 0;; ++attempt) {
    const HANDLE file = CreateFileW(platform::wide(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || attempt >= 100) return file;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool read_exactly(HANDLE file, void* buffer, std::size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!ReadFile(file, out, chunk, &got, nullptr) || got == 0) return false;
    out += got;
    count -= got;
  }
  return true;
}

bool seek_to(HANDLE file, std::uint32_t offset) {
  LONG high = 0;
  const DWORD low = SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) && low == offset && high == 0;
}

std::optional<std::uint32_t> file_size(HANDLE file) {
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0) return std::nullopt;
  return low;
}

}  // namespace selvane::detail
