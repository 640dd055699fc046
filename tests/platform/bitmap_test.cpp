// SPDX-License-Identifier: MIT
// Bitmap handles: the GDI calls the library makes, and the copy of a bitmap
// handle into a Bitmap. The rows hold for Windows' GDI and the posix layer.

#include "selvane/platform/bitmap.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "selvane/platform/gdi_objects.hpp"
#if !defined(_WIN32)
#include "selvane/platform/posix/test_hooks.hpp"
#endif

namespace {

using selvane::platform::bitmap_from_handle;
using selvane::platform::bitmap_to_handle;

// A 32-bit BI_RGB DIB header, rows top to bottom for a negative height.
BITMAPINFO rgb32(LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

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
    BITMAPINFO request = rgb32(2, height);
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

TEST(GdiSelection, AMemoryDCHoldsOneBitmapAtATime) {
  const owned_bitmap first{CreateBitmap(2, 2, 1, 32, pixels_2x2)};
  const owned_bitmap second{CreateBitmap(1, 1, 1, 32, nullptr)};
  const HDC dc = CreateCompatibleDC(nullptr);
  const HDC other = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_NE(other, nullptr);

  // A new memory DC holds the stock bitmap, 1 by 1 and monochrome.
  const HGDIOBJ stock = SelectObject(dc, first.handle);
  ASSERT_NE(stock, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(stock, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmHeight, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), first.handle);

  // A bitmap in one DC cannot go into another.
  EXPECT_EQ(SelectObject(other, first.handle), nullptr);
  EXPECT_EQ(SelectObject(dc, second.handle), first.handle);
  EXPECT_EQ(SelectObject(other, first.handle), stock);  // free again
  EXPECT_EQ(SelectObject(dc, stock), second.handle);

  // Deleting a DC lets go of its bitmap.
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_EQ(SelectObject(dc, first.handle), stock);
  EXPECT_EQ(SelectObject(dc, stock), first.handle);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(SelectObject(dc, first.handle), nullptr);  // no DC any more
}

TEST(GdiSelection, ABitmapHeldByADCIsNotDeleted) {
  const HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ stock = SelectObject(dc, bitmap);
  ASSERT_NE(stock, nullptr);
  const BOOL deleted = DeleteObject(bitmap);
#if defined(_WIN32)
  // Windows documents the refusal; Wine defers the deletion until the DC
  // lets go and answers TRUE.
  (void)deleted;
#else
  EXPECT_FALSE(deleted);
  EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
#endif
  SelectObject(dc, stock);
  DeleteDC(dc);
  DeleteObject(bitmap);
  EXPECT_EQ(GetObjectType(bitmap), 0u);
}

TEST(GdiDibSections, PixelsLieAtTheAddressHandedOutInTheHeadersOrder) {
  for (const LONG height : {-2, 2}) {
    void* bits = reinterpret_cast<void*>(1);
    const BITMAPINFO request = rgb32(2, height);
    const owned_bitmap section{CreateDIBSection(nullptr, &request, DIB_RGB_COLORS, &bits, nullptr, 0)};
    ASSERT_NE(section.handle, nullptr) << height;
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(static_cast<const std::uint8_t*>(bits)[0], 0);  // zero-filled
    std::memcpy(bits, pixels_2x2, sizeof pixels_2x2);

    BITMAP info{};
    ASSERT_EQ(GetObjectW(section.handle, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);  // positive either way
    EXPECT_EQ(info.bmWidthBytes, 8);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmBits, bits);

    // The memory holds the rows in the header's order: top row first for a
    // negative height.
    const auto copy = bitmap_from_handle(section.handle);
    ASSERT_TRUE(copy.has_value());
    const std::vector<std::uint32_t> first_row_on_top{0x80030201, 0xFF060504, 0x00090807, 0x100C0B0A};
    const std::vector<std::uint32_t> first_row_at_bottom{0x00090807, 0x100C0B0A, 0x80030201, 0xFF060504};
    EXPECT_EQ(copy->pixels, height < 0 ? first_row_on_top : first_row_at_bottom) << height;
  }
}

TEST(GdiDibSections, OnlyTheFormatsAskedForAreMade) {
  void* bits = nullptr;
  BITMAPINFO no_width = rgb32(0, 2);
  EXPECT_EQ(CreateDIBSection(nullptr, &no_width, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  BITMAPINFO no_height = rgb32(2, 0);
  EXPECT_EQ(CreateDIBSection(nullptr, &no_height, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(BitmapToHandle, MakesABitmapWithThePixelsAndAlpha) {
  const selvane::Bitmap original{3, 2, {0x80112233, 0xFF445566, 0x00778899, 0x01000000, 0xFFFFFFFF, 0x7F00FF00}};
  const owned_bitmap handle{bitmap_to_handle(original)};
  ASSERT_NE(handle.handle, nullptr);
  // It can be selected into a memory DC compatible with the screen.
  const selvane::platform::memory_dc dc;
  {
    const selvane::platform::object_selection selection(dc.get(), handle.handle);
    EXPECT_TRUE(static_cast<bool>(selection));
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), handle.handle);
  }
  EXPECT_NE(GetCurrentObject(dc.get(), OBJ_BITMAP), handle.handle);  // the stock bitmap is back
  EXPECT_EQ(bitmap_from_handle(handle.handle), original);
}

TEST(BitmapToHandle, ABitmapWithoutPixelsGivesNoHandle) {
  const selvane::Bitmap cases[] = {
      {0, 0, {}}, {0, 1, {}}, {1, 0, {}}, {-2, -2, {1, 2, 3, 4}}, {2, 2, {1, 2, 3}}, {1, 1, {1, 2}},
  };
  for (const auto& bitmap : cases) EXPECT_EQ(bitmap_to_handle(bitmap), nullptr) << bitmap.width << "x" << bitmap.height;
}

#if !defined(_WIN32)
TEST(PosixGdi, CountsLiveDCsAndBitmaps) {
  const std::size_t before = selvane::platform::posix::gdi_object_count();
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
  EXPECT_EQ(selvane::platform::posix::gdi_object_count(), before + 2);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EXPECT_EQ(selvane::platform::posix::gdi_object_count(), before);
}
#endif

}  // namespace
