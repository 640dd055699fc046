#include "selvane/platform/file_replace.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>

#if !defined(_WIN32)
#include "selvane/platform/posix/file_identity.hpp"
#endif

namespace selvane::platform {
namespace {

constexpr std::u16string_view temporary_suffix = u".selvane-tmp";

// 64 bits no other saver, in this process or another, will pick as well.
std::uint64_t random_bits() {
  static std::mutex mutex;
  static std::mt19937_64 generator = [] {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{device(), device(), device(), device(), static_cast<unsigned>(now),
                       static_cast<unsigned>(now >> 32), static_cast<unsigned>(GetCurrentProcessId())};
    return std::mt19937_64(seed);
  }();
  const std::lock_guard lock(mutex);
  return generator();
}

std::u16string temporary_name_for(const std::u16string& target) {
  static constexpr char16_t digits[] = u"0123456789abcdef";
  std::u16string name = target;
  name.push_back(u'.');
  std::uint64_t bits = random_bits();
  for (int i = 0; i < 16; ++i, bits >>= 4) name.push_back(digits[bits & 15]);
  name.append(temporary_suffix);
  return name;
}

// A new temporary file beside `target`, open for writing and shared with
// nobody; INVALID_HANDLE_VALUE with the last error when none can be made.
HANDLE create_temporary(const std::u16string& target, std::u16string& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = temporary_name_for(target);
    const HANDLE file = CreateFileW(wide(name), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    // Only a name somebody else holds is worth another try.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

// Whether a save may replace `target`: a missing file may be made, a
// read-only file or a folder may not.
bool may_replace(const std::u16string& target) {
  const DWORD attributes = GetFileAttributesW(wide(target));
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// A reader holding the target open without sharing deletion keeps the move
// off: Windows answers a sharing violation, Wine access denied. Loads are
// short, so the move waits for it a little, and then says it was a reader;
// a target made read-only meanwhile is said at once.
bool move_into_place(const std::u16string& temporary, const std::u16string& target) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(wide(temporary), wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return false;
    // A move made whose folder could not be flushed is no reader's doing:
    // the temporary file is gone, and the failure is said as it came.
    if (GetFileAttributesW(wide(temporary)) == INVALID_FILE_ATTRIBUTES) {
      SetLastError(error);
      return false;
    }
    if (error == ERROR_ACCESS_DENIED && !may_replace(target)) return false;
    if (attempt >= 100) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

std::u16string final_name(const std::u16string& target) {
#if defined(_WIN32)
  return target;
#else
  return posix::resolve_links(target);
#endif
}

bool is_temporary_name(std::u16string_view name) {
  if (name.size() < temporary_suffix.size() + 17 || !name.ends_with(temporary_suffix)) return false;
  const std::u16string_view random = name.substr(name.size() - temporary_suffix.size() - 17, 17);
  if (random[0] != u'.') return false;
  for (const char16_t c : random.substr(1))
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

bool replace_file(const std::u16string& target, const std::function<bool(HANDLE file)>& write) {
  if (target.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::u16string name = final_name(target);
  if (!may_replace(name)) return false;
  std::u16string temporary;
  const HANDLE file = create_temporary(name, temporary);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool complete = write(file);
#if !defined(_WIN32)
  complete = complete && posix::take_identity(file, name);
#endif
  complete = complete && FlushFileBuffers(file);
  DWORD error = GetLastError();
  CloseHandle(file);
  if (complete) {
    if (move_into_place(temporary, name)) return true;
    error = GetLastError();
  }
  DeleteFileW(wide(temporary));
  SetLastError(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
  return false;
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

bool replace_file(const std::u16string& target, std::string_view bytes) {
  return replace_file(target, [&](HANDLE file) { return write_all(file, bytes.data(), bytes.size()); });
}

}  // namespace selvane::platform
