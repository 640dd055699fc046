// SPDX-License-Identifier: MIT
#include "display_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "selvane/core/utf.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

// Turns UTF-16 names into UTF-8 that is fit for a terminal, and counts the cells a UTF-8 text
// takes there. The two are separate passes without shared state: displayed() escapes,
// display_width() decodes each character and looks it up in the two tables below. A text that is
// to be lined up goes through displayed() first, so that the escapes are measured as they will be
// printed.
struct range {
  char32_t first, last;
};

// Unicode's East Asian Width W and F (version 15), the blocks that matter
// for names: Hangul Jamo, CJK and its punctuation, Hiragana, Katakana,
// Hangul syllables, compatibility ideographs, fullwidth forms, emoji and
// the supplementary ideographic planes.
constexpr std::array<range, 16> wide = {{{0x1100, 0x115F},
                                         {0x231A, 0x231B},
                                         {0x2E80, 0x303E},
                                         {0x3041, 0x33FF},
                                         {0x3400, 0x4DBF},
                                         {0x4E00, 0x9FFF},
                                         {0xA000, 0xA4CF},
                                         {0xA960, 0xA97F},
                                         {0xAC00, 0xD7A3},
                                         {0xF900, 0xFAFF},
                                         {0xFE30, 0xFE4F},
                                         {0xFF00, 0xFF60},
                                         {0xFFE0, 0xFFE6},
                                         {0x1F300, 0x1F64F},
                                         {0x1F900, 0x1F9FF},
                                         {0x20000, 0x3FFFD}}};

// Combining marks of the common scripts and the zero-width format
// characters.
constexpr std::array<range, 12> zero = {{{0x0300, 0x036F},
                                         {0x0483, 0x0489},
                                         {0x0591, 0x05BD},
                                         {0x0610, 0x061A},
                                         {0x064B, 0x065F},
                                         {0x0E31, 0x0E31},
                                         {0x0E34, 0x0E3A},
                                         {0x1AB0, 0x1AFF},
                                         {0x1DC0, 0x1DFF},
                                         {0x200B, 0x200F},
                                         {0x20D0, 0x20FF},
                                         {0xFE20, 0xFE2F}}};

// Both ends of a range belong to it: 0x115F is in the first wide range, 0x1160 is not. The search
// is linear, so the tables need no particular order.
template <std::size_t N>
bool within(const std::array<range, N>& ranges, char32_t c) {
  return std::any_of(ranges.begin(), ranges.end(), [c](const range& r) { return c >= r.first && c <= r.last; });
}

}  // namespace

std::string displayed(std::u16string_view text) {
  // Built as UTF-16, every surrogate in it paired, and converted once.
  std::u16string out;
  out.reserve(text.size());
  const auto append_ascii = [&out](const std::string& ascii) { out.append(ascii.begin(), ascii.end()); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // The length is tested before the next unit is read, so a high surrogate at the very end falls
    // through to the escape below. For a whole pair, the ++i takes the low half along, or the next
    // turn would escape it as unpaired.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(c);
      out.push_back(text[++i]);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      append_ascii(hex_escape("\\u", c, 4));
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
      // A line feed, 0x0A, becomes a backslash, an x and two hex digits, so it stays on the line.
      append_ascii(hex_escape("\\x", c, 2));
    } else if (c == u'\\') {
      // Doubled, so that a name that really holds a backslash and an x cannot be mistaken for an
      // escape.
      out.append(u"\\\\");
    } else {
      out.push_back(c);
    }
  }
  return utf16_to_utf8(out);
}

std::size_t display_width(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length, and the mask keeps its payload bits. For E6 97 A5 the length
    // is 3 and 0x7F >> 3 is 0x0F, which leaves 6; the two bytes that follow make it 0x197 and then
    // 0x65E5, a wide character of 2 cells.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    // The bound keeps a sequence cut off by the end of the text from reading past it; i then steps
    // beyond the size and the loop ends.
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    width += within(zero, c) ? 0 : within(wide, c) ? 2 : 1;
  }
  return width;
}

}  // namespace selvane::tool
