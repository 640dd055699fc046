// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Owners of the GDI objects an operation makes for the length of one call,
/// so that every object is released on every path, in the reverse order of
/// making: a selection ends before its DC and its bitmap go.

#include "selvane/platform/win32api.hpp"

namespace selvane::platform {

/// A memory device context compatible with the screen.
class memory_dc {
 public:
  /// Makes the context; get() is null when Windows makes none.
  memory_dc() : dc_(CreateCompatibleDC(nullptr)) {}
  ~memory_dc() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  memory_dc(const memory_dc&) = delete;
  memory_dc& operator=(const memory_dc&) = delete;

  /// The context, or null; it stays this owner's.
  [[nodiscard]] HDC get() const { return dc_; }

 private:
  HDC dc_;
};

/// A bitmap handle that is deleted at the end of the owner's life.
class owned_bitmap {
 public:
  /// Takes over `handle`, which may be null.
  explicit owned_bitmap(HBITMAP handle) : handle_(handle) {}
  ~owned_bitmap() {
    if (handle_ != nullptr) DeleteObject(handle_);
  }
  owned_bitmap(const owned_bitmap&) = delete;
  owned_bitmap& operator=(const owned_bitmap&) = delete;

  /// The bitmap, or null; it stays this owner's.
  [[nodiscard]] HBITMAP get() const { return handle_; }

 private:
  HBITMAP handle_;
};

/// `object` selected into `dc`; the object held before goes back at the end.
class object_selection {
 public:
  /// Selects `object` into `dc` (SelectObject).
  object_selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~object_selection() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
  }
  object_selection(const object_selection&) = delete;
  object_selection& operator=(const object_selection&) = delete;

  /// False when the selection failed.
  [[nodiscard]] explicit operator bool() const { return previous_ != nullptr; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace selvane::platform
