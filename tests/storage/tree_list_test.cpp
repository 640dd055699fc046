// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "selvane/storage/ini_file.hpp"
#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"

namespace ChFormat {
namespace {

using selvane::testing::TempDir;

// Checks how the list of tree names is stored in the ChannelTreeCollection section of
// Channels.ini, as a Count and the keys name1, name2 and so on. The tests work in temporary
// directories: they either write index text by hand and load it, or save a list and load it again.
// Some read single keys through CIniFile, so that the stored text is checked apart from the list
// loader.
TEST(TreeList, EmptyNamesAreSkippedAndSavingRewritesTheIndex) {
  TempDir dir;
  dir.write("Channels.ini", "[ChannelTreeCollection]\r\nCount=3\r\nname1=TV\r\nname2=\r\nname3=Radio\r\n");
  const auto names = List::LoadTreeList(dir.prefix());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"TV", u"Radio"}));

  // The kept names are numbered anew without a gap: Radio moves from name3 to name2, Count falls
  // from 3 to 2, and the old name3 must be gone.
  ASSERT_TRUE(List::SaveTreeList(dir.prefix(), names));
  const IniFiles::CIniFile ini(dir.file("Channels.ini"));
  EXPECT_EQ(ini.ReadInt(u"ChannelTreeCollection", u"Count", -1), 2);
  EXPECT_EQ(ini.ReadString(u"ChannelTreeCollection", u"name1", u""), u"TV");
  EXPECT_EQ(ini.ReadString(u"ChannelTreeCollection", u"name2", u""), u"Radio");
  EXPECT_EQ(ini.ReadString(u"ChannelTreeCollection", u"name3", u"absent"), u"absent");
  EXPECT_EQ(dir.files(), std::vector<std::string>{"Channels.ini"});
}

// A name reads as CIniFile::ReadString reads it: blanks around it trimmed
// and one pair of quotes taken off, no more.
TEST(TreeList, NamesReadAsTheStringReadGivesThem) {
  TempDir dir;
  dir.write("Channels.ini",
            "[ChannelTreeCollection]\r\nCount=5\r\nname1=\"'Q'\"\r\nname2='\"R\"'\r\nname3= \" S \" \r\n"
            "name4=\"T\r\nname5=\"\"\r\n");
  const IniFiles::CIniFile ini(dir.file("Channels.ini"));
  std::vector<std::u16string> read_one_by_one;
  for (const char16_t* key : {u"name1", u"name2", u"name3", u"name4", u"name5"}) {
    // name5 holds only a pair of quotes and reads as empty, so five keys give four names. name4
    // has an opening quote without a partner, which stays part of the name.
    std::u16string name = ini.ReadString(u"ChannelTreeCollection", key, u"");
    if (!name.empty()) read_one_by_one.push_back(name);
  }
  EXPECT_EQ(read_one_by_one, (std::vector<std::u16string>{u"'Q'", u"\"R\"", u" S ", u"\"T"}));
  EXPECT_EQ(List::LoadTreeList(dir.prefix()), read_one_by_one);
}

TEST(TreeList, MissingOrEmptyIndexGivesNoNames) {
  TempDir dir;
  EXPECT_TRUE(List::LoadTreeList(dir.prefix()).empty());
  for (const char* count : {"0", "-4", "x"}) {
    dir.write("Channels.ini", std::string("[ChannelTreeCollection]\r\nCount=") + count + "\r\nname1=TV\r\n");
    EXPECT_TRUE(List::LoadTreeList(dir.prefix()).empty()) << count;
  }
  ASSERT_TRUE(List::SaveTreeList(dir.prefix(), {}));
  EXPECT_TRUE(List::LoadTreeList(dir.prefix()).empty());
}

TEST(TreeList, AHugeCountReadsOnlyTheNamesThatExist) {
  TempDir dir;
  // Count is only an upper bound. Key names match in either case, and 1999999999 lies within the
  // count, but name05 is not the spelling of index 5.
  dir.write("Channels.ini",
            "[ChannelTreeCollection]\r\nCount=2000000000\r\nname1=A\r\nname05=not me\r\nNAME1999999999=B\r\n");
  EXPECT_EQ(List::LoadTreeList(dir.prefix()), (std::vector<std::u16string>{u"A", u"B"}));
}

TEST(TreeList, ANameThatWouldBreakItsLineIsRefused) {
  // The explicit length 3 keeps the NUL inside the string; without it the text would end after A.
  const std::u16string breaks[] = {u"A\n[X]", u"A\r[X]", u"A\r\nname1=B", std::u16string(u"A\0B", 3)};
  for (const std::u16string& bad : breaks) {
    TempDir dir;
    const std::vector<std::u16string> before{u"TV", u"Radio"};
    ASSERT_TRUE(List::SaveTreeList(dir.prefix(), before));
    // The bad name stands between two good ones, so a save that stopped halfway would show in the
    // list loaded next.
    EXPECT_FALSE(List::SaveTreeList(dir.prefix(), {u"Kids", bad, u"Movies"}));
    EXPECT_EQ(List::LoadTreeList(dir.prefix()), before);
  }
  // Every other character is kept, a bracket or an equals sign included.
  TempDir dir;
  const std::vector<std::u16string> odd{u"[X]", u"a=b", u"Kinder \u00fc\U0001F4FA", u"Movies"};
  ASSERT_TRUE(List::SaveTreeList(dir.prefix(), odd));
  EXPECT_EQ(List::LoadTreeList(dir.prefix()), odd);
}

TEST(TreeList, SavingIntoAMissingDirectoryFails) {
  TempDir dir;
  EXPECT_FALSE(List::SaveTreeList(dir.file("missing/"), {u"TV"}));
}

}  // namespace
}  // namespace ChFormat
