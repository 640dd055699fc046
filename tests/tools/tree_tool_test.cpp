// SPDX-License-Identifier: MIT
// selvane tree, run as a process on trees written by the library's saver.

#include <gtest/gtest.h>

#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

using ChFormat::CTreeNode;
using ChFormat::CTreeParams;
using ChFormat::List;

// Two folders: the satellite channel and one id that matches no channel;
// the two IPTV channels.
CTreeParams favourites() {
  CTreeParams params;
  // m_Tree is there as soon as the params are made, whereas the node array has to be allocated
  // below.
  params.m_Tree->m_Caption = u"My channels";
  params.m_Tree->m_bTV = true;
  params.m_Tree->m_bRadio = true;
  // SID 999 and TID 9 belong to none of the fixture channels. `tree show` must print this id as
  // {9,999,...} with "! no such channel".
  SelvaneEngine::CChannelID stranger;
  stranger.m_SID = 999;
  stranger.m_TID = 9;
  params.m_Nodes = std::make_shared<CTreeParams::NodeArray>();
  CTreeNode first;
  first.m_Caption = u"Satellite";
  first.m_IDs = std::make_shared<CTreeNode::IdArray>(CTreeNode::IdArray{satellite_tv()->m_ID, stranger});
  CTreeNode second;
  second.m_Caption = u"Web";
  // Channel 3 stands before channel 2, so the tests of show and export can see that a folder's own
  // order is kept and not that of the channel numbers.
  second.m_IDs = std::make_shared<CTreeNode::IdArray>(CTreeNode::IdArray{iptv_tv()->m_ID, iptv_radio()->m_ID});
  params.m_Nodes->push_back(first);
  params.m_Nodes->push_back(second);
  return params;
}

TEST(TreeTool, ListShowsEachTreeOfTheIndex) {
  TempDir dir;
  ASSERT_TRUE(List::SaveTree(dir.file("Favourites"), favourites()));
  // One name with a tree file, one without, and one that is a path and not a plain file name; the
  // index keeps all three, and list answers each on its own line.
  ASSERT_TRUE(List::SaveTreeList(dir.prefix(), {u"Favourites", u"Lost", u"../Favourites"}));
  const auto run = run_tool({"tree", "list", dir_name(dir)});
  EXPECT_EQ(run.status, 1);  // "Lost" has no file
  // The 4 channels are the ids of both folders, 2 + 2, so the id that matches no channel is
  // counted too.
  EXPECT_EQ(run.out, "index " + name_in(dir, "Channels.ini") + ": 3 trees\n" +
                         "Favourites: \"My channels\", favorites, 2 folders, 4 channels\n"
                         "Lost: does not load: missing file\n"
                         "../Favourites: not a file name in " + dir_name(dir) + "\n");
  // Looking for a tree that is missing must not create its file.
  EXPECT_FALSE(dir.exists("Lost"));
}

// Mistakes a new user makes, each answered with what to do instead.
TEST(TreeTool, MistakenNamesAreAnsweredWithWhatTheyAre) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  ASSERT_TRUE(List::SaveTree(dir.file("Favourites.tree"), favourites()));
  // The index names the tree with its extension, which lets the first case, asked for
  // "Favourites", be answered with the name that exists.
  ASSERT_TRUE(List::SaveTreeList(dir.prefix(), {u"Favourites.tree"}));
  // Status 2 goes with a wrong command line, 1 with a file that is missing or of another kind, and
  // 0 with a run that succeeds, warnings included.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string said;  // in stdout or stderr
  } cases[] = {
      {{"tree", "show", name_in(dir, "Favourites")}, 1,
       "missing file; the index beside it names: Favourites.tree"},
      {{"tree", "check", name_in(dir, "Channels.dat")}, 1, "it is a channel database of 3 channels"},
      {{"channels", "check", name_in(dir, "Favourites.tree")}, 1, "it is a channel tree"},
      {{"tree", "list", name_in(dir, "Channels.ini")}, 0, "Favourites.tree: \"My channels\""},
      {{"tree", "list", name_in(dir, "Channels.dat")}, 1, "not a tree index"},
      {{"tree", "export", name_in(dir, "Favourites.tree"), "--channels", dir_name(dir)}, 0,
       "udp://@239.1.1.1:1234"},
      {{"channels", "bogus"}, 2, "channels: unknown command 'bogus'; the commands are list, check"},
      {{"bogus"}, 2, "unknown command 'bogus'; the commands are channels, tree"},
      {{"tree"}, 2, "tree: name a command: "},
      {{"convert", dir_name(dir), name_in(dir, "x.conf"), "--to", "nope"}, 2,
       "--to nope: not a format of selvane convert; it writes dat, json, m3u, dvbv5, vdr, zap, zap-dvbv5"},
      // 11494000 Hz is no broadcast frequency: the unit is likely wrong.
      {{"convert", dir_name(dir), name_in(dir, "x.dvbv5"), "--freq-unit", "hz", "--accept-loss"}, 0,
       "warning: 1 frequencies are implausible as hz (first 11494000 hz = 11 MHz)"},
  };
  for (const auto& c : cases) {
    const auto run = run_tool(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back() << run.err;
    // Both streams are joined, so a case need not say which of them carries its text.
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
  }
}

TEST(TreeTool, ShowResolvesIdsAndMarksStrangers) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  ASSERT_TRUE(List::SaveTree(dir.file("Favourites"), favourites()));
  const auto run = run_tool({"tree", "show", name_in(dir, "Favourites"), "--channels", dir_name(dir)});
  ASSERT_EQ(run.status, 0) << run.err;
  // An id is printed with its TID first and its SID second: the satellite channel's begins
  // {1019,10301. The whole text is compared, so the order of folders and ids counts as well.
  EXPECT_EQ(run.out,
            "tree \"My channels\" (favorites)\n"
            "shows: tv radio; grouped by satellite, sorted by name\n"
            "folder \"Satellite\" (2 channels)\n"
            "  {1019,10301,192,0,1,11494000 dev 2,0,1432778632,287454020,0}  Das Erste HD\n"
            "  {9,999,0,0,0,0 dev 0,0,0,0,0}  ! no such channel\n"
            "folder \"Web\" (2 channels)\n"
            "  {0,3,0,0,0,0 dev 5,0,0,0,16843247}  Caf\xC3\xA9 TV\n"
            "  {0,2,0,0,0,0 dev 5,0,0,0,33620463}  Radio, Eins\n");
  // The unmatched id is reported on stderr, yet the status above is 0: it is a notice and not a
  // failure.
  EXPECT_EQ(run.err, "selvane: 1 ids match no channel of " + name_in(dir, "Channels.dat") + "\n");
}

TEST(TreeTool, ExportWritesFoldersAsGroups) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  ASSERT_TRUE(List::SaveTree(dir.file("Favourites"), favourites()));
  const auto run = run_tool({"tree", "export", name_in(dir, "Favourites"), "--m3u", "--channels", dir_name(dir)});
  ASSERT_EQ(run.status, 0) << run.err;
  // Neither id of the folder "Satellite" gives an entry, and the folder leaves no empty group
  // behind. Both entries carry their folder's name as group-title, and the radio channel is marked
  // as such.
  EXPECT_EQ(run.out,
            "#EXTM3U\n"
            "#EXTINF:-1 tvg-chno=\"3\" tvg-name=\"Caf\xC3\xA9 TV\" group-title=\"Web\",Caf\xC3\xA9 TV\n"
            "udp://@239.1.1.1:1234\n"
            "#EXTINF:-1 tvg-chno=\"2\" tvg-name=\"Radio, Eins\" group-title=\"Web\" radio=\"true\",Radio, Eins\n"
            "udp://@239.1.1.2:5000\n");
}

TEST(TreeTool, CheckNamesTheReason) {
  TempDir source;
  ASSERT_TRUE(List::SaveTree(source.file("tree"), favourites()));
  // The bytes of a tree that loads are the base for the damaged ones, so each of those differs
  // from it in one respect.
  const std::string good = source.read("tree");
  std::string newer = good;
  // One byte raises the version from 107 to 108, the first above the newest that is accepted.
  newer[4] = 108;  // FormatVersion 108
  std::string cut_ids = good.substr(0, good.size() - 1);
  // The stored size is lowered along with the cut. The header then agrees with the file, and the
  // check gets as far as the ids, whose last one is a byte short.
  put_u32(cut_ids, 12, static_cast<std::uint32_t>(cut_ids.size()));  // FileSize
  const check_case cases[] = {
      {"good", good, 0, "loads: 2 folders, format version 107"},
      {"short", good.substr(0, 55), 1, "does not load: short header: the file has 55 bytes"},
      {"newer", newer, 1, "does not load: format version 108 is not accepted (newest 107)"},
      {"ids", cut_ids, 1, "does not load: the 2 ids of folder 1 at offset 2392 run past the end of the file"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("tree", c.bytes);
    const auto run = run_tool({"tree", "check", name_in(dir, "tree")});
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.out, name_in(dir, "tree") + ": " + c.message + "\n") << c.name;
    // The library must agree with the command: LoadTree gives a tree where check says that it
    // loads, and null where it does not.
    EXPECT_EQ(List::LoadTree(dir.file("tree")) != nullptr, c.status == 0) << c.name;
  }
  TempDir empty;
  EXPECT_EQ(run_tool({"tree", "check", name_in(empty, "none")}).status, 1);
  // Checking a name that does not exist must leave the folder empty.
  EXPECT_TRUE(empty.files().empty());
}

}  // namespace
}  // namespace selvane::testing
