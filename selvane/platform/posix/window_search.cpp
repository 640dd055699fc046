// SPDX-License-Identifier: MIT
// Finding windows: EnumWindows, FindWindowExW, and what the window sockets
// of other processes are told about this process's windows.

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/posix/window_ipc.hpp"
#include "selvane/platform/posix/window_system.hpp"

namespace selvane::platform::posix {
namespace {

bool class_matches(const window_class& klass, LPCWSTR name) {
  if (name == nullptr) return true;
  if (is_atom(name)) return klass.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
  return klass.name == fold_class_name(name);
}

// The windows FindWindowExW searches below `parent`, newest first as in
// Windows' Z order: the top-level windows for no parent, the message-only
// windows for HWND_MESSAGE, else the direct children. Called with the lock
// held.
std::vector<std::shared_ptr<window>> search_level(window_system& s, HWND parent) {
  std::vector<std::shared_ptr<window>> level;
  for (auto it = s.creation_order.rbegin(); it != s.creation_order.rend(); ++it) {
    const auto found = s.windows.find(from_handle(*it));
    if (found == s.windows.end()) continue;
    const window& w = *found->second;
    const bool wanted = parent == HWND_MESSAGE ? w.message_only
                        : parent == nullptr    ? w.parent == nullptr && !w.message_only
                                               : w.parent == parent;
    if (wanted) level.push_back(found->second);
  }
  return level;
}

HWND find_in_level(const std::vector<std::shared_ptr<window>>& level, HWND after,
                   LPCWSTR class_name, LPCWSTR title, bool published_only) {
  auto it = level.begin();
  if (after != nullptr) {
    it = std::find_if(level.begin(), level.end(), [&](const auto& w) { return w->handle == after; });
    if (it == level.end()) return nullptr;
    ++it;
  }
  // Titles compare without regard to case, as FindWindowExW does on Windows.
  const std::u16string folded_title = title != nullptr ? fold_class_name(title) : std::u16string();
  for (; it != level.end(); ++it) {
    const window& w = **it;
    if (published_only && !w.published) continue;
    if (!class_matches(*w.klass, class_name)) continue;
    if (title != nullptr && fold_class_name(w.text.c_str()) != folded_title) continue;
    return w.handle;
  }
  return nullptr;
}

}  // namespace

bool is_published_class(const std::u16string& folded_name) {
  // The command window's class is the only one another copy of the
  // application looks for; every other window stays private to its process.
  return folded_name == u"SELVANE_CMDPARSER";
}

std::vector<published_host> published_hosts_with_children() {
  window_system& s = window_registry();
  const std::lock_guard lock(s.mutex);
  std::vector<published_host> hosts;
  for (const auto& top : search_level(s, nullptr)) {
    published_host host{top->handle, top->z_order, {}};
    for (const auto& child : search_level(s, top->handle))
      if (child->published) host.children.push_back({child->handle, child->klass->name, child->text});
    if (!host.children.empty()) hosts.push_back(std::move(host));
  }
  return hosts;
}

std::vector<HWND> published_hosts() {
  std::vector<HWND> handles;
  for (const published_host& host : published_hosts_with_children()) handles.push_back(host.handle);
  return handles;
}

HWND find_published_child(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR title) {
  if (parent == nullptr || parent == HWND_MESSAGE) return nullptr;
  window_system& s = window_registry();
  const std::lock_guard lock(s.mutex);
  return find_in_level(search_level(s, parent), after, class_name, title, true);
}

bool is_published_window(HWND handle) {
  const auto w = find_window(handle);
  return w && w->published;
}

DWORD window_thread(HWND handle) {
  const auto w = find_window(handle);
  return w ? w->thread : 0;
}

}  // namespace selvane::platform::posix

namespace selvane::win32 {

using namespace selvane::platform::posix;

// EnumWindows: the top-level windows of this process and those of other
// processes of the same user that host a published window, in Z order as
// Windows goes, the newest first. Windows enumerates every top-level window
// of the desktop.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lparam) {
  if (callback == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Searches below the listed hosts inside the callback use the listing.
  const remote_listing_scope listing;
  std::vector<top_level_window> snapshot;
  {
    window_system& s = window_registry();
    const std::lock_guard lock(s.mutex);
    for (const auto& w : search_level(s, nullptr)) snapshot.push_back({w->handle, w->z_order});
  }
  const std::vector<top_level_window> remote = remote_hosts();
  snapshot.insert(snapshot.end(), remote.begin(), remote.end());
  // Each process lists its own newest first already; stable, so hosts of an
  // earlier build that tell no place keep the order they came in.
  std::stable_sort(snapshot.begin(), snapshot.end(),
                   [](const top_level_window& a, const top_level_window& b) { return a.z_order > b.z_order; });
  for (const top_level_window& w : snapshot)
    if (callback(w.handle, lparam) == FALSE) return FALSE;
  return TRUE;
}

// FindWindowExW: below a window of another process it finds that window's
// published children only; with no parent it searches this process's
// top-level windows only.
HWND FindWindowExW(HWND parent, HWND child_after, LPCWSTR class_name, LPCWSTR window_name) {
  if (is_remote_window(parent)) return find_remote_child(parent, child_after, class_name, window_name);
  if (parent != nullptr && parent != HWND_MESSAGE && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  window_system& s = window_registry();
  const std::lock_guard lock(s.mutex);
  return find_in_level(search_level(s, parent), child_after, class_name, window_name, false);
}

// GetWindowThreadProcessId: for a window of another process the thread is
// not known and answers 0.
DWORD GetWindowThreadProcessId(HWND handle, DWORD* process_id) {
  if (const auto w = find_window(handle)) {
    if (process_id != nullptr) *process_id = static_cast<DWORD>(getpid());
    return w->thread;
  }
  if (is_remote_window(handle)) {
    if (process_id != nullptr) *process_id = remote_window_process(handle);
    return 0;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

}  // namespace selvane::win32
