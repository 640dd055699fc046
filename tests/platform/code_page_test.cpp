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

}  // namespace
