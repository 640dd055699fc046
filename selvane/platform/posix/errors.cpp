// SPDX-License-Identifier: MIT
#include "selvane/platform/win32api.hpp"

namespace selvane::win32 {

// GetLastError, SetLastError: the last-error code of the calling thread.

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}

DWORD GetLastError() { return last_error; }

void SetLastError(DWORD code) { last_error = code; }

}  // namespace selvane::win32
