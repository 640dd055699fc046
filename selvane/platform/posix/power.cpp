// SPDX-License-Identifier: MIT
// Process tokens, the shutdown privilege and ExitWindowsEx.
//
// The process has one token, and every process holds the shutdown privilege
// (whether the machine may go down is the login manager's decision); like on
// Windows it must be enabled before ExitWindowsEx accepts a power-off.

#include <atomic>
#include <cstring>
#include <mutex>

#include "selvane/platform/posix/kernel_objects.hpp"
#include "selvane/platform/posix/login_manager.hpp"
#include "selvane/platform/posix/power_off.hpp"
#include "selvane/platform/posix/window_system.hpp"

namespace selvane::platform::posix {
namespace {

// Windows' locally unique id of the shutdown privilege.
constexpr DWORD shutdown_privilege_id = 19;

struct token : kernel_object {
  DWORD access = 0;
};

struct power_state {
  std::mutex mutex;
  PowerOffBackend backend;
  std::atomic<bool> shutdown_enabled{false};
};

power_state& power() {
  static power_state instance;
  return instance;
}

bool power_off() {
  PowerOffBackend backend;
  {
    power_state& p = power();
    const std::lock_guard lock(p.mutex);
    backend = p.backend;
  }
  try {
    return backend ? backend() : ask_login_manager_to_power_off(system_bus_socket_path());
  } catch (...) {
    return false;
  }
}

}  // namespace

void set_power_off_backend(PowerOffBackend backend) {
  power_state& p = power();
  const std::lock_guard lock(p.mutex);
  p.backend = std::move(backend);
}

}  // namespace selvane::platform::posix

namespace selvane::win32 {

using namespace selvane::platform::posix;

// OpenProcessToken: the calling process's token only.
BOOL OpenProcessToken(HANDLE process, DWORD desired_access, PHANDLE result) {
  if (result == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process != current_process_handle()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto object = std::make_shared<token>();
  object->access = desired_access;
  *result = add_kernel_object(std::move(object));
  return TRUE;
}

// LookupPrivilegeValueW: the local system's privileges, of which the layer
// knows the shutdown privilege; names compare without regard to case.
BOOL LookupPrivilegeValueW(LPCWSTR system_name, LPCWSTR name, PLUID luid) {
  constexpr DWORD RPC_S_SERVER_UNAVAILABLE = 1722;
  if (system_name != nullptr && system_name[0] != 0) {
    SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return FALSE;
  }
  if (name == nullptr || luid == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (fold_class_name(name) != u"SESHUTDOWNPRIVILEGE") {
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
  }
  luid->LowPart = shutdown_privilege_id;
  luid->HighPart = 0;
  return TRUE;
}

// AdjustTokenPrivileges: needs TOKEN_ADJUST_PRIVILEGES (and TOKEN_QUERY for
// the previous state). Privileges the token does not know leave it TRUE with
// ERROR_NOT_ALL_ASSIGNED, as on Windows; full success sets ERROR_SUCCESS.
BOOL AdjustTokenPrivileges(HANDLE token_handle, BOOL disable_all, PTOKEN_PRIVILEGES new_state,
                           DWORD buffer_length, PTOKEN_PRIVILEGES previous_state, PDWORD return_length) {
  constexpr DWORD ERROR_NOT_ALL_ASSIGNED = 1300;
  const auto object = find_kernel_object_of<token>(token_handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DWORD needed = TOKEN_ADJUST_PRIVILEGES | (previous_state != nullptr ? TOKEN_QUERY : 0);
  if ((object->access & needed) != needed) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (disable_all == FALSE && new_state == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::atomic<bool>& enabled = power().shutdown_enabled;
  if (previous_state != nullptr) {
    if (return_length != nullptr) *return_length = sizeof(TOKEN_PRIVILEGES);
    if (buffer_length < sizeof(TOKEN_PRIVILEGES)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    TOKEN_PRIVILEGES previous{};
    previous.PrivilegeCount = 1;
    previous.Privileges[0].Luid.LowPart = shutdown_privilege_id;
    previous.Privileges[0].Attributes = enabled ? SE_PRIVILEGE_ENABLED : 0;
    std::memcpy(previous_state, &previous, sizeof previous);
  }
  if (disable_all != FALSE) {
    enabled = false;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  bool all_assigned = true;
  // The entries are the caller's array of PrivilegeCount, as on Windows.
  for (DWORD i = 0; i < new_state->PrivilegeCount; ++i) {
    LUID_AND_ATTRIBUTES entry;
    std::memcpy(&entry, &new_state->Privileges[0] + i, sizeof entry);
    if (entry.Luid.LowPart == shutdown_privilege_id && entry.Luid.HighPart == 0)
      enabled = (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    else
      all_assigned = false;
  }
  SetLastError(all_assigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}

// ExitWindowsEx: powering off only (EWX_POWEROFF, with or without the force
// flags); logging off, restarting and a shutdown without power-off are not
// offered. The power-off backend decides; its refusal is ERROR_ACCESS_DENIED.
BOOL ExitWindowsEx(UINT flags, DWORD) {
  if ((flags & EWX_POWEROFF) == 0 || (flags & EWX_REBOOT) != 0) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if (!power().shutdown_enabled) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  if (!power_off()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

}  // namespace selvane::win32
