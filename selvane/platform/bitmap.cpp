// SPDX-License-Identifier: MIT
#include "selvane/platform/bitmap.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "selvane/platform/gdi_objects.hpp"

namespace selvane::platform {

std::optional<Bitmap> bitmap_from_handle(HBITMAP handle) {
  // GetObjectW alone would also answer for brushes, pens and fonts.
  if (handle == nullptr || GetObjectType(handle) != OBJ_BITMAP) return std::nullopt;
  BITMAP info{};
  if (GetObjectW(handle, static_cast<int>(sizeof info), &info) != static_cast<int>(sizeof info))
    return std::nullopt;
  if (info.bmWidth <= 0 || info.bmHeight <= 0) return std::nullopt;
  const auto width = static_cast<std::size_t>(info.bmWidth);
  const auto height = static_cast<std::size_t>(info.bmHeight);
  if (width > std::numeric_limits<std::size_t>::max() / 4 / height) return std::nullopt;

  memory_dc dc;
  if (dc.get() == nullptr) return std::nullopt;
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = info.bmWidth;
  request.bmiHeader.biHeight = -info.bmHeight;  // negative: rows top to bottom
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;

  Bitmap bitmap;
  bitmap.width = info.bmWidth;
  bitmap.height = info.bmHeight;
  // 32-bit BI_RGB rows are B, G, R, A bytes: on a little-endian host each
  // pixel reads as 0xAARRGGBB, and a 32-bit row needs no padding.
  bitmap.pixels.resize(width * height);
  const int lines = GetDIBits(dc.get(), handle, 0, static_cast<UINT>(info.bmHeight),
                              bitmap.pixels.data(), &request, DIB_RGB_COLORS);
  if (lines != info.bmHeight) return std::nullopt;

  const bool has_alpha =
      info.bmBitsPixel == 32 && std::any_of(bitmap.pixels.begin(), bitmap.pixels.end(),
                                            [](std::uint32_t pixel) { return (pixel >> 24) != 0; });
  if (!has_alpha)
    for (std::uint32_t& pixel : bitmap.pixels) pixel |= 0xFF000000u;
  return bitmap;
}

HBITMAP bitmap_to_handle(const Bitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
  const auto width = static_cast<std::size_t>(bitmap.width);
  const auto height = static_cast<std::size_t>(bitmap.height);
  if (width > std::numeric_limits<std::size_t>::max() / height || bitmap.pixels.size() != width * height)
    return nullptr;

  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = bitmap.width;
  request.bmiHeader.biHeight = -bitmap.height;  // negative: rows top to bottom, as Bitmap keeps them
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // A DIB section, unlike a bitmap of CreateBitmap, can be selected into a
  // memory DC whatever the format of the screen.
  const HBITMAP handle = CreateDIBSection(nullptr, &request, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (handle == nullptr || bits == nullptr) {
    if (handle != nullptr) DeleteObject(handle);
    return nullptr;
  }
  // A 32-bit row needs no padding, and each 0xAARRGGBB pixel is the B, G,
  // R, A bytes of a BI_RGB pixel on a little-endian host.
  std::memcpy(bits, bitmap.pixels.data(), width * height * 4);
  return handle;
}

}  // namespace selvane::platform
