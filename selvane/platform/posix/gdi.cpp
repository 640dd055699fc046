// GDI of the posix layer: memory device contexts and device-dependent
// bitmaps, enough to hand bitmaps across the engine boundary.
//
// Bitmaps keep their pixels in the handle table, rows top to bottom, each row
// padded to a WORD as CreateBitmap takes them. Only 24 and 32 bits per pixel
// are made; GetDIBits reads them into 32-bit BI_RGB DIBs of the bitmap's own
// size. The functions' banners name the other deliberate differences.

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {
namespace {

struct bitmap {
  int width = 0;
  int height = 0;
  UINT bits_per_pixel = 0;
  std::size_t stride = 0;  // bytes a row, a multiple of 2
  std::vector<BYTE> rows;
};

struct memory_dc {};

struct gdi_system {
  std::mutex mutex;
  std::unordered_map<std::uint32_t, bitmap> bitmaps;
  std::unordered_map<std::uint32_t, memory_dc> dcs;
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

}  // namespace
}  // namespace selvane::platform::posix

using namespace selvane::platform::posix;

// CreateCompatibleDC: a memory DC. `dc` may be null (the screen) or any DC
// of this layer.
HDC CreateCompatibleDC(HDC dc) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  if (dc != nullptr && s.dcs.find(key(dc)) == s.dcs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto handle = to_handle<HDC>(next_handle_value());
  s.dcs.emplace(key(handle), memory_dc{});
  return handle;
}

// DeleteDC.
BOOL DeleteDC(HDC dc) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  if (s.dcs.erase(key(dc)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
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
  b.stride = (static_cast<std::size_t>(width) * bits_per_pixel + 15) / 16 * 2;
  if (b.stride > max_bitmap_bytes / static_cast<std::size_t>(height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  b.rows.assign(b.stride * static_cast<std::size_t>(height), 0);
  if (bits != nullptr) std::memcpy(b.rows.data(), bits, b.rows.size());

  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  const auto handle = to_handle<HBITMAP>(next_handle_value());
  s.bitmaps.emplace(key(handle), std::move(b));
  return handle;
}

// DeleteObject: bitmaps are the only objects of this layer it deletes.
BOOL DeleteObject(HGDIOBJ object) {
  gdi_system& s = gdi();
  const std::lock_guard lock(s.mutex);
  return s.bitmaps.erase(key(object)) != 0 ? TRUE : FALSE;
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

// GetObjectW: the BITMAP of a bitmap (bmBits null, as for every bitmap that
// is not a DIB section); a null buffer asks for the size.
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
  const bitmap& b = found->second;
  BITMAP info{};
  info.bmType = 0;
  info.bmWidth = b.width;
  info.bmHeight = b.height;
  info.bmWidthBytes = static_cast<LONG>(b.stride);
  info.bmPlanes = 1;
  info.bmBitsPixel = static_cast<WORD>(b.bits_per_pixel);
  info.bmBits = nullptr;
  std::memcpy(buffer, &info, sizeof info);
  return static_cast<int>(sizeof info);
}

// GetDIBits: into a 32-bit BI_RGB DIB of the bitmap's width and height,
// bottom-up (biHeight > 0) or top-down (biHeight < 0). A null `bits`, which
// on Windows fills in the header, and every other format fail with
// ERROR_INVALID_PARAMETER. Answers the number of scan lines copied; the
// fourth byte of a pixel is 0 for a 24-bit bitmap.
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
    const BYTE* source = b.rows.data() + b.stride * row;
    BYTE* target = out + dib_stride * (line - start);
    for (int x = 0; x < b.width; ++x) {
      std::memcpy(target, source, 3);
      target[3] = source_pixel == 4 ? source[3] : 0;
      target += 4;
      source += source_pixel;
    }
  }
  return static_cast<int>(count);
}
