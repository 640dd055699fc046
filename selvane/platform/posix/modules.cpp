// SPDX-License-Identifier: MIT
// The process's one module and the path of its executable file.

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "selvane/core/utf.hpp"
#include "selvane/platform/posix/native_names.hpp"
#include "selvane/platform/posix/test_hooks.hpp"

namespace selvane::platform::posix {
namespace {

struct module_state {
  std::mutex mutex;
  std::optional<std::u16string> file_name_for_tests;
};

module_state& modules() {
  static module_state instance;
  return instance;
}

std::optional<std::u16string> executable_path() {
  {
    module_state& m = modules();
    const std::lock_guard lock(m.mutex);
    if (m.file_name_for_tests) return m.file_name_for_tests;
  }
  // Read once: Windows answers the path the executable was started from,
  // even after the file is renamed or deleted.
  static const std::optional<std::u16string> started_from = []() -> std::optional<std::u16string> {
    std::string path(4096, '\0');
    for (;;) {
      const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
      if (length < 0) return std::nullopt;
      if (static_cast<std::size_t>(length) < path.size()) {
        path.resize(static_cast<std::size_t>(length));
        return wide_name_of(path);
      }
      path.resize(path.size() * 2);
    }
  }();
  return started_from;
}

}  // namespace

void set_module_file_name(std::optional<std::u16string> path) {
  module_state& m = modules();
  const std::lock_guard lock(m.mutex);
  m.file_name_for_tests = std::move(path);
}

}  // namespace selvane::platform::posix

namespace selvane::win32 {

using namespace selvane::platform::posix;

// GetModuleFileNameW: the full path of the executable for no module or the
// process's own module. A path that does not fit is cut to capacity - 1
// characters and a terminator, and the call answers `capacity` with
// ERROR_INSUFFICIENT_BUFFER, as Windows does since Vista.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity) {
  if (module != nullptr && module != GetModuleHandleW(nullptr)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const auto path = executable_path();
  if (!path) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (buffer == nullptr || capacity == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::size_t length = std::min<std::size_t>(path->size(), capacity - 1);
  std::copy_n(path->data(), length, buffer);
  buffer[length] = 0;
  if (length < path->size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return capacity;
  }
  return static_cast<DWORD>(length);
}

}  // namespace selvane::win32
