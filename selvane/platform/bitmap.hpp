// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Bitmaps between the library's Bitmap and Windows bitmap handles.

#include <optional>

#include "selvane/core/geometry.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::platform {

/// A copy of the pixels of the bitmap `handle`, rows top to bottom. The
/// handle stays the caller's: it is neither kept nor deleted. None when the
/// handle names no bitmap (null, stale, or another kind of object) or its
/// pixels cannot be read.
///
/// Alpha: a 32-bit bitmap keeps its alpha bytes, unless every one of them is
/// 0 (as GDI drawing leaves them), in which case it is opaque, as are bitmaps
/// of fewer bits per pixel.
[[nodiscard]] std::optional<Bitmap> bitmap_from_handle(HBITMAP handle);

/// A new Windows bitmap (a 32-bit top-down DIB section) with the pixels of
/// `bitmap`, alpha bytes included. The caller owns it and deletes it with
/// DeleteObject. Null when `bitmap` has no pixels (a width or height of 0 or
/// less), when its pixel count is not width times height, or when Windows
/// makes no bitmap.
[[nodiscard]] HBITMAP bitmap_to_handle(const Bitmap& bitmap);

}  // namespace selvane::platform
