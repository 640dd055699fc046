#include "selvane/storage/file_io.hpp"

#include <chrono>
#include <thread>

namespace selvane::detail {
namespace {

// One name per target: a save that a crash interrupted leaves at most this
// file, which the next save of the same target takes over.
std::u16string temporary_name(const std::u16string& target) { return target + u".selvane-save"; }

// A reader that has the target open without sharing deletion holds the
// move off on Windows; loads are short, so the move waits a little for it.
bool move_into_place(const std::u16string& temporary, const std::u16string& target) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(platform::wide(temporary), platform::wide(target),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION || attempt >= 100) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

HANDLE open_for_loading(const std::u16string& name) {
  return CreateFileW(platform::wide(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

namespace {

// Reads `count` bytes, from the file pointer or, given an offset, from there.
bool read_all(HANDLE file, std::optional<std::uint64_t> offset, void* buffer, std::size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD got = 0;
    OVERLAPPED at{};
    if (offset) {
      at.Offset = static_cast<DWORD>(*offset & 0xFFFFFFFFu);
      at.OffsetHigh = static_cast<DWORD>(*offset >> 32);
    }
    if (!ReadFile(file, out, chunk, &got, offset ? &at : nullptr) || got == 0) return false;
    out += got;
    count -= got;
    if (offset) *offset += got;
  }
  return true;
}

}  // namespace

bool read_exactly(HANDLE file, void* buffer, std::size_t count) { return read_all(file, std::nullopt, buffer, count); }

bool read_exactly_at(HANDLE file, std::uint32_t offset, void* buffer, std::size_t count) {
  return read_all(file, offset, buffer, count);
}

bool write_all(HANDLE file, const void* buffer, std::size_t count) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(file, in, chunk, &written, nullptr) || written == 0) return false;
    in += written;
    count -= written;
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

bool replace_file(const std::u16string& target, const std::function<bool(HANDLE file)>& write) {
  const std::u16string temporary = temporary_name(target);
  bool complete = false;
  {
    const file_handle file(CreateFileW(platform::wide(temporary), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    complete = write(file.get()) && FlushFileBuffers(file.get());
  }
  if (complete && move_into_place(temporary, target)) return true;
  DeleteFileW(platform::wide(temporary));
  return false;
}

bool replace_file_by_name(const std::u16string& target,
                          const std::function<bool(const std::u16string& temporary)>& fill) {
  const std::u16string temporary = temporary_name(target);
  DeleteFileW(platform::wide(temporary));
  bool complete = fill(temporary);
  if (complete) {
    // The profile functions close what they write; open it once more to
    // flush it before it takes the target's place.
    const file_handle file(CreateFileW(platform::wide(temporary), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    complete = file.valid() && FlushFileBuffers(file.get());
  }
  if (complete && move_into_place(temporary, target)) return true;
  DeleteFileW(platform::wide(temporary));
  return false;
}

}  // namespace selvane::detail
