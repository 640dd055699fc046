// SPDX-License-Identifier: MIT
// GDI of the posix layer: memory device contexts, device-dependent bitmaps
// and 32-bit DIB sections, enough to hand bitmaps across the engine boundary.
//
// Bitmaps keep their pixels in the handle table. Those of CreateBitmap hold
// their rows top to bottom, each padded to a WORD as CreateBitmap takes
// them; a DIB section holds its rows in the order its BITMAPINFO gave, each
// a multiple of a DWORD, at the address CreateDIBSection hands out. Only 24
// and 32 bits per pixel are made, and 1 for the stock bitmap that every new
// memory DC holds. GetDIBits reads them into 32-bit BI_RGB DIBs of the
// bitmap's own size. The functions' banners name the other deliberate
// differences.

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/posix/test_hooks.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {
namespace {

struct bitmap {
  int width = 0;
  int height = 0;
  UINT bits_per_pixel = 0;
  std::size_t stride = 0;  // bytes a row
  bool bottom_up = false;  // rows stored bottom row first (DIB sections only)
  bool dib_section = false;
  bool stock = false;  // never deleted, and may be selected into any number of DCs
  std::uint32_t selected_into = 0;  // the DC holding it; 0 for none
  std::vector<BYTE> rows;

  // The bytes of row `y`, counted from the top.
  [[nodiscard]] const BYTE* row(int y) const {
    const int stored = bottom_up ? height - 1 - y : y;
    return rows.data() + stride * static_cast<std::size_t>(stored);
  }
};

struct memory_dc {
  std::uint32_t selected = 0;  // the bitmap it holds
};

struct gdi_system {
  std::mutex mutex;
  std::unordered_map<std::uint32_t, bitmap> bitmaps;
  std::unordered_map<std::uint32_t, memory_dc> dcs;
  std::uint32_t stock_bitmap = 0;

  gdi_system() {
    // Windows' stock bitmap: 1 by 1, monochrome, black.
    stock_bitmap = next_handle_value();
    bitmap b;
    b.width = 1;
    b.height = 1;
    b.bits_per_pixel = 1;
    b.stride = 2;
    b.stock = true;
    b.rows.assign(2, 0);
    bitmaps.emplace(stock_bitmap, std::move(b));
  }
};

gdi_system& gdi() {
  static gdi_system instance;
  return instance;
}

template <class Handle>
std::uint32_t key(Handle handle) {
  return from_handle(handle);
}

// Largest pixel store a bitmap may have; Windows refuses bitmaps of 2 GiB.
constexpr std::size_t max_bitmap_bytes = 0x7FFFFFFF;

// Adds `b` with `stride` bytes a row, zero-filled; null when it is too large
// or there is no memory for it.
HBITMAP add_bitmap(bitmap b, std::size_t stride) {
  if (stride > max_bitmap_bytes / static_cast<std::size_t>(b.height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  b.stride = stride;
  try {
    b.rows.assign(stride * static_cast<std::size_t>(b.height), 0);
    gdi_system& s = gdi();
    const std::lock_guard lock(s.mutex);
    const auto handle = to_handle<HBITMAP>(next_handle_value());
    s.bitmaps.emplace(key(handle), std::move(b));
    return handle;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

}  // namespace

std::size_t gdi_object_count() {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  return s.bitmaps.size() - 1 + s.dcs.size();  // the stock bitmap is not the process's
}

}  // namespace selvane::platform::posix

namespace selvane::win32 {

using namespace selvane::platform::posix;

// CreateCompatibleDC: a memory DC holding the stock bitmap. `dc` may be null
// (the screen) or any DC of this layer.
HDC CreateCompatibleDC(HDC dc) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  if (dc != nullptr && s.dcs.find(key(dc)) == s.dcs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto handle = to_handle<HDC>(next_handle_value());
  s.dcs.emplace(key(handle), memory_dc{s.stock_bitmap});
  return handle;
}

// DeleteDC: the bitmap it holds is free to be selected elsewhere or deleted.
BOOL DeleteDC(HDC dc) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  const auto found = s.dcs.find(key(dc));
  if (found == s.dcs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const auto held = s.bitmaps.find(found->second.selected);
  if (held != s.bitmaps.end() && !held->second.stock) held->second.selected_into = 0;
  s.dcs.erase(found);
  return TRUE;
}

// SelectObject: bitmaps only (Windows also selects pens, brushes, fonts and
// regions). A bitmap held by another DC is refused, as on Windows; the
// answer is the bitmap the DC held before.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  const auto found_dc = s.dcs.find(key(dc));
  const auto found = s.bitmaps.find(key(object));
  if (found_dc == s.dcs.end() || found == s.bitmaps.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  bitmap& chosen = found->second;
  memory_dc& target = found_dc->second;
  if (!chosen.stock && chosen.selected_into != 0 && chosen.selected_into != found_dc->first) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::uint32_t previous = target.selected;
  const auto held = s.bitmaps.find(previous);
  if (held != s.bitmaps.end() && !held->second.stock) held->second.selected_into = 0;
  if (!chosen.stock) chosen.selected_into = found_dc->first;
  target.selected = found->first;
  return to_handle<HGDIOBJ>(previous);
}

// GetCurrentObject: the bitmap a memory DC holds; OBJ_BITMAP only.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  const auto found = s.dcs.find(key(dc));
  if (found == s.dcs.end() || type != OBJ_BITMAP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return to_handle<HGDIOBJ>(found->second.selected);
}

// CreateBitmap: 24 or 32 bits per pixel in one plane only (Windows also
// makes 1, 4, 8 and 16); a width or height of 0 fails where Windows hands
// out its 1-by-1 stock bitmap. `bits`, when given, holds the rows top to
// bottom, each padded to a WORD.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  if (width <= 0 || height <= 0 || planes != 1 || (bits_per_pixel != 24 && bits_per_pixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bitmap b;
  b.width = width;
  b.height = height;
  b.bits_per_pixel = bits_per_pixel;
  const HBITMAP handle = add_bitmap(std::move(b), (static_cast<std::size_t>(width) * bits_per_pixel + 15) / 16 * 2);
  if (handle != nullptr && bits != nullptr) {
    gdi_system& s = gdi();
    const std::lock_guard lock(s.mutex);
    std::vector<BYTE>& rows = s.bitmaps.at(key(handle)).rows;
    std::memcpy(rows.data(), bits, rows.size());
  }
  return handle;
}

// CreateDIBSection: 32-bit BI_RGB DIBs with DIB_RGB_COLORS, top-down or
// bottom-up, in memory of the layer's own (no file mapping: `section` must
// be null). `dc` is not used, as Windows does not use it for RGB colours.
// The pixels start zero; `*bits` gets their address, valid until the bitmap
// is deleted, or null on failure.
HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD /*offset*/) {
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER header = info->bmiHeader;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 ||
      header.biHeight == static_cast<LONG>(0x80000000u) || header.biPlanes != 1 || header.biBitCount != 32 ||
      header.biCompression != BI_RGB) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bitmap b;
  b.width = header.biWidth;
  b.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  b.bits_per_pixel = 32;
  b.bottom_up = header.biHeight > 0;
  b.dib_section = true;
  const HBITMAP handle = add_bitmap(std::move(b), static_cast<std::size_t>(header.biWidth) * 4);
  if (handle != nullptr && bits != nullptr) {
    gdi_system& s = gdi();
    const std::lock_guard lock(s.mutex);
    *bits = s.bitmaps.at(key(handle)).rows.data();
  }
  return handle;
}

// DeleteObject: bitmaps are the only objects of this layer it deletes. As
// Windows documents, a bitmap that a DC holds is not deleted (FALSE), and
// the stock bitmap stays (TRUE).
BOOL DeleteObject(HGDIOBJ object) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  const auto found = s.bitmaps.find(key(object));
  if (found == s.bitmaps.end()) return FALSE;
  if (found->second.stock) return TRUE;
  if (found->second.selected_into != 0) return FALSE;
  s.bitmaps.erase(found);
  return TRUE;
}

// GetObjectType.
DWORD GetObjectType(HGDIOBJ object) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  if (s.bitmaps.find(key(object)) != s.bitmaps.end()) return OBJ_BITMAP;
  if (s.dcs.find(key(object)) != s.dcs.end()) return OBJ_MEMDC;
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

// GetObjectW: the BITMAP of a bitmap, bmBits the pixels' address for a DIB
// section and null for others; a null buffer asks for the size. Never the
// DIBSECTION that Windows gives a larger buffer.
int GetObjectW(HANDLE object, int size, LPVOID buffer) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  const auto found = s.bitmaps.find(key(object));
  if (found == s.bitmaps.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (buffer == nullptr) return static_cast<int>(sizeof(BITMAP));
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  bitmap& b = found->second;
  BITMAP info{};
  info.bmType = 0;
  info.bmWidth = b.width;
  info.bmHeight = b.height;
  info.bmWidthBytes = static_cast<LONG>(b.stride);
  info.bmPlanes = 1;
  info.bmBitsPixel = static_cast<WORD>(b.bits_per_pixel);
  info.bmBits = b.dib_section ? b.rows.data() : nullptr;
  std::memcpy(buffer, &info, sizeof info);
  return static_cast<int>(sizeof info);
}

// GetDIBits: into a 32-bit BI_RGB DIB of the bitmap's width and height,
// bottom-up (biHeight > 0) or top-down (biHeight < 0). A null `bits`, which
// on Windows fills in the header, and every other format fail with
// ERROR_INVALID_PARAMETER. Answers the number of scan lines copied; the
// fourth byte of a pixel is 0 for a 24-bit bitmap, and the stock bitmap's
// pixel is black.
int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  const auto found = s.bitmaps.find(key(handle));
  if (s.dcs.find(key(dc)) == s.dcs.end() || found == s.bitmaps.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const bitmap& b = found->second;
  if (info == nullptr || bits == nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BITMAPINFOHEADER header = info->bmiHeader;
  const bool top_down = header.biHeight < 0;
  const std::int64_t dib_height =
      top_down ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 ||
      header.biCompression != BI_RGB || header.biWidth != b.width || dib_height != b.height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto height = static_cast<UINT>(b.height);
  if (start >= height) return 0;
  const UINT count = lines < height - start ? lines : height - start;
  const std::size_t dib_stride = static_cast<std::size_t>(b.width) * 4;
  const std::size_t source_pixel = b.bits_per_pixel / 8;
  auto* out = static_cast<BYTE*>(bits);
  for (UINT line = start; line < start + count; ++line) {
    // Scan lines of a bottom-up DIB count from the bottom row.
    const UINT row = top_down ? line : height - 1 - line;
    BYTE* target = out + dib_stride * (line - start);
    if (source_pixel == 0) {  // the stock bitmap
      std::memset(target, 0, dib_stride);
      continue;
    }
    const BYTE* source = b.row(static_cast<int>(row));
    for (int x = 0; x < b.width; ++x) {
      std::memcpy(target, source, 3);
      target[3] = source_pixel == 4 ? source[3] : 0;
      target += 4;
      source += source_pixel;
    }
  }
  return static_cast<int>(count);
}

}  // namespace selvane::win32
