// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Colours, rectangles and bitmaps as the public interface passes them.

#include <compare>
#include <cstdint>
#include <vector>

namespace selvane {

/// A 32-bit ARGB value, 0xAARRGGBB. The value 0 is the empty colour: the one a
/// setting holds when the application never chose one.
struct Colour {
  std::uint32_t argb = 0;  ///< alpha in bits 24-31, red 16-23, green 8-15, blue 0-7

  /// True for the empty colour (ARGB 0).
  [[nodiscard]] constexpr bool empty() const { return argb == 0; }
  friend constexpr bool operator==(Colour, Colour) = default;
};

/// A rectangle as the user interface sees it: origin and extent. The engine's
/// RECT (left, top, right, bottom) converts at the boundary.
struct Rectangle {
  std::int32_t x = 0;       ///< left edge, in pixels
  std::int32_t y = 0;       ///< top edge, in pixels
  std::int32_t width = 0;   ///< RECT right minus left
  std::int32_t height = 0;  ///< RECT bottom minus top

  friend constexpr bool operator==(const Rectangle&, const Rectangle&) = default;
};

/// An image of ARGB pixels, rows top to bottom, `width` pixels a row. It is
/// made from and turned into a Windows bitmap handle by the platform layer.
struct Bitmap {
  std::int32_t width = 0;             ///< pixels per row
  std::int32_t height = 0;            ///< number of rows
  std::vector<std::uint32_t> pixels;  ///< width × height ARGB values, row by row from the top

  friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

}  // namespace selvane
