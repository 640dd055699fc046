// Bitmap handles: the GDI calls the library makes, and the copy of a bitmap
// handle into a Bitmap. The rows hold for Windows' GDI and the posix layer.

#include "selvane/platform/bitmap.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using selvane::platform::bitmap_from_handle;

// Deletes a bitmap at the end of a test.
struct owned_bitmap {
  HBITMAP handle;
  ~owned_bitmap() {
    if (handle != nullptr) DeleteObject(handle);
  }
};

// 2 by 2 pixels, 32 bits, rows top to bottom: B, G, R, A each.
const std::uint8_t pixels_2x2[] = {
    0x01, 0x02, 0x03, 0x80, 0x04, 0x05, 0x06, 0xFF,  // top row
    0x07, 0x08, 0x09, 0x00, 0x0A, 0x0B, 0x0C, 0x10,  // bottom row
};

TEST(GdiBitmaps, GetObjectDescribesABitmapAndNothingElse) {
  const owned_bitmap bitmap{CreateBitmap(3, 2, 1, 24, nullptr)};
  ASSERT_NE(bitmap.handle, nullptr);
  EXPECT_EQ(GetObjectType(bitmap.handle), static_cast<DWORD>(OBJ_BITMAP));
  BITMAP info{};
  EXPECT_EQ(GetObjectW(bitmap.handle, 0, nullptr), static_cast<int>(sizeof info));
  ASSERT_EQ(GetObjectW(bitmap.handle, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmWidthBytes, 10);  // 9 bytes padded to a WORD
  EXPECT_EQ(info.bmPlanes, 1);
  EXPECT_EQ(info.bmBitsPixel, 24);
  EXPECT_EQ(info.bmBits, nullptr);

  const HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
  EXPECT_EQ(GetObjectW(dc, sizeof info, &info), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiBitmaps, GetDIBitsReadsRowsInEitherOrder) {
  const owned_bitmap bitmap{CreateBitmap(2, 2, 1, 32, pixels_2x2)};
  ASSERT_NE(bitmap.handle, nullptr);
  const HDC dc = CreateCompatibleDC(nullptr);
  for (const LONG height : {2, -2}) {
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = 2;
    request.bmiHeader.biHeight = height;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::uint32_t out[4] = {};
    EXPECT_EQ(GetDIBits(dc, bitmap.handle, 0, 2, out, &request, DIB_RGB_COLORS), 2) << height;
    // Bottom-up (positive height) gives the bottom row first.
    const std::uint32_t top[2] = {0x80030201, 0xFF060504};
    const std::uint32_t bottom[2] = {0x00090807, 0x100C0B0A};
    const std::uint32_t* first = height > 0 ? bottom : top;
    const std::uint32_t* second = height > 0 ? top : bottom;
    EXPECT_EQ(out[0], first[0]) << height;
    EXPECT_EQ(out[1], first[1]) << height;
    EXPECT_EQ(out[2], second[0]) << height;
    EXPECT_EQ(out[3], second[1]) << height;
  }
  DeleteDC(dc);
}

TEST(BitmapFromHandle, CopiesPixelsTopDownAndLeavesTheHandleAlone) {
  const owned_bitmap bitmap{CreateBitmap(2, 2, 1, 32, pixels_2x2)};
  ASSERT_NE(bitmap.handle, nullptr);

  const auto copy = bitmap_from_handle(bitmap.handle);

  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->width, 2);
  EXPECT_EQ(copy->height, 2);
  EXPECT_EQ(copy->pixels,
            (std::vector<std::uint32_t>{0x80030201, 0xFF060504, 0x00090807, 0x100C0B0A}));
  EXPECT_EQ(GetObjectType(bitmap.handle), static_cast<DWORD>(OBJ_BITMAP));
}

TEST(BitmapFromHandle, BitmapsWithoutAlphaAreOpaque) {
  // 32 bits with every alpha byte 0, as GDI drawing leaves them.
  const std::uint8_t no_alpha[] = {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x00};
  const owned_bitmap bgr0{CreateBitmap(2, 1, 1, 32, no_alpha)};
  // 24 bits, 1 by 2, rows padded to a WORD: B, G, R, padding.
  const std::uint8_t rgb[] = {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x00};
  const owned_bitmap bgr{CreateBitmap(1, 2, 1, 24, rgb)};
  ASSERT_NE(bgr0.handle, nullptr);
  ASSERT_NE(bgr.handle, nullptr);

  const auto from_32 = bitmap_from_handle(bgr0.handle);
  const auto from_24 = bitmap_from_handle(bgr.handle);

  ASSERT_TRUE(from_32.has_value());
  EXPECT_EQ(from_32->pixels, (std::vector<std::uint32_t>{0xFF030201, 0xFF060504}));
  ASSERT_TRUE(from_24.has_value());
  EXPECT_EQ(from_24->width, 1);
  EXPECT_EQ(from_24->height, 2);
  EXPECT_EQ(from_24->pixels, (std::vector<std::uint32_t>{0xFF030201, 0xFF060504}));
}

TEST(BitmapFromHandle, AHandleThatIsNoBitmapGivesNone) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP deleted = CreateBitmap(1, 1, 1, 32, nullptr);
  ASSERT_TRUE(DeleteObject(deleted));
  EXPECT_FALSE(bitmap_from_handle(nullptr).has_value());
  EXPECT_FALSE(bitmap_from_handle(reinterpret_cast<HBITMAP>(dc)).has_value());
  EXPECT_FALSE(bitmap_from_handle(deleted).has_value());
  DeleteDC(dc);
}

}  // namespace
