// SPDX-License-Identifier: MIT
// Lower case by Windows's file-system rules (LCMapStringEx with
// LCMAP_LOWERCASE in the invariant locale): the posix layer's table against
// what Windows (here Wine) does, and against Unicode's data.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "selvane/platform/win32api.hpp"

#if !defined(_WIN32)
#include "generator.hpp"
#include "tests/support/peers.hpp"
#endif

namespace {

using selvane::platform::utf16;
using selvane::platform::wide;

// `text` mapped as the command window maps paths, or "(failed)".
std::u16string lower(const std::u16string& text) {
  std::u16string out(text.size(), u'\0');
  const int length = static_cast<int>(text.size());
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide(text), length, wide(out.data()), length, nullptr,
                    nullptr, 0) != length)
    return u"(failed)";
  return out;
}

std::u16string utf16_of(char32_t c) {
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  return {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
          static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
}

std::string hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

struct Fold {
  char32_t from;
  char32_t to;
};

// Characters and what they fold to; a character that stays is its own row.
constexpr Fold bmp_folds[] = {
    {U'A', U'a'},        {U'Z', U'z'},        {U'a', U'a'},        {U'@', U'@'},        {U'[', U'['},
    {0x00C0, 0x00E0},    {0x00DE, 0x00FE},    {0x00D7, 0x00D7},    {0x00DF, 0x00DF},    {0x0178, 0x00FF},
    {0x0100, 0x0101},    {0x0101, 0x0101},    {0x0179, 0x017A},    {0x0181, 0x0253},    {0x01C4, 0x01C6},
    {0x0386, 0x03AC},    {0x0388, 0x03AD},    {0x038F, 0x03CE},    {0x0391, 0x03B1},    {0x03A3, 0x03C3},
    {0x03A2, 0x03A2},    {0x03C2, 0x03C2},    {0x0400, 0x0450},    {0x0410, 0x0430},    {0x042F, 0x044F},
    {0x0460, 0x0461},    {0x04C0, 0x04CF},    {0x0531, 0x0561},    {0x0556, 0x0586},    {0x10A0, 0x2D00},
    {0x10C5, 0x2D25},    {0x1C90, 0x10D0},    {0x13A0, 0xAB70},    {0x13F5, 0x13FD},    {0x1E00, 0x1E01},
    {0x1F08, 0x1F00},    {0x1F88, 0x1F80},    {0x2C00, 0x2C30},    {0x24B6, 0x24D0},    {0xA7C0, 0xA7C1},
    {0xFF21, 0xFF41},    {0xFF3A, 0xFF5A},    {0xFF41, 0xFF41},
    // Windows folds only a letter whose lower case folds back up to it:
    // these keep their case although Unicode gives them a lower case.
    {0x0130, 0x0130},    {0x01C5, 0x01C5},    {0x01C8, 0x01C8},    {0x01CB, 0x01CB},    {0x01F2, 0x01F2},
    {0x03F4, 0x03F4},    {0x1E9E, 0x1E9E},    {0x2126, 0x2126},    {0x212A, 0x212A},    {0x212B, 0x212B},
    // Dotless and dotted i are nobody's lower case but their own.
    {0x0049, 0x0069},    {0x0131, 0x0131},
};

TEST(LowerCase, FoldsLettersOfEveryScriptAsWindows) {
  for (const Fold& f : bmp_folds) EXPECT_EQ(lower(utf16_of(f.from)), utf16_of(f.to)) << hex(f.from);
}

#if !defined(_WIN32)
// Wine folds these too; Windows's own tables may leave letters beyond the
// Basic Multilingual Plane as they are.
TEST(LowerCase, FoldsSurrogatePairsAsOneCharacter) {
  constexpr Fold folds[] = {
      {0x10400, 0x10428},  // Deseret
      {0x10427, 0x1044F},
      {0x104B0, 0x104D8},  // Osage
      {0x10C80, 0x10CC0},  // Old Hungarian
      {0x118A0, 0x118C0},  // Warang Citi
      {0x1E900, 0x1E922},  // Adlam
      {0x1E921, 0x1E943},
      {0x10428, 0x10428},
      {0x1F600, 0x1F600},
  };
  for (const Fold& f : folds) EXPECT_EQ(lower(utf16_of(f.from)), utf16_of(f.to)) << hex(f.from);
}
#endif

TEST(LowerCase, UnpairedSurrogatesAndTerminatorsStay) {
  // A pair, a high surrogate before another character, a low one on its
  // own, and a pair that the length cuts.
  EXPECT_EQ(lower(u"X\xD83D\xDE00\xD801Y\xDC00Z"), std::u16string(u"x\xD83D\xDE00\xD801y\xDC00z"));
  WCHAR out[4] = {};
  const std::u16string pair = u"\xD801\xDC00";
  ASSERT_EQ(LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide(pair), 1, out, 4, nullptr, nullptr, 0), 1);
  EXPECT_EQ(static_cast<char16_t>(out[0]), u'\xD801');

  const std::u16string zero(u"A\0B", 3);
  EXPECT_EQ(lower(zero), std::u16string(u"a\0b", 3));
}

TEST(LowerCase, LengthsCapacitiesAndBadArguments) {
  const std::u16string text = u"AbC\u0130";
  WCHAR out[8] = {};
  // A negative length maps the terminator too; a capacity of 0 asks.
  EXPECT_EQ(LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide(text), -1, nullptr, 0, nullptr, nullptr, 0),
            5);
  EXPECT_EQ(LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide(text), -7, out, 8, nullptr, nullptr, 0), 5);
  EXPECT_EQ(std::u16string(utf16(out), 5), std::u16string(u"abc\u0130\0", 5));
  // The user's default locale folds alike.
  EXPECT_EQ(LCMapStringEx(nullptr, LCMAP_LOWERCASE, wide(text), 3, out, 8, nullptr, nullptr, 0), 3);

  const struct {
    LPCWSTR locale;
    DWORD flags;
    int length;
    int capacity;
    DWORD error;
  } failures[] = {
      {LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, 4, 3, ERROR_INSUFFICIENT_BUFFER},
      {LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, 0, 8, ERROR_INVALID_PARAMETER},
      {LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, 4, -1, ERROR_INVALID_PARAMETER},
      {wide(u"xx-nowhere"), LCMAP_LOWERCASE, 4, 8, ERROR_INVALID_PARAMETER},
      {LOCALE_NAME_INVARIANT, 0, 4, 8, ERROR_INVALID_FLAGS},
      {LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE | 0x00000200, 4, 8, ERROR_INVALID_FLAGS},  // and upper case
      {LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE | 0x10000000, 4, 8, ERROR_INVALID_FLAGS},
  };
  for (const auto& f : failures) {
    SetLastError(0);
    EXPECT_EQ(LCMapStringEx(f.locale, f.flags, wide(text), f.length, out, f.capacity, nullptr, nullptr, 0), 0)
        << f.flags << " " << f.length << " " << f.capacity;
    EXPECT_EQ(GetLastError(), f.error) << f.flags << " " << f.length << " " << f.capacity;
  }
  SetLastError(0);
  EXPECT_EQ(LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, nullptr, 4, out, 8, nullptr, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

#if !defined(_WIN32)
constexpr const char* unicode_data = "/usr/share/unicode/UnicodeData.txt";

std::string contents_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LowerCaseTable, IsWhatTheGeneratorMakesOfTheInstalledData) {
  std::ifstream data(unicode_data, std::ios::binary);
  SELVANE_NEEDS_PEER(data.is_open(), unicode_data << " (Debian package unicode-data)");
  std::string error;
  const std::string generated = selvane::lower_case_table::generate(data, error);
  ASSERT_FALSE(generated.empty()) << error;
  const std::filesystem::path committed =
      std::filesystem::path(SELVANE_SOURCE_DIR) / "selvane/platform/posix/lower_case_table.hpp";
  EXPECT_TRUE(generated == contents_of(committed))
      << committed << " is not what the installed data gives; regenerate it with\n"
      << "  selvane_lower_case_table " << unicode_data << " " << committed.string();
}

// Every character against Unicode's own mappings, read here without the
// generator: a character folds to its simple lower case when that folds
// back up to it, and every other character stays.
TEST(LowerCaseTable, FoldsEveryCharacterAsUnicodesDataSays) {
  std::ifstream data(unicode_data, std::ios::binary);
  SELVANE_NEEDS_PEER(data.is_open(), unicode_data << " (Debian package unicode-data)");
  std::map<char32_t, char32_t> lower_of, upper_of;
  for (std::string line; std::getline(data, line);) {
    std::istringstream fields(line);
    std::string field[14];
    for (std::string& f : field) std::getline(fields, f, ';');
    const auto c = static_cast<char32_t>(std::stoul(field[0], nullptr, 16));
    if (!field[12].empty()) upper_of[c] = static_cast<char32_t>(std::stoul(field[12], nullptr, 16));
    if (!field[13].empty()) lower_of[c] = static_cast<char32_t>(std::stoul(field[13], nullptr, 16));
  }
  ASSERT_GT(lower_of.size(), 1000u);
  int folded = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char32_t expected = c;
    const auto small = lower_of.find(c);
    if (small != lower_of.end()) {
      const auto back = upper_of.find(small->second);
      if (back != upper_of.end() && back->second == c) expected = small->second;
    }
    if (expected != c) ++folded;
    const std::u16string got = lower(utf16_of(c));
    if (got != utf16_of(expected)) {
      ADD_FAILURE() << hex(c) << " should fold to " << hex(expected);
      return;
    }
  }
  EXPECT_GT(folded, 1000);
}

TEST(LowerCaseTable, TheGeneratorRefusesMalformedData) {
  const char* inputs[] = {
      "",
      "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061\n",         // a field short
      "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;006G;\n",        // not hex
      "110000;BEYOND;Lu;0;L;;;;;N;;;;0061;\n",                      // past U+10FFFF
      "0041;A;Lu;0;L;;;;;N;;;;10400;\n10400;D;Ll;0;L;;;;;N;;;0041;;\n",  // BMP into a pair
  };
  for (const char* input : inputs) {
    std::istringstream in(input);
    std::string error;
    EXPECT_TRUE(selvane::lower_case_table::generate(in, error).empty()) << input;
    EXPECT_FALSE(error.empty()) << input;
  }
}
#endif

}  // namespace
