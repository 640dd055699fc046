#pragma once

// Bitmaps between the library's Bitmap and Windows bitmap handles.

#include <optional>

#include "selvane/core/geometry.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::platform {

// A copy of the pixels of the bitmap `handle`, rows top to bottom. The
// handle stays the caller's: it is neither kept nor deleted. None when the
// handle names no bitmap (null, stale, or another kind of object) or its
// pixels cannot be read.
//
// Alpha: a 32-bit bitmap keeps its alpha bytes, unless every one of them is
// 0 (as GDI drawing leaves them), in which case it is opaque, as are bitmaps
// of fewer bits per pixel.
[[nodiscard]] std::optional<Bitmap> bitmap_from_handle(HBITMAP handle);

}  // namespace selvane::platform
