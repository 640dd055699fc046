// SPDX-License-Identifier: MIT
#pragma once

// Kernel object handles of the posix layer (process tokens, and whatever
// else CloseHandle closes). They come from the one handle counter.

#include <memory>

#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {

class kernel_object {
 public:
  virtual ~kernel_object() = default;
};

// A new handle for `object`; CloseHandle releases it.
HANDLE add_kernel_object(std::shared_ptr<kernel_object> object);

// The object of `handle` when it is one of type T; else null.
std::shared_ptr<kernel_object> find_kernel_object(HANDLE handle);
template <class T>
std::shared_ptr<T> find_kernel_object_of(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(find_kernel_object(handle));
}

// The pseudo-handle of the calling process, as GetCurrentProcess returns it.
inline HANDLE current_process_handle() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

}  // namespace selvane::platform::posix
