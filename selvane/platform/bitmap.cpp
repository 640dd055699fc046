#include "selvane/platform/bitmap.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace selvane::platform {
namespace {

// A memory device context for the length of one conversion.
class memory_dc {
 public:
  memory_dc() : dc_(CreateCompatibleDC(nullptr)) {}
  ~memory_dc() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  memory_dc(const memory_dc&) = delete;
  memory_dc& operator=(const memory_dc&) = delete;

  [[nodiscard]] HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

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

}  // namespace selvane::platform
