// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"

namespace ChFormat {
namespace {

using SelvaneEngine::CChannelID;
using selvane::testing::TempDir;

// Checks the binary tree file through List::SaveTree and List::LoadTree. Some tests save a
// CTreeParams and look at the bytes or load it again; others build or damage the bytes by hand and
// load those. The layout they rely on is a header of 2190 bytes, 16 bytes for each filter, then
// the folders, each with 136 fixed bytes followed by its ids of 33 bytes, or 29 before version
// 107. Numbers are copied in the byte order of the host, so the expected bytes hold on a
// little-endian machine.
std::uint32_t u32_at(const std::string& bytes, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Overwrites four bytes in place and never grows the string, so offset + 4 must not exceed its
// size.
void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

CChannelID id(std::uint16_t sid, std::uint32_t multicast = 0) {
  CChannelID result;
  result.m_SID = sid;
  result.m_Frequency = 11953;
  result.m_DevID.m_Type = SelvaneEngine::ETunerTypes::IPTV;
  result.m_MulticastGroup.m_Value = multicast;
  return result;
}

// The sample tree that many tests start from. Its flags are a mix of true and false, so that
// exchanged fields show. The filter list is left unset and the second folder has no id array,
// which covers both absent arrays on saving. Each call builds a new tree, so a test may change its
// own copy freely.
CTreeParams favourites() {
  CTreeParams params;
  CTree& tree = *params.m_Tree;
  tree.m_Caption = u"Favourites";
  tree.m_TreeType = ETreeType::Dynamic;
  tree.m_GroupType = EGroupType::ProviderName;
  tree.m_SortType = ESortType::Unsort;
  tree.m_bRequestForDelete = true;
  tree.m_bShowChannelNumber = true;
  tree.m_bLocalNumber = false;
  tree.m_bTV = true;
  tree.m_bRadio = false;
  tree.m_bOther = true;
  // Differs from the names the tests save under, so the round trip can tell that the loaded name
  // comes from the path and not from this field.
  tree.m_FileName = u"elsewhere.tree";
  params.m_Nodes = std::make_shared<CTreeParams::NodeArray>();
  CTreeNode news;
  news.m_Caption = u"News";
  news.m_IDs = std::make_shared<CTreeNode::IdArray>(CTreeNode::IdArray{id(1, 0x0A000001), id(2)});
  CTreeNode empty;
  empty.m_Caption = u"";
  params.m_Nodes->push_back(news);
  params.m_Nodes->push_back(empty);
  return params;
}

TEST(TreeFile, HeaderLayout) {
  TempDir dir;
  CTreeParams params = favourites();
  params.m_Tree->m_DynamicListFilterItems = std::make_shared<CTree::FilterArray>(3);
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), params));
  const std::string b = dir.read("t.tree");
  EXPECT_EQ(b.substr(0, 4), "\x3A\xBC\xDF\x42");  // Magic
  EXPECT_EQ(u32_at(b, 4), 107u);                  // FormatVersion
  // The header size includes the filters: 3 filters of 16 bytes make 2190 + 48 = 2238, which is
  // also where the first folder begins.
  EXPECT_EQ(u32_at(b, 8), 2190u + 48u);           // HeaderSize, three filters
  EXPECT_EQ(u32_at(b, 12), b.size());             // FileSize
  EXPECT_EQ(u32_at(b, 16), 2u);                   // FolderCount
  EXPECT_EQ(u32_at(b, 20), 1u);                   // bRequestForDelete
  EXPECT_EQ(u32_at(b, 24), 1u);                   // TreeType Dynamic
  EXPECT_EQ(u32_at(b, 28), 1u);                   // bTV
  EXPECT_EQ(u32_at(b, 32), 0u);                   // bRadio
  EXPECT_EQ(u32_at(b, 36), 1u);                   // bOther
  EXPECT_EQ(b.substr(40, 6), std::string("F\0a\0v\0", 6));  // Caption
  // The caption field takes 128 bytes from offset 40, so it ends at 168; the 2004 zero bytes then
  // reach to SortType at 2172.
  EXPECT_EQ(b.substr(168, 2004), std::string(2004, '\0'));  // reserved
  EXPECT_EQ(u32_at(b, 2172), 0xFFFFFFFFu);        // SortType Unsort
  EXPECT_EQ(u32_at(b, 2176), 2u);                 // GroupType ProviderName
  EXPECT_EQ(u32_at(b, 2180), 1u);                 // bShowChannelNumber
  EXPECT_EQ(u32_at(b, 2184), 0u);                 // bLocalNumber
  // FilterCount has only 16 bits and ends the fixed header at 2190. The length 2 is given because
  // the literal holds a NUL.
  EXPECT_EQ(b.substr(2188, 2), std::string("\x03\x00", 2));  // FilterCount
  // The first folder starts at HeaderSize.
  EXPECT_EQ(u32_at(b, 2238), 136u + 66u);         // FolderSize, two ids
  EXPECT_EQ(b.substr(2242, 8), std::string("N\0e\0w\0s\0", 8));
  // The id count is the last fixed field of a folder: 4 bytes of size and 128 of caption put it at
  // 132.
  EXPECT_EQ(u32_at(b, 2238 + 132), 2u);           // IdCount
  // The second folder has no ids and takes its 136 fixed bytes only, so the file ends at 2576.
  EXPECT_EQ(b.size(), 2238u + 136u + 66u + 136u);
  EXPECT_EQ(dir.files(), std::vector<std::string>{"t.tree"});
}

TEST(TreeFile, RoundTrip) {
  TempDir dir;
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), favourites()));
  const auto loaded = List::LoadTree(dir.file("t.tree"));
  ASSERT_TRUE(loaded);
  const CTree& tree = *loaded->m_Tree;
  EXPECT_EQ(tree.m_FileName, u"t.tree");  // the file's own name
  EXPECT_EQ(tree.m_Caption, u"Favourites");
  EXPECT_EQ(tree.m_TreeType, ETreeType::Dynamic);
  EXPECT_EQ(tree.m_GroupType, EGroupType::ProviderName);
  EXPECT_EQ(tree.m_SortType, ESortType::Unsort);
  EXPECT_TRUE(tree.m_bRequestForDelete);
  EXPECT_TRUE(tree.m_bShowChannelNumber);
  EXPECT_FALSE(tree.m_bLocalNumber);
  EXPECT_TRUE(tree.m_bTV);
  EXPECT_FALSE(tree.m_bRadio);
  EXPECT_TRUE(tree.m_bOther);
  ASSERT_TRUE(tree.m_DynamicListFilterItems);  // none saves as an empty array
  EXPECT_TRUE(tree.m_DynamicListFilterItems->empty());
  ASSERT_TRUE(loaded->m_Nodes);
  ASSERT_EQ(loaded->m_Nodes->size(), 2u);
  EXPECT_EQ((*loaded->m_Nodes)[0].m_Caption, u"News");
  ASSERT_EQ((*loaded->m_Nodes)[0].m_IDs->size(), 2u);
  EXPECT_EQ((*loaded->m_Nodes)[0].m_IDs->at(0), id(1, 0x0A000001));
  EXPECT_EQ((*loaded->m_Nodes)[0].m_IDs->at(1), id(2));
  ASSERT_TRUE((*loaded->m_Nodes)[1].m_IDs);  // none loads as an empty array
  EXPECT_TRUE((*loaded->m_Nodes)[1].m_IDs->empty());
}

// A tree large enough that its folders load on two threads, with folders
// of unequal size and an empty one among them.
TEST(TreeFile, ALargeTreeLoadsWhole) {
  // These make 260,001 ids, or 8,580,033 bytes of ids at 33 bytes each.
  const std::uint32_t sizes[] = {90'000, 0, 120'000, 1, 50'000};
  // Gives each id its own value even where i no longer fits 16 bits: the low half goes into the
  // SID and the high half into the NID. For i = 70,000 the SID is 4464 and the NID is 1. The
  // folder number goes into the TID, so an id that lands in the wrong folder is noticed.
  const auto make = [](std::uint32_t folder, std::uint32_t i) {
    CChannelID made;
    made.m_TID = static_cast<std::uint16_t>(folder);
    made.m_SID = static_cast<std::uint16_t>(i);
    made.m_NID = static_cast<std::uint16_t>(i >> 16);
    made.m_Frequency = static_cast<std::int32_t>(i * 3);
    made.m_DevID.m_Type = i % 2 != 0 ? SelvaneEngine::ETunerTypes::DVB_S : SelvaneEngine::ETunerTypes::IPTV;
    made.m_DevID.m_DllID = 0x0102030405060708ull + i;
    made.m_MulticastGroup.m_Value = i ^ 0xE0000000u;
    return made;
  };
  CTreeParams params = favourites();
  params.m_Nodes->clear();
  for (std::uint32_t f = 0; f < std::size(sizes); ++f) {
    CTreeNode node;
    node.m_Caption = u"folder " + std::u16string(1, static_cast<char16_t>(u'0' + f));
    node.m_IDs = std::make_shared<CTreeNode::IdArray>();
    for (std::uint32_t i = 0; i < sizes[f]; ++i) node.m_IDs->push_back(make(f, i));
    params.m_Nodes->push_back(node);
  }
  TempDir dir;
  ASSERT_TRUE(List::SaveTree(dir.file("large.tree"), params));
  const auto loaded = List::LoadTree(dir.file("large.tree"));
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded->m_Nodes);
  ASSERT_EQ(loaded->m_Nodes->size(), std::size(sizes));
  for (std::uint32_t f = 0; f < std::size(sizes); ++f) {
    const CTreeNode& node = (*loaded->m_Nodes)[f];
    EXPECT_EQ(node.m_Caption, (*params.m_Nodes)[f].m_Caption);
    ASSERT_TRUE(node.m_IDs);
    EXPECT_TRUE(*node.m_IDs == *(*params.m_Nodes)[f].m_IDs) << "folder " << f;
  }

  // The last folder claims one id more than the file holds.
  std::string bytes = dir.read("large.tree");
  std::size_t last = 2190;  // the folders follow the header (no filters)
  // Steps over all folders but the last: 2190 + 4 * 136 + 33 * 210,001 puts the last one at
  // 6,932,767.
  for (std::uint32_t f = 0; f + 1 < std::size(sizes); ++f) last += 136 + 33 * sizes[f];
  // The file is 33 bytes too short for 50,001 ids, and its length still agrees with FileSize, so
  // only the check of the id count can refuse it.
  put_u32(bytes, last + 132, sizes[4] + 1);  // IdCount
  dir.write("large.tree", bytes);
  // One bad folder refuses the whole tree; the four good folders are not returned without it.
  EXPECT_FALSE(List::LoadTree(dir.file("large.tree")));
}

TEST(TreeFile, TreeWithoutNodesOrFilters) {
  TempDir dir;
  CTreeParams params;
  params.m_Tree->m_Caption = u"Empty";
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), params));
  const std::string b = dir.read("t.tree");
  EXPECT_EQ(u32_at(b, 8), 2190u);   // HeaderSize
  EXPECT_EQ(u32_at(b, 12), 2190u);  // FileSize
  EXPECT_EQ(u32_at(b, 16), 0u);     // FolderCount
  const auto loaded = List::LoadTree(dir.file("t.tree"));
  ASSERT_TRUE(loaded);
  // A file without folders gives no node array at all, unlike a folder without ids, which gives an
  // empty id array.
  EXPECT_FALSE(loaded->m_Nodes);
}

TEST(TreeFile, CaptionsAreCut) {
  TempDir dir;
  CTreeParams params = favourites();
  params.m_Tree->m_Caption = std::u16string(70, u't');
  (*params.m_Nodes)[0].m_Caption = std::u16string(70, u'f');
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), params));
  // SaveTree writes the cut caption back through m_Tree, so a caller sees its own tree changed.
  // Folder captions are cut in the file alone. The field has 64 units, of which a caption uses at
  // most 63.
  EXPECT_EQ(params.m_Tree->m_Caption, std::u16string(63, u't'));  // the caller's tree too
  EXPECT_EQ((*params.m_Nodes)[0].m_Caption, std::u16string(70, u'f'));  // the node is kept
  const auto loaded = List::LoadTree(dir.file("t.tree"));
  EXPECT_EQ(loaded->m_Tree->m_Caption, std::u16string(63, u't'));
  EXPECT_EQ((*loaded->m_Nodes)[0].m_Caption, std::u16string(63, u'f'));
}

TEST(TreeFile, ACutCaptionKeepsItsSurrogatePairsWhole) {
  // 62 units, then a character outside the basic plane (a surrogate pair)
  // whose second half would be the 64th unit, then more.
  const std::u16string caption = std::u16string(62, u'c') + u"\U0001F4FA" + u"tail";
  TempDir dir;
  CTreeParams params = favourites();
  params.m_Tree->m_Caption = caption;
  (*params.m_Nodes)[1].m_Caption = u"f" + caption;
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), params));
  // A plain cut at 63 units would keep the first half of the pair, so the cut goes back to 62.
  EXPECT_EQ(params.m_Tree->m_Caption, std::u16string(62, u'c'));  // the caller's tree too
  EXPECT_EQ((*params.m_Nodes)[1].m_Caption, u"f" + caption);     // the node is kept
  const auto loaded = List::LoadTree(dir.file("t.tree"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->m_Tree->m_Caption, std::u16string(62, u'c'));
  // Here the leading f makes 63 units before the pair, so the cut falls between whole characters
  // and nothing more is dropped.
  EXPECT_EQ((*loaded->m_Nodes)[1].m_Caption, u"f" + std::u16string(62, u'c'));
  // A pair that fits is kept.
  params.m_Tree->m_Caption = std::u16string(61, u'c') + u"\U0001F4FA" + u"tail";
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), params));
  // 61 units and a pair make exactly 63, the longest caption that fits.
  EXPECT_EQ(params.m_Tree->m_Caption, std::u16string(61, u'c') + u"\U0001F4FA");
}

TEST(TreeFile, FiltersKeepTheirStoredBits) {
  TempDir dir;
  // Position is stored in 16 bits and read back signed; the LNB is stored in 8 bits and read back
  // unsigned. So 0x12345 returns as 0x2345, 0x18000 as 0x8000, which is -32768, 300 as 300 - 256 =
  // 44, and -1 as 255. The last case fits both fields and returns unchanged.
  const struct {
    std::int32_t position, lnb;
    std::int32_t position_back, lnb_back;
  } cases[] = {{0x12345, 300, 0x2345, 44}, {0x18000, 0, -32768, 0}, {-5, -1, -5, 255}, {192, 2, 192, 2}};
  CTreeParams params;
  params.m_Tree->m_Caption = u"Dyn";
  params.m_Tree->m_DynamicListFilterItems = std::make_shared<CTree::FilterArray>();
  for (const auto& c : cases) {
    CDynamicListFilterItem item;
    item.m_Position = c.position;
    item.m_Lnb = c.lnb;
    item.m_DeviceID.m_SubID = 7;
    params.m_Tree->m_DynamicListFilterItems->push_back(item);
  }
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), params));
  const auto loaded = List::LoadTree(dir.file("t.tree"));
  ASSERT_TRUE(loaded);
  const auto& filters = *loaded->m_Tree->m_DynamicListFilterItems;
  ASSERT_EQ(filters.size(), std::size(cases));
  for (std::size_t i = 0; i < filters.size(); ++i) {
    EXPECT_EQ(filters[i].m_Position, cases[i].position_back) << i;
    EXPECT_EQ(filters[i].m_Lnb, cases[i].lnb_back) << i;
    EXPECT_EQ(filters[i].m_DeviceID.m_SubID, 7u);
  }
}

TEST(TreeFile, LargeFoldersAreSavedWhole) {
  TempDir dir;
  CTreeParams params;
  params.m_Tree->m_Caption = u"All";
  params.m_Nodes = std::make_shared<CTreeParams::NodeArray>(1);
  // A reference to the pointer inside the node, so the ids added below go into the tree that is
  // saved.
  auto& ids = (*params.m_Nodes)[0].m_IDs = std::make_shared<CTreeNode::IdArray>();
  for (std::uint16_t i = 0; i < 7000; ++i) ids->push_back(id(i));
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), params));
  const auto loaded = List::LoadTree(dir.file("t.tree"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*(*loaded->m_Nodes)[0].m_IDs, *ids);
}

// A version-106 file: 29-byte ids without their multicast group.
std::string version_106_file() {
  std::string header(2190, '\0');
  put_u32(header, 0, 0x42DFBC3A);
  put_u32(header, 4, 106);
  put_u32(header, 8, 2190);
  put_u32(header, 16, 1);
  std::string folder(136, '\0');
  // Two ids of 29 bytes follow the fixed part, which makes 136 + 58 = 194.
  put_u32(folder, 0, 136 + 2 * 29);
  folder[4] = 'A';
  put_u32(folder, 132, 2);
  std::string ids;
  for (std::uint16_t sid : {5, 6}) {
    std::string one(29, '\0');
    one[2] = static_cast<char>(sid);  // SID
    one[20] = 5;                      // device type IPTV
    ids += one;
  }
  std::string file = header + folder + ids;
  // Set last, since the total is known only when the ids are joined on: 2190 + 136 + 58 = 2384.
  put_u32(file, 12, static_cast<std::uint32_t>(file.size()));
  return file;
}

TEST(TreeFile, OlderIdsWithoutMulticastGroup) {
  TempDir dir;
  dir.write("old.tree", version_106_file());
  const auto loaded = List::LoadTree(dir.file("old.tree"));
  ASSERT_TRUE(loaded);
  const auto& ids = *(*loaded->m_Nodes)[0].m_IDs;
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[1].m_SID, 6);
  EXPECT_EQ(ids[1].m_DevID.m_Type, SelvaneEngine::ETunerTypes::IPTV);
  EXPECT_EQ(ids[1].m_MulticastGroup.m_Value, 0u);
}

// Every field of every id, in folders of several sizes, in both stored
// forms: the ids are converted where they were read, so a slip of one byte
// would show in a neighbour.
TEST(TreeFile, EveryFieldOfEveryIdInBothStoredForms) {
  // Makes the id with running number i. It serves both to write the file and to check what was
  // loaded, so the two must be called with the same numbers. Most fields start from a different
  // base and move with i, so a value taken from a neighbouring field or id does not match. Without
  // a multicast group the value expected is 0.
  const auto expected = [](std::uint16_t i, bool multicast) {
    CChannelID e;
    e.m_TID = static_cast<std::uint16_t>(1000 + i);
    e.m_SID = i;
    e.m_SatPosition = static_cast<std::uint16_t>(192 + i);
    e.m_LNB = static_cast<std::uint16_t>(i % 4);
    e.m_NID = static_cast<std::uint16_t>(7000 + i);
    e.m_PCR = static_cast<std::uint16_t>(300 + i);
    e.m_Frequency = 10'700'000 + i;
    e.m_DevID.m_SubID = 3u * i;
    e.m_DevID.m_Type = static_cast<SelvaneEngine::ETunerTypes>(-1);  // stored as 0xFF, read sign-extended
    e.m_DevID.m_DllID = 0x0102030405060708ULL + i;
    e.m_MulticastGroup.m_Value = multicast ? 0xE0000000u + i : 0;
    return e;
  };
  const std::uint32_t sizes[] = {1, 0, 300, 7};
  for (const std::uint32_t version : {106u, 107u}) {
    const std::size_t stored = version < 107 ? 29 : 33;
    std::string file(2190, '\0');
    put_u32(file, 0, 0x42DFBC3A);  // Magic
    put_u32(file, 4, version);     // FormatVersion
    put_u32(file, 8, 2190);        // HeaderSize
    put_u32(file, 16, 4);          // FolderCount
    // Runs on across the folders, so an id read into the wrong folder or in the wrong order
    // differs from the one expected there.
    std::uint16_t next = 0;
    for (const std::uint32_t ids : sizes) {
      // FolderSize stays zero and the file must still load, so the loader may not depend on it to
      // find the next folder.
      std::string folder(136, '\0');
      put_u32(folder, 132, ids);  // IdCount
      file += folder;
      for (std::uint32_t k = 0; k < ids; ++k, ++next) {
        const CChannelID e = expected(next, stored == 33);
        std::string one(stored, '\0');
        // Copies the value instead of assigning through a cast pointer. The fields are packed
        // without gaps: the eight bytes of DllID start at the odd offset 21, and the multicast
        // group at 29.
        const auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(one.data() + at, &v, 2); };
        put16(0, e.m_TID);
        put16(2, e.m_SID);
        put16(4, e.m_SatPosition);
        put16(6, e.m_LNB);
        put16(8, e.m_NID);
        put16(10, e.m_PCR);
        std::memcpy(one.data() + 12, &e.m_Frequency, 4);         // Frequency
        std::memcpy(one.data() + 16, &e.m_DevID.m_SubID, 4);     // DevID.SubID
        one[20] = '\xFF';                                         // DevID.Type
        std::memcpy(one.data() + 21, &e.m_DevID.m_DllID, 8);     // DevID.DllID
        if (stored == 33) std::memcpy(one.data() + 29, &e.m_MulticastGroup.m_Value, 4);  // MulticastGroup
        file += one;
      }
    }
    // With 308 ids in four folders this is 11,666 bytes for version 106 and 12,898 for version
    // 107.
    put_u32(file, 12, static_cast<std::uint32_t>(file.size()));  // FileSize
    TempDir dir;
    dir.write("t.tree", file);
    const auto loaded = List::LoadTree(dir.file("t.tree"));
    ASSERT_TRUE(loaded) << version;
    ASSERT_EQ(loaded->m_Nodes->size(), 4u);
    std::uint16_t i = 0;
    for (std::size_t f = 0; f < 4; ++f) {
      const auto& ids = *(*loaded->m_Nodes)[f].m_IDs;
      ASSERT_EQ(ids.size(), sizes[f]);
      for (const CChannelID& id : ids) {
        const CChannelID e = expected(i++, stored == 33);
        ASSERT_EQ(id, e) << "version " << version << ", id " << i - 1;
      }
    }
  }
}

TEST(TreeFile, ChecksAndInconsistentFiles) {
  TempDir dir;
  CTreeParams params = favourites();
  params.m_Tree->m_DynamicListFilterItems = std::make_shared<CTree::FilterArray>(1);
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), params));
  const std::string good = dir.read("t.tree");
  // The saved tree has one filter, so its header is 16 bytes longer than the fixed part.
  const std::size_t first_folder = 2190 + 16;
  // Each case makes one change to a good file. A high byte of 0xFF turns the filter count into
  // 0xFF01, which is -255 as a signed number. Nine filters would need a header of 2190 + 144 =
  // 2334 bytes where it has 2206. The first case changes nothing and shows that the others fail
  // through their change alone.
  const struct {
    const char* name;
    std::function<void(std::string&)> change;
    bool loads;
  } cases[] = {
      {"as saved", [](std::string&) {}, true},
      {"version 108", [](std::string& b) { put_u32(b, 4, 108); }, false},
      {"magic", [](std::string& b) { b[0] = 0; }, false},
      {"byte appended", [](std::string& b) { b.push_back(0); }, false},
      {"shorter than 56 bytes", [](std::string& b) { b.resize(55); }, false},
      {"header size past the end", [](std::string& b) { put_u32(b, 8, 0x7FFFFFFF); }, false},
      {"negative filter count", [](std::string& b) { b[2189] = '\xFF'; }, false},
      {"filters past the header", [](std::string& b) { b[2188] = 9; }, false},
      {"more folders than fit", [](std::string& b) { put_u32(b, 16, 0xFFFFFFFF); }, false},
      {"ids past the end", [&](std::string& b) { put_u32(b, first_folder + 132, 1000); }, false},
      {"huge id count", [&](std::string& b) { put_u32(b, first_folder + 132, 0xFFFFFFFF); }, false},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    c.change(bytes);
    // FileSize is brought up to date so that a case is not refused merely for a wrong length. The
    // two cases about length keep the old value, because the mismatch is part of what they test.
    // The size check keeps put_u32 inside the string.
    if (bytes.size() >= 16 && std::string(c.name) != "byte appended" && std::string(c.name) != "shorter than 56 bytes")
      put_u32(bytes, 12, static_cast<std::uint32_t>(bytes.size()));
    dir.write("t.tree", bytes);
    EXPECT_EQ(static_cast<bool>(List::LoadTree(dir.file("t.tree"))), c.loads) << c.name;
  }
}

TEST(TreeFile, ShortHeaderReadsItsMissingFieldsAsZero) {
  TempDir dir;
  // An older header of 168 bytes: the fields from SortType on are absent.
  std::string file(168, '\0');
  put_u32(file, 0, 0x42DFBC3A);
  put_u32(file, 4, 100);
  // The header ends right after the caption, 40 + 128 = 168, and the file ends with it, so there
  // are no folders either.
  put_u32(file, 8, 168);
  put_u32(file, 12, 168);
  put_u32(file, 28, 1);  // bTV
  file[40] = 'O';
  file[42] = 'k';
  dir.write("old.tree", file);
  const auto loaded = List::LoadTree(dir.file("old.tree"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->m_Tree->m_Caption, u"Ok");
  EXPECT_TRUE(loaded->m_Tree->m_bTV);
  // The absent sort type reads as 0, which is Caption; the absent filter count likewise gives an
  // empty array.
  EXPECT_EQ(loaded->m_Tree->m_SortType, ESortType::Caption);
  EXPECT_TRUE(loaded->m_Tree->m_DynamicListFilterItems->empty());
}

TEST(TreeFile, MissingFileIsCreatedEmptyAndGivesNone) {
  TempDir dir;
  EXPECT_FALSE(List::LoadTree(dir.file("none.tree")));
  EXPECT_EQ(dir.read("none.tree"), "");
}

TEST(TreeFile, SavesThatCannotBeLoadedAreRefused) {
  TempDir dir;
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), favourites()));
  const std::string before = dir.read("t.tree");
  CTreeParams too_many = favourites();
  // One more than a signed 16-bit count can hold: 32768 would read back as negative, which a load
  // refuses.
  too_many.m_Tree->m_DynamicListFilterItems = std::make_shared<CTree::FilterArray>(32768);
  EXPECT_FALSE(List::SaveTree(dir.file("t.tree"), too_many));
  CTreeParams no_tree;
  no_tree.m_Tree = nullptr;
  EXPECT_FALSE(List::SaveTree(dir.file("t.tree"), no_tree));
  // Both refusals must leave the earlier file as it was, byte for byte.
  EXPECT_EQ(dir.read("t.tree"), before);
}

}  // namespace
}  // namespace ChFormat
