// SPDX-License-Identifier: MIT
// Conformance of the ANSI code page conversions. The rows hold for code page
// 1252, the ANSI code page of the posix layer and of a Western Windows (and
// of Wine in such a locale); elsewhere the test skips.

#include <gtest/gtest.h>

#include <string>

#include "selvane/platform/ansi.hpp"
#include "selvane/platform/win32api.hpp"
#include "tests/support/code_page.hpp"

namespace {

using selvane::testing::ansi_is_1252;

TEST(CodePage, BytesToUtf16) {
  if (!ansi_is_1252()) GTEST_SKIP() << "the ANSI code page is not 1252";
  const struct {
    unsigned char byte;
    char16_t unit;
  } cases[] = {
      {0x41, u'A'}, {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8A, u'\u0160'}, {0x9F, u'\u0178'},
      {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
  };
  for (const auto& c : cases) {
    const char in[1] = {static_cast<char>(c.byte)};
    WCHAR out[2] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, in, 1, out, 2), 1) << int(c.byte);
    EXPECT_EQ(static_cast<char16_t>(out[0]), c.unit) << int(c.byte);
  }
}

TEST(CodePage, LengthsTerminatorsAndShortBuffers) {
  if (!ansi_is_1252()) GTEST_SKIP() << "the ANSI code page is not 1252";
  // -1 converts the terminator too; a capacity of 0 asks for the length.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  WCHAR two[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, two, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, Utf16ToBytesWithoutBestFit) {
  if (!ansi_is_1252()) GTEST_SKIP() << "the ANSI code page is not 1252";
  // U+0100 would best-fit to "A"; without best fit it is the default "?".
  const WCHAR text[] = {0x00E9, 0x20AC, 0x0100, 0x0141, 0};
  char out[8] = {};
  BOOL used_default = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, 4, out, 8, nullptr, &used_default), 4);
  EXPECT_EQ(std::string(out, 4), "\xE9\x80??");
  EXPECT_TRUE(used_default);

  EXPECT_EQ(selvane::platform::utf16_to_ansi(u"caf\u00E9 \u0100"), "caf\xE9 ?");
  EXPECT_EQ(selvane::platform::ansi_to_utf16("caf\xE9"), u"caf\u00E9");
  EXPECT_EQ(selvane::platform::ansi_to_utf16(""), u"");
}

// UTF-8 as Windows converts it, where it is the ANSI code page: best fit
// is no flag it takes, and every character has a form.
TEST(CodePage, Utf8ConvertsWithoutFlagsAndCutsBetweenCharacters) {
  using selvane::platform::code_page_to_utf16;
  using selvane::platform::utf16_to_code_page;
  const std::u16string text = u"a\u00FC\u20AC\U0001F4FA";  // 1, 2, 3 and 4 bytes
  const std::string utf8 = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x93\xBA";
  EXPECT_EQ(utf16_to_code_page(text, CP_UTF8), utf8);
  EXPECT_EQ(code_page_to_utf16(utf8, CP_UTF8), text);
  EXPECT_EQ(utf16_to_code_page(u"", CP_UTF8), "");
  const struct {
    std::size_t limit;
    std::size_t kept;  // bytes of `utf8`
  } cuts[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {5, 3}, {6, 6}, {9, 6}, {10, 10}, {50, 10}};
  for (const auto& c : cuts) EXPECT_EQ(utf16_to_code_page(text, CP_UTF8, c.limit), utf8.substr(0, c.kept)) << c.limit;

#if !defined(_WIN32)
  // The best-fit flag is refused there, as Windows refuses it (Wine lets
  // it pass).
  const WCHAR a[] = {u'a'};
  char out[4];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, a, 1, out, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
#endif
}

TEST(CodePage, TheChosenCodePageIsTheOneConvertedIn) {
  selvane::platform::choose_ansi_code_page(CP_UTF8);
  EXPECT_EQ(selvane::platform::ansi_code_page(), 65001u);
  EXPECT_EQ(selvane::platform::utf16_to_ansi(u"\u00FC\u0100"), "\xC3\xBC\xC4\x80");
  EXPECT_EQ(selvane::platform::ansi_to_utf16("\xC3\xBC"), u"\u00FC");
  selvane::platform::choose_ansi_code_page(0);
  EXPECT_EQ(selvane::platform::ansi_code_page(), GetACP());
}

#if defined(_WIN32)
// Double-byte code pages: a cut never leaves a lead byte without its trail.
TEST(CodePage, DoubleByteTextsAreCutBetweenCharacters) {
  using selvane::platform::utf16_to_code_page;
  const struct {
    UINT code_page;
    std::string bytes;  // of "x日本"
  } pages[] = {{932, "x\x93\xFA\x96\x7B"}, {936, "x\xC8\xD5\xB1\xBE"}};
  for (const auto& page : pages) {
    if (!IsValidCodePage(page.code_page)) {
      ADD_FAILURE() << "code page " << page.code_page << " is not installed";
      continue;
    }
    EXPECT_EQ(utf16_to_code_page(u"x\u65E5\u672C", page.code_page), page.bytes) << page.code_page;
    for (const std::size_t limit : {1u, 2u, 3u, 4u, 5u}) {
      const std::size_t kept = limit < 3 ? 1 : limit < 5 ? 3 : 5;
      EXPECT_EQ(utf16_to_code_page(u"x\u65E5\u672C", page.code_page, limit), page.bytes.substr(0, kept))
          << page.code_page << " " << limit;
    }
  }
}
#endif

}  // namespace
