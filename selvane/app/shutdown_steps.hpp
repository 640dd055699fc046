// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The system calls of WinApiFuncs::UnmanagedShutDown, replaceable as a set
/// so that tests on either target reach no real power-off and can fail each
/// step. The library never replaces them.

#include <functional>

#include "selvane/platform/win32api.hpp"

namespace selvane::detail {

struct shutdown_steps {
  std::function<BOOL(HANDLE process, DWORD access, PHANDLE token)> open_process_token;
  std::function<BOOL(LPCWSTR system_name, LPCWSTR name, PLUID luid)> lookup_privilege_value;
  std::function<BOOL(HANDLE token, BOOL disable_all, PTOKEN_PRIVILEGES new_state, DWORD buffer_length,
                     PTOKEN_PRIVILEGES previous_state, PDWORD return_length)>
      adjust_token_privileges;
  std::function<BOOL(UINT flags, DWORD reason)> exit_windows;
  std::function<BOOL(HANDLE object)> close_handle;
};

/// The platform's own functions.
[[nodiscard]] shutdown_steps platform_shutdown_steps();

/// The steps in use; the platform's until replaced.
shutdown_steps& current_shutdown_steps();

}  // namespace selvane::detail
