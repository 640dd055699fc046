// SPDX-License-Identifier: MIT
#include "selvane/core/utf.hpp"

#include <gtest/gtest.h>

namespace selvane {
namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf, Utf8ToUtf16) {
  // A malformed sequence gives one U+FFFD as a whole: the four bytes F4 90 80 80 become a single
  // unit. An ASCII byte that cuts a sequence short is kept. The split literal keeps "b" from being
  // read as another hex digit of \x80.
  const Utf8Case cases[] = {
      {"ascii", "abc", u"abc"},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes to a pair", "\xF0\x9F\x93\xBA", u"\U0001F4FA"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
      {"stray continuation", "a\x80" "b", u"a\uFFFDb"},
      {"cut short by ascii", "\xE2\x82x", u"\uFFFDx"},
      {"cut short by the end", "\xF0\x9F", u"\uFFFD"},
      {"invalid lead", "\xFF", u"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.name;
}

TEST(Utf, Utf16ToUtf8) {
  EXPECT_EQ(utf16_to_utf8(u"abc\u00E9\u20AC\U0001F4FA"), "abc\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBA");
  // Unpaired surrogates, leading and trailing.
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD800, u'a'}), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(utf16_to_utf8(std::u16string{u'a', 0xDC00}), "a\xEF\xBF\xBD");
}

TEST(Utf, RoundTripsEveryScalarValue) {
  std::u16string all;
  // Takes each value below 0x800 and then one in 97, which reaches all four UTF-8 lengths.
  for (char32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x800 ? 1 : 97)) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp < 0x10000) {
      all.push_back(static_cast<char16_t>(cp));
    } else {
      // For example U+1F4FA less 0x10000 is 0xF4FA, which gives the pair D83D DCFA.
      all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  EXPECT_EQ(utf8_to_utf16(utf16_to_utf8(all)), all);
}

}  // namespace
}  // namespace selvane
