// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The one include for platform calls, the library's own: no public header
/// includes it. Library code calls the Windows functions it needs by their
/// Windows names and constants; on Windows this is `<windows.h>`, elsewhere
/// it is our own implementation of the same subset in namespace
/// selvane::win32, made visible here to the sources that include this.

#include <cstdint>
#include <string>
#include <type_traits>

// On Windows the library's handle types are Windows' own, so this brings
// <windows.h>.
#include "selvane/core/handles.hpp"
#include "selvane/core/stdcall.hpp"

#if defined(_WIN32)
// Windows' names are global there; the namespace exists so that the same
// using-directive compiles on both targets.
namespace selvane::win32 {}
#else
#include "selvane/platform/posix/win32_subset.hpp"
#endif

// The library's sources, tests and tools call the platform by Windows' names
// on both targets.
using namespace selvane::win32;

namespace selvane::platform {

/// The 32-bit value of `handle` for a record field or engine argument: Windows
/// handles cross the engine boundary as 32-bit values. On 32-bit Windows these
/// are the handles themselves; on posix the handle tables hand
/// out values below 2^32, so the conversion is exact on both.
template <class Handle>
[[nodiscard]] std::uint32_t handle32(Handle handle) {
  static_assert(std::is_pointer_v<Handle>);
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

/// The handle of type `Handle` (a pointer type such as HWND) that the 32-bit
/// `value` of a record or engine answer stands for; 0 gives null.
template <class Handle>
[[nodiscard]] Handle handle_from32(std::uint32_t value) {
  static_assert(std::is_pointer_v<Handle>);
  return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(value));
}

// An address that has to travel in a 4-byte record field. On 32-bit builds
// the token is the address; on 64-bit builds it is a registered token that
// from_address32 turns back into the address. Null is always 0.
#if UINTPTR_MAX == 0xFFFFFFFFu
/// The 4-byte token of `pointer` for a record field: the address itself on
/// 32-bit builds. Null gives 0.
template <class T>
[[nodiscard]] std::uint32_t address32(T* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}
/// The address that `token` of address32() stands for, as a `Pointer`; 0
/// gives null.
template <class Pointer>
[[nodiscard]] Pointer from_address32(std::uint32_t token) {
  static_assert(std::is_pointer_v<Pointer>);
  return reinterpret_cast<Pointer>(static_cast<std::uintptr_t>(token));
}
#else
/// The token of `address` on a 64-bit build: the same non-zero token for the
/// same address for the life of the process, counted from 1 in the order
/// addresses are first seen; null gives 0. Safe from any thread.
std::uint32_t register_address32(const void* address);
/// The address that register_address32() gave `token` for; null for 0 and
/// for a token it never gave. Safe from any thread.
const void* lookup_address32(std::uint32_t token);

/// The 4-byte token of `pointer` for a record field (see
/// register_address32()). Null gives 0.
template <class T>
[[nodiscard]] std::uint32_t address32(T* pointer) {
  return register_address32(reinterpret_cast<const void*>(pointer));
}
/// The address that `token` of address32() stands for, as a `Pointer`; null
/// for 0 and for an unknown token.
template <class Pointer>
[[nodiscard]] Pointer from_address32(std::uint32_t token) {
  static_assert(std::is_pointer_v<Pointer>);
  return reinterpret_cast<Pointer>(const_cast<void*>(lookup_address32(token)));
}
#endif

/// UTF-16 text as the ...W functions take it: WCHAR is wchar_t on Windows and
/// char16_t on posix, both one UTF-16 code unit. The result points into
/// `text` and lives as long as it does.
[[nodiscard]] inline const WCHAR* wide(const std::u16string& text) {
  return reinterpret_cast<const WCHAR*>(text.c_str());
}
/// The same for a zero-terminated text; null stays null.
[[nodiscard]] inline const WCHAR* wide(const char16_t* text) {
  return reinterpret_cast<const WCHAR*>(text);
}
/// The same for a buffer that a ...W function fills.
[[nodiscard]] inline WCHAR* wide(char16_t* text) { return reinterpret_cast<WCHAR*>(text); }
/// A text that a ...W function returned, seen as char16_t code units; null
/// stays null.
[[nodiscard]] inline const char16_t* utf16(const WCHAR* text) {
  return reinterpret_cast<const char16_t*>(text);
}

/// SendMessageW(window, first, ...) and, when its result is not 0,
/// SendMessageW(window, then, ...): the first's result. Between processes
/// on posix the two travel as one request, so a check and what it permits
/// wait for one answer, not two.
#if defined(_WIN32)
inline LRESULT send_message_then(HWND window, UINT first, WPARAM first_wparam, LPARAM first_lparam, UINT then,
                                 WPARAM then_wparam, LPARAM then_lparam) {
  const LRESULT result = SendMessageW(window, first, first_wparam, first_lparam);
  if (result != 0) (void)SendMessageW(window, then, then_wparam, then_lparam);
  return result;
}
#else
LRESULT send_message_then(HWND window, UINT first, WPARAM first_wparam, LPARAM first_lparam, UINT then,
                          WPARAM then_wparam, LPARAM then_lparam);
#endif

}  // namespace selvane::platform
