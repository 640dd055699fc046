#pragma once

// Internals of the posix window system shared by its sources.

#include <string>
#include <vector>

#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {

// Class names compare without regard to ASCII case, as on Windows.
std::u16string fold_class_name(const char16_t* name);

// Whether windows of the class (its folded name) can be reached from other
// processes.
bool is_published_class(const std::u16string& folded_name);

// The top-level windows of this process that host a published window, newest
// first.
std::vector<HWND> published_hosts();

// The published direct child of `parent` after `after` (none: from the
// first) whose class and title match; a null class or title matches any.
// Null when there is none.
HWND find_published_child(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR title);

[[nodiscard]] bool is_published_window(HWND window);

// The thread that created a window of this process; 0 for none.
[[nodiscard]] DWORD window_thread(HWND window);

}  // namespace selvane::platform::posix
