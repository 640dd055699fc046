// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/kernel_objects.hpp"

#include <unistd.h>

#include <mutex>
#include <unordered_map>

#include "selvane/platform/posix/handles.hpp"

namespace selvane::platform::posix {
namespace {

struct object_table {
  std::mutex mutex;
  std::unordered_map<std::uint32_t, std::shared_ptr<kernel_object>> objects;
};

object_table& table() {
  static object_table instance;
  return instance;
}

}  // namespace

HANDLE add_kernel_object(std::shared_ptr<kernel_object> object) {
  object_table& t = table();
  const std::lock_guard lock(t.mutex);
  const std::uint32_t value = next_handle_value();
  t.objects.emplace(value, std::move(object));
  return to_handle<HANDLE>(value);
}

std::shared_ptr<kernel_object> find_kernel_object(HANDLE handle) {
  object_table& t = table();
  const std::lock_guard lock(t.mutex);
  const auto found = t.objects.find(from_handle(handle));
  return found == t.objects.end() ? nullptr : found->second;
}

}  // namespace selvane::platform::posix

namespace selvane::win32 {

using namespace selvane::platform::posix;

// CloseHandle: closing the process pseudo-handle succeeds and does nothing.
BOOL CloseHandle(HANDLE handle) {
  if (handle == current_process_handle()) return TRUE;
  object_table& t = table();
  const std::lock_guard lock(t.mutex);
  // When the table held the last reference, the object's destructor runs here with the mutex
  // locked, so it must not call back into this table.
  if (t.objects.erase(from_handle(handle)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// GetCurrentProcess: the pseudo-handle -1.
HANDLE GetCurrentProcess() { return current_process_handle(); }

// GetCurrentProcessId.
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

}  // namespace selvane::win32
