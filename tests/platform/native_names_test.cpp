// SPDX-License-Identifier: MIT
// File names between the posix layer's UTF-16 and the system's bytes.

#include "selvane/platform/posix/native_names.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "selvane/platform/win32api.hpp"
#include "tests/support/temp_dir.hpp"

namespace selvane::platform::posix {
namespace {

TEST(NativeNames, EveryNameTheSystemGivesComesBackAsItWas) {
  const struct {
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"plain/Caf\xC3\xA9", u"plain/Caf\u00E9"},
      {"Arag\xF3n", u"Arag\xDCF3n"},                     // Latin-1: one byte, one escape
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                     // overlong '/': bytes, never a separator
      {"cut\xE2\x82", u"cut\xDCE2\xDC82"},               // a sequence cut short
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},           // a surrogate in UTF-8
      {"\xF0\x9F\x93\xBA tv", u"\U0001F4FA tv"},         // a pair stays a pair
      {"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wide_name_of(c.bytes), c.wide) << c.bytes;
    EXPECT_EQ(native_name(c.wide), c.bytes) << c.bytes;
  }
  // A lone surrogate that stands for no byte has no bytes of its own.
  EXPECT_EQ(native_name(u"a\xD800" u"b\xDC41"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(NativeNames, AFolderNamedInLatin1IsReachedThroughTheLayer) {
  const selvane::testing::TempDir dir;
  const std::string folder = std::string(dir.path().string()) + "/Arag\xF3n";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::u16string file = wide_name_of(folder + "/Channels.dat");
  const HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(file.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);
  struct stat info {};
  EXPECT_EQ(stat((folder + "/Channels.dat").c_str(), &info), 0);
}

}  // namespace
}  // namespace selvane::platform::posix
