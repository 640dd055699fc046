// SPDX-License-Identifier: MIT
#include "selvane/app/system_utilities.hpp"

#include "selvane/app/shutdown_steps.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::detail {

// Each step forwards its arguments and result unchanged, so a caller can take this set and replace
// a single member while the rest still reach the system.
shutdown_steps platform_shutdown_steps() {
  shutdown_steps steps;
  steps.open_process_token = [](HANDLE process, DWORD access, PHANDLE token) {
    return ::OpenProcessToken(process, access, token);
  };
  steps.lookup_privilege_value = [](LPCWSTR system_name, LPCWSTR name, PLUID luid) {
    return ::LookupPrivilegeValueW(system_name, name, luid);
  };
  steps.adjust_token_privileges = [](HANDLE token, BOOL disable_all, PTOKEN_PRIVILEGES new_state,
                                     DWORD buffer_length, PTOKEN_PRIVILEGES previous_state, PDWORD return_length) {
    return ::AdjustTokenPrivileges(token, disable_all, new_state, buffer_length, previous_state, return_length);
  };
  steps.exit_windows = [](UINT flags, DWORD reason) { return ::ExitWindowsEx(flags, reason); };
  steps.close_handle = [](HANDLE object) { return ::CloseHandle(object); };
  return steps;
}

// The set is built on the first call and lives until the process ends. Because a reference is
// returned, assigning through it changes what the next UnmanagedShutDown calls.
shutdown_steps& current_shutdown_steps() {
  static shutdown_steps steps = platform_shutdown_steps();
  return steps;
}

}  // namespace selvane::detail

namespace SelvaneEngine {

void WinApiFuncs::SetWindowCaption(const selvane::HostWindow& parent, bool caption) {
  constexpr DWORD title_bar = 0x00C00000;  // WS_CAPTION: the title bar with its border
  // Unsigned, so the masks below work on plain bits even when the style's top bit is set.
  auto style = static_cast<DWORD>(GetWindowLongW(parent.handle, GWL_STYLE));
  // The clearing mask is the complement of title_bar: 0x14CF0000 becomes 0x140F0000 without a
  // caption, and setting the bits again gives 0x14CF0000 back.
  style = caption ? (style | title_bar) : (style & 0xFF3FFFFFu);
  (void)SetWindowLongW(parent.handle, GWL_STYLE, static_cast<LONG>(style));
}

bool WinApiFuncs::UnmanagedShutDown() {
  const selvane::detail::shutdown_steps& steps = selvane::detail::current_shutdown_steps();
  HANDLE token = nullptr;
  // Nothing is open yet when this fails, so this is the one exit that skips close_handle.
  if (steps.open_process_token(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token) == FALSE)
    return false;
  TOKEN_PRIVILEGES privileges{};
  // Stays false unless lookup, adjustment and the power-off request succeed in that order.
  bool accepted = false;
  if (steps.lookup_privilege_value(nullptr, selvane::platform::wide(u"SeShutdownPrivilege"),
                                   &privileges.Privileges[0].Luid) != FALSE) {
    // The count matches the one entry whose Luid the lookup has just filled.
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // Only the call's success counts; whether the privilege was granted is
    // the system's to judge when it gets the request.
    if (steps.adjust_token_privileges(token, FALSE, &privileges, 0, nullptr, nullptr) != FALSE)
      accepted = steps.exit_windows(EWX_POWEROFF | EWX_FORCEIFHUNG, 0) != FALSE;
  }
  // The token is the library's to close, whichever step failed.
  (void)steps.close_handle(token);
  return accepted;
}

}  // namespace SelvaneEngine
