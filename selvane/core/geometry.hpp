#pragma once

#include <compare>
#include <cstdint>
#include <vector>

namespace selvane {

/// A 32-bit ARGB value, 0xAARRGGBB. The value 0 is the empty colour: the one a
/// setting holds when the application never chose one.
struct Colour {
  std::uint32_t argb = 0;

  [[nodiscard]] constexpr bool empty() const { return argb == 0; }
  friend constexpr bool operator==(Colour, Colour) = default;
};

/// A rectangle as the user interface sees it: origin and extent. The engine's
/// RECT (left, top, right, bottom) converts at the boundary.
struct Rectangle {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  friend constexpr bool operator==(const Rectangle&, const Rectangle&) = default;
};

/// An image of ARGB pixels, rows top to bottom, `width` pixels a row. It is
/// made from and turned into a Windows bitmap handle by the platform layer.
struct Bitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;

  friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

}  // namespace selvane
