// SPDX-License-Identifier: MIT
// Window classes, windows and messages of the posix layer.
//
// The window system has no screen: windows exist as objects with a class, a
// procedure, a parent, a text, styles and extra bytes; messages sent within
// the process are delivered by calling the procedure on the caller's thread
// (Windows would switch to the window's thread). Class names are looked up
// without regard to the module instance, since a posix process has one
// module.
//
// Windows of a published class that are children of a top-level window can
// be reached from other processes of the same user (window_ipc.hpp): their
// hosts show in other processes' EnumWindows, FindWindowExW finds them below
// those hosts, and WM_COPYDATA and WM_SETTEXT sent to them travel to this
// process, where the window's own thread runs the procedure when it pumps
// its messages.

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/posix/window_ipc.hpp"
#include "selvane/platform/posix/test_hooks.hpp"
#include "selvane/platform/posix/window_system.hpp"

namespace selvane::platform::posix {
namespace {

constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_INVALID_INDEX = 1413;

// A place in the Z order above every window made so far on the machine.
std::uint64_t top_of_z_order() {
  // The clock orders windows of different processes; within this one, two
  // windows made within one tick of it still go one above the other.
  static std::atomic<std::uint64_t> last{0};
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t place = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
  std::uint64_t previous = last.load(std::memory_order_relaxed);
  do {
    if (place <= previous) place = previous + 1;
  } while (!last.compare_exchange_weak(previous, place, std::memory_order_relaxed));
  return place;
}

// The class, or null with ERROR_CLASS_DOES_NOT_EXIST set. Called with the
// lock held.
std::shared_ptr<window_class> existing_class(window_system& s, LPCWSTR name) {
  auto klass = find_class(s, name);
  if (!klass) SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return klass;
}

ATOM register_class(const window_class& prototype) {
  window_system& s = window_registry();
  const std::lock_guard lock(s.mutex);
  const std::u16string key = prototype.name;
  if (s.classes.count(key) != 0) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto klass = std::make_shared<window_class>(prototype);
  klass->atom = s.next_atom++;
  s.classes.emplace(key, klass);
  return klass->atom;
}

void forget_window(HWND handle) {
  bool was_published = false;
  {
    window_system& s = window_registry();
    const std::lock_guard lock(s.mutex);
    const auto found = s.windows.find(from_handle(handle));
    if (found == s.windows.end()) return;
    --found->second->klass->windows;
    was_published = found->second->published;
    s.windows.erase(found);
    s.creation_order.erase(std::remove(s.creation_order.begin(), s.creation_order.end(), handle),
                           s.creation_order.end());
  }
  // Outside the lock: the server it may stop answers from its own thread.
  if (was_published) window_unpublished();
}

std::vector<HWND> children_of(HWND parent) {
  window_system& s = window_registry();
  const std::lock_guard lock(s.mutex);
  std::vector<HWND> children;
  for (HWND handle : s.creation_order) {
    const auto found = s.windows.find(from_handle(handle));
    if (found != s.windows.end() && found->second->parent == parent) children.push_back(handle);
  }
  return children;
}

// WM_DESTROY goes to a window before its children, WM_NCDESTROY after them.
void destroy_tree(const std::shared_ptr<window>& w) {
  w->destroying = true;
  SendMessageW(w->handle, WM_DESTROY, 0, 0);
  for (HWND child : children_of(w->handle)) {
    const auto c = find_window(child);
    if (c && !c->destroying) destroy_tree(c);
  }
  SendMessageW(w->handle, WM_NCDESTROY, 0, 0);
  forget_window(w->handle);
}

bool read_extra(const window& w, int index, std::size_t size, LONG_PTR& value) {
  if (index < 0 || static_cast<std::size_t>(index) + size > w.extra.size()) return false;
  value = 0;
  std::memcpy(&value, w.extra.data() + index, size);
  return true;
}

bool write_extra(window& w, int index, std::size_t size, LONG_PTR value) {
  if (index < 0 || static_cast<std::size_t>(index) + size > w.extra.size()) return false;
  std::memcpy(w.extra.data() + index, &value, size);
  return true;
}

// The one implementation behind the four Get/SetWindowLong variants. `size`
// is 4 for the LONG variants and pointer size for the LONG_PTR ones.
bool window_long(HWND handle, int index, std::size_t size, const LONG_PTR* replacement,
                 LONG_PTR& previous) {
  const auto w = find_window(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  window_system& s = window_registry();
  const std::lock_guard lock(s.mutex);
  auto swap = [&](auto& field) {
    previous = static_cast<LONG_PTR>(field);
    if (replacement != nullptr) field = static_cast<std::remove_reference_t<decltype(field)>>(*replacement);
  };
  switch (index) {
    case GWL_STYLE:
      swap(w->style);
      return true;
    case GWL_EXSTYLE:
      swap(w->ex_style);
      return true;
    case GWL_ID:
      swap(w->id);
      return true;
    case GWLP_USERDATA:
      swap(w->user_data);
      return true;
    case GWLP_WNDPROC:
      // A procedure does not fit the 32-bit variants on a 64-bit host.
      if (size < sizeof(LONG_PTR)) break;
      previous = reinterpret_cast<LONG_PTR>(w->procedure);
      if (replacement != nullptr) w->procedure = reinterpret_cast<WNDPROC>(*replacement);
      return true;
    default:
      if (read_extra(*w, index, size, previous)) {
        if (size == 4) previous = static_cast<LONG>(previous);
        if (replacement != nullptr) write_extra(*w, index, size, *replacement);
        return true;
      }
      break;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return false;
}

}  // namespace

// The thread's key state, as Windows keeps it per input queue; there is no
// keyboard, so only set_key_down changes it.
static thread_local std::array<bool, 256> keys_down{};

void set_key_down(int virtual_key, bool down) {
  if (virtual_key >= 0 && virtual_key < 256) keys_down[static_cast<std::size_t>(virtual_key)] = down;
}

std::u16string fold_class_name(const char16_t* name) {
  std::u16string folded;
  for (const char16_t* p = name; *p != 0; ++p)
    folded.push_back(*p >= u'a' && *p <= u'z' ? static_cast<char16_t>(*p - 32) : *p);
  return folded;
}

window_system& window_registry() {
  static window_system instance;
  return instance;
}

std::shared_ptr<window_class> find_class(window_system& s, LPCWSTR name) {
  if (name == nullptr) return nullptr;
  if (is_atom(name)) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    for (const auto& [key, klass] : s.classes)
      if (klass->atom == atom) return klass;
    return nullptr;
  }
  const auto found = s.classes.find(fold_class_name(name));
  return found == s.classes.end() ? nullptr : found->second;
}

std::shared_ptr<window> find_window(HWND handle) {
  window_system& s = window_registry();
  const std::lock_guard lock(s.mutex);
  const auto found = s.windows.find(from_handle(handle));
  return found == s.windows.end() ? nullptr : found->second;
}

}  // namespace selvane::platform::posix

namespace selvane::win32 {

using namespace selvane::platform::posix;

// GetModuleHandleW: the process's own module for a null name; no other module
// exists on posix.
HMODULE GetModuleHandleW(LPCWSTR module_name) {
  if (module_name == nullptr) return to_handle<HMODULE>(0x00400000);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

// RegisterClassExW.
ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW) || wc->lpszClassName == nullptr ||
      is_atom(wc->lpszClassName) || wc->cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  window_class prototype;
  prototype.name = fold_class_name(wc->lpszClassName);
  prototype.style = wc->style;
  prototype.procedure = wc->lpfnWndProc;
  prototype.class_extra = wc->cbClsExtra;
  prototype.window_extra = wc->cbWndExtra;
  prototype.instance = wc->hInstance;
  prototype.icon = wc->hIcon;
  prototype.cursor = wc->hCursor;
  prototype.background = wc->hbrBackground;
  return register_class(prototype);
}

// RegisterClassW.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExW(&ex);
}

// UnregisterClassW: fails while windows of the class exist.
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE) {
  window_system& s = window_registry();
  const std::lock_guard lock(s.mutex);
  const auto klass = existing_class(s, class_name);
  if (!klass) return FALSE;
  if (klass->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  s.classes.erase(klass->name);
  return TRUE;
}

// GetClassInfoW: no menu names are kept, so lpszMenuName is always null;
// lpszClassName is the name asked for.
BOOL GetClassInfoW(HINSTANCE, LPCWSTR class_name, WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  window_system& s = window_registry();
  const std::lock_guard lock(s.mutex);
  const auto klass = existing_class(s, class_name);
  if (!klass) return FALSE;
  wc->style = klass->style;
  wc->lpfnWndProc = klass->procedure;
  wc->cbClsExtra = klass->class_extra;
  wc->cbWndExtra = klass->window_extra;
  wc->hInstance = klass->instance;
  wc->hIcon = klass->icon;
  wc->hCursor = klass->cursor;
  wc->hbrBackground = klass->background;
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = class_name;
  return TRUE;
}

// LoadCursorW: the system cursors (no module, ids 32512 to 32651) have one
// handle each for the life of the process; there are no cursor resources.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR cursor_name) {
  constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
  const auto id = reinterpret_cast<std::uintptr_t>(cursor_name);
  if (instance != nullptr || id < 32512 || id > 32651) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  static std::mutex mutex;
  static std::map<std::uintptr_t, HCURSOR> cursors;
  const std::lock_guard lock(mutex);
  auto& cursor = cursors[id];
  if (cursor == nullptr) cursor = to_handle<HCURSOR>(next_handle_value());
  return cursor;
}

// CreateWindowExW: sends WM_NCCREATE and WM_CREATE with the CREATESTRUCTW;
// a window whose WM_NCCREATE answers FALSE or whose WM_CREATE answers -1 is
// destroyed and the call fails.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  const bool message_only = parent == HWND_MESSAGE;
  if (parent != nullptr && !message_only && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((style & WS_CHILD) != 0 && parent == nullptr) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  auto w = std::make_shared<window>();
  {
    window_system& s = window_registry();
    const std::lock_guard lock(s.mutex);
    w->klass = find_class(s, class_name);
    if (!w->klass) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    w->handle = to_handle<HWND>(next_handle_value());
    w->procedure = w->klass->procedure;
    w->parent = message_only ? nullptr : parent;
    w->message_only = message_only;
    w->thread = static_cast<DWORD>(gettid());
    w->z_order = top_of_z_order();
    w->style = style;
    w->ex_style = ex_style;
    w->id = (style & WS_CHILD) != 0 ? static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menu)) : 0;
    w->extra.assign(static_cast<std::size_t>(w->klass->window_extra), 0);
    ++w->klass->windows;
    s.windows.emplace(from_handle(w->handle), w);
    s.creation_order.push_back(w->handle);
  }

  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = window_name;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;

  if (SendMessageW(w->handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == FALSE) {
    SendMessageW(w->handle, WM_NCDESTROY, 0, 0);
    forget_window(w->handle);
    return nullptr;
  }
  if (SendMessageW(w->handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w->handle);
    return nullptr;
  }
  // Only a child of a top-level window is published: other processes look
  // for such children below the top-level windows they enumerate.
  bool publish = false;
  if (w->parent != nullptr && is_published_class(w->klass->name)) {
    window_system& s = window_registry();
    const std::lock_guard lock(s.mutex);
    const auto host = s.windows.find(from_handle(w->parent));
    publish = s.windows.count(from_handle(w->handle)) != 0 && host != s.windows.end() &&
              host->second->parent == nullptr && !host->second->message_only;
    w->published = publish;
  }
  if (publish) window_published();
  return w->handle;
}

// DestroyWindow: the window and every window below it.
BOOL DestroyWindow(HWND handle) {
  const auto w = find_window(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!w->destroying) destroy_tree(w);
  return TRUE;
}

// IsWindow.
BOOL IsWindow(HWND handle) { return find_window(handle) ? TRUE : FALSE; }

// GetParent.
HWND GetParent(HWND handle) {
  const auto w = find_window(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w->parent;
}

}  // namespace selvane::win32

namespace selvane::platform {

LRESULT send_message_then(HWND window, UINT first, WPARAM first_wparam, LPARAM first_lparam, UINT then,
                          WPARAM then_wparam, LPARAM then_lparam) {
  if (!posix::find_window(window) && posix::is_remote_window(window))
    return posix::send_pair_to_remote_window(window, first, first_wparam, first_lparam, then, then_wparam,
                                             then_lparam);
  const LRESULT result = SendMessageW(window, first, first_wparam, first_lparam);
  if (result != 0) (void)SendMessageW(window, then, then_wparam, then_lparam);
  return result;
}

}  // namespace selvane::platform

namespace selvane::win32 {

// SendMessageW: calls the window's procedure on the calling thread. A window
// of another process gets WM_COPYDATA and WM_SETTEXT only; the call waits for
// its answer and meanwhile delivers what other processes send to the
// caller's own windows, as Windows does.
LRESULT SendMessageW(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto w = find_window(handle);
  if (!w) {
    if (is_remote_window(handle)) return send_to_remote_window(handle, message, wparam, lparam);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const WNDPROC procedure = w->procedure;
  if (procedure == nullptr) return DefWindowProcW(handle, message, wparam, lparam);
  return procedure(handle, message, wparam, lparam);
}

// CallWindowProcW.
LRESULT CallWindowProcW(WNDPROC procedure, HWND handle, UINT message, WPARAM wparam,
                        LPARAM lparam) {
  if (procedure == nullptr) return 0;
  return procedure(handle, message, wparam, lparam);
}

// DefWindowProcW: the window text (WM_NCCREATE, WM_SETTEXT, WM_GETTEXT,
// WM_GETTEXTLENGTH) and WM_CLOSE; every other message answers 0.
LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto w = find_window(handle);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      if (cs != nullptr && cs->lpszName != nullptr && !is_atom(cs->lpszName)) {
        const std::lock_guard lock(window_registry().mutex);
        w->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lparam);
      bool published = false;
      {
        const std::lock_guard lock(window_registry().mutex);
        w->text = text != nullptr ? std::u16string(text) : std::u16string();
        published = w->published;
      }
      // Other processes read the titles of published windows from a listing.
      if (published) published_window_changed();
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lparam);
      const auto capacity = static_cast<std::size_t>(wparam);
      if (buffer == nullptr || capacity == 0) return 0;
      const std::lock_guard lock(window_registry().mutex);
      const std::size_t length = std::min(w->text.size(), capacity - 1);
      std::copy_n(w->text.data(), length, buffer);
      buffer[length] = 0;
      return static_cast<LRESULT>(length);
    }
    case WM_GETTEXTLENGTH: {
      const std::lock_guard lock(window_registry().mutex);
      return static_cast<LRESULT>(w->text.size());
    }
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    default:
      return 0;
  }
}

// GetWindowLongW: styles, id, user data and the class's extra bytes; no
// WM_STYLECHANGING/WM_STYLECHANGED messages on changes.
LONG GetWindowLongW(HWND handle, int index) {
  LONG_PTR previous = 0;
  return window_long(handle, index, 4, nullptr, previous) ? static_cast<LONG>(previous) : 0;
}

// SetWindowLongW: answers the previous value.
LONG SetWindowLongW(HWND handle, int index, LONG value) {
  LONG_PTR previous = 0;
  const LONG_PTR replacement = value;
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    // Styles are 32-bit values stored unsigned.
    const LONG_PTR as_unsigned = static_cast<LONG_PTR>(static_cast<DWORD>(value));
    return window_long(handle, index, 4, &as_unsigned, previous) ? static_cast<LONG>(previous) : 0;
  }
  return window_long(handle, index, 4, &replacement, previous) ? static_cast<LONG>(previous) : 0;
}

// GetWindowLongPtrW.
LONG_PTR GetWindowLongPtrW(HWND handle, int index) {
  LONG_PTR previous = 0;
  return window_long(handle, index, sizeof(LONG_PTR), nullptr, previous) ? previous : 0;
}

// SetWindowLongPtrW.
LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) {
  LONG_PTR previous = 0;
  return window_long(handle, index, sizeof(LONG_PTR), &value, previous) ? previous : 0;
}

// SetWindowTextW: sends WM_SETTEXT.
BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
  if (!IsWindow(handle)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

// GetWindowTextW: sends WM_GETTEXT.
int GetWindowTextW(HWND handle, LPWSTR buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  return static_cast<int>(
      SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

// GetWindowTextLengthW: sends WM_GETTEXTLENGTH.
int GetWindowTextLengthW(HWND handle) {
  return static_cast<int>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
}

// GetKeyState: the high bit for a key held down; the low (toggle) bit is
// never set, since no key is ever pressed and released here.
SHORT GetKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key >= 256) return 0;
  return keys_down[static_cast<std::size_t>(virtual_key)] ? static_cast<SHORT>(0x8000) : 0;
}

}  // namespace selvane::win32
