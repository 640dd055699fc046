// SPDX-License-Identifier: MIT
#pragma once

// Internals of the posix window system shared by its sources.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {

// Class names compare without regard to ASCII case, as on Windows.
std::u16string fold_class_name(const char16_t* name);

struct window_class {
  ATOM atom = 0;
  std::u16string name;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  int windows = 0;
};

struct window {
  HWND handle = nullptr;
  std::shared_ptr<window_class> klass;
  WNDPROC procedure = nullptr;
  HWND parent = nullptr;
  std::u16string text;
  DWORD style = 0;
  DWORD ex_style = 0;
  LONG_PTR id = 0;
  LONG_PTR user_data = 0;
  std::vector<unsigned char> extra;
  DWORD thread = 0;
  // Its place in the Z order, higher nearer the top: when it was made, on
  // the system-wide monotonic clock, so the windows of all processes of the
  // machine compare. Nothing moves a window once it is made.
  std::uint64_t z_order = 0;
  bool message_only = false;
  bool published = false;
  bool destroying = false;
};

struct window_system {
  std::mutex mutex;
  std::map<std::u16string, std::shared_ptr<window_class>> classes;  // by folded name
  ATOM next_atom = 0xC000;
  std::unordered_map<std::uint32_t, std::shared_ptr<window>> windows;
  std::vector<HWND> creation_order;
};

// The windows and classes of this process.
window_system& window_registry();

// Whether a class name is an atom rather than a text.
inline bool is_atom(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

// The class of that name or atom; null when there is none. Called with the
// registry's lock held.
std::shared_ptr<window_class> find_class(window_system& s, LPCWSTR name);

// The window of this process with that handle; null when there is none.
std::shared_ptr<window> find_window(HWND handle);

// Whether windows of the class (its folded name) can be reached from other
// processes.
bool is_published_class(const std::u16string& folded_name);

// The top-level windows of this process that host a published window, newest
// first.
std::vector<HWND> published_hosts();

// A published window as a listing for another process carries it.
struct published_child {
  HWND handle = nullptr;
  std::u16string class_name;  // folded
  std::u16string text;
};
struct published_host {
  HWND handle = nullptr;
  std::uint64_t z_order = 0;
  std::vector<published_child> children;  // newest first
};
// The same hosts, each with its published direct children.
std::vector<published_host> published_hosts_with_children();

// The published direct child of `parent` after `after` (none: from the
// first) whose class and title match; a null class or title matches any.
// Null when there is none.
HWND find_published_child(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR title);

[[nodiscard]] bool is_published_window(HWND window);

// The thread that created a window of this process; 0 for none.
[[nodiscard]] DWORD window_thread(HWND window);

}  // namespace selvane::platform::posix
