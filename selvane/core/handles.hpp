// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The library's names for the window-system handles and types that its
/// interface carries. On Windows they are Windows' own types, so a handle of
/// the application passes as it is. Elsewhere they are types of the library,
/// distinct from one another as Windows' handles are, and nothing of Windows
/// reaches a program that includes this header.

#include <cstdint>

#include "selvane/core/stdcall.hpp"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace selvane {

using window_handle = HWND;           ///< a window (HWND)
using menu_handle = HMENU;            ///< a menu (HMENU)
using device_context = HDC;           ///< a device context (HDC)
using file_handle = HANDLE;           ///< an open file, or another kernel object (HANDLE)
using message_id = UINT;              ///< a window message's number (UINT)
using message_wparam = WPARAM;        ///< a window message's first parameter (WPARAM)
using message_lparam = LPARAM;        ///< a window message's second parameter (LPARAM)
using message_result = LRESULT;       ///< what a window procedure answers (LRESULT)
using window_procedure = WNDPROC;     ///< a window procedure (WNDPROC)
using packed_rect = RECT;             ///< left, top, right, bottom as four 32-bit numbers (RECT)
using packed_guid = GUID;             ///< a 16-byte identity in Windows' memory layout (GUID)
using packed_file_time = FILETIME;    ///< 100-nanosecond intervals since 1601 UTC, in two halves (FILETIME)

}  // namespace selvane

#else

namespace selvane {

namespace detail {
struct window_handle_tag;
struct menu_handle_tag;
struct device_context_tag;
}  // namespace detail

using window_handle = detail::window_handle_tag*;      ///< a window
using menu_handle = detail::menu_handle_tag*;          ///< a menu
using device_context = detail::device_context_tag*;    ///< a device context
using file_handle = void*;                             ///< an open file, or another kernel object
using message_id = std::uint32_t;                      ///< a window message's number
using message_wparam = std::uintptr_t;                 ///< a window message's first parameter
using message_lparam = std::intptr_t;                  ///< a window message's second parameter
using message_result = std::intptr_t;                  ///< what a window procedure answers

/// A window procedure: the window, the message and its two parameters; its
/// answer goes back to whoever sent the message.
using window_procedure = message_result(SELVANE_STDCALL*)(window_handle, message_id, message_wparam,
                                                           message_lparam);

/// A rectangle as records and the engine carry it: four 32-bit numbers,
/// right and bottom exclusive.
struct packed_rect {
  std::int32_t left;    ///< the left edge
  std::int32_t top;     ///< the top edge
  std::int32_t right;   ///< the right edge, exclusive
  std::int32_t bottom;  ///< the bottom edge, exclusive
};

/// A 16-byte identity (of a filter, a device, ...) in Windows' memory layout.
struct packed_guid {
  std::uint32_t Data1;     ///< bytes 0-3, least significant first
  std::uint16_t Data2;     ///< bytes 4-5, least significant first
  std::uint16_t Data3;     ///< bytes 6-7, least significant first
  std::uint8_t Data4[8];   ///< bytes 8-15 as they stand
};

/// A moment as 100-nanosecond intervals since 1601-01-01 00:00 UTC, in two
/// 32-bit halves.
struct packed_file_time {
  std::uint32_t dwLowDateTime;   ///< the low half
  std::uint32_t dwHighDateTime;  ///< the high half
};

}  // namespace selvane

#endif

static_assert(sizeof(selvane::packed_rect) == 16);
static_assert(sizeof(selvane::packed_guid) == 16);
static_assert(sizeof(selvane::packed_file_time) == 8);
