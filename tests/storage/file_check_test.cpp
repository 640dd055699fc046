// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "selvane/storage/file_check.hpp"
#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"

namespace selvane {
namespace {

using ChFormat::List;
using selvane::testing::TempDir;

// Writes the value low byte first, whatever the host's byte order, over bytes already in the
// string: 5000 (0x1388) becomes 88 13 00 00. The string is not grown, so offset + 4 must not
// exceed its size.
void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One folder "F" with one id: header 2190, folder 136, id 33.
std::string one_folder_tree() {
  TempDir dir;
  ChFormat::CTreeParams params;
  params.m_Nodes = std::make_shared<ChFormat::CTreeParams::NodeArray>(1);
  (*params.m_Nodes)[0].m_Caption = u"F";
  (*params.m_Nodes)[0].m_IDs = std::make_shared<ChFormat::CTreeNode::IdArray>(1);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
  // function that returns a string.
  EXPECT_TRUE(List::SaveTree(dir.file("tree"), params));
  return dir.read("tree");
}

TEST(FileCheck, TreeFaultsInsideTheFile) {
  const std::string good = one_folder_tree();
  // The patches below use fixed offsets: the folder starts at 2190, its id count is at 2190 + 132
  // and its ids start at 2326. If the layout changes, the test stops here instead of patching the
  // wrong field.
  ASSERT_EQ(good.size(), 2190u + 136u + 33u);
  const auto with = [&](std::size_t offset, std::uint32_t value) {
    std::string bytes = good;
    put_u32(bytes, offset, value);
    return bytes;
  };
  std::string filters = good;
  filters[2188] = 5;  // FilterCount 5 with HeaderSize 2190: no room for them
  // 29 bytes after the folder: too few for an id of version 107, one whole
  // id of the shorter form before it.
  std::string cut = good.substr(0, good.size() - 4);
  // The size kept at offset 12 is lowered to the new length, 2359 - 4 = 2355, so that the short id
  // is the only fault left.
  put_u32(cut, 12, static_cast<std::uint32_t>(cut.size()));
  std::string older = cut;
  // Only the version differs from the cut file, yet the same bytes are now expected to pass.
  put_u32(older, 4, 106);
  const struct {
    const char* name;
    std::string bytes;
    file_fault fault;
    std::uint32_t index;
    std::uint64_t offset;
    std::uint64_t found;
  } cases[] = {
      {"good", good, file_fault::none, 0, 0, 0},
      {"magic", with(0, 1), file_fault::magic, 0, 0, 1},
      {"header size", with(8, 5000), file_fault::data_offset, 0, 0, 5000},  // HeaderSize beyond FileSize
      {"filters", filters, file_fault::filters, 0, 0, 5},
      {"folders", with(16, 2), file_fault::folder_outside, 1, 2190 + 136 + 33, 0},  // FolderCount 2
      {"ids", with(2190 + 132, 2), file_fault::ids_outside, 0, 2190, 2},            // IdCount 2
      {"cut id", cut, file_fault::ids_outside, 0, 2190, 1},
      {"older", older, file_fault::none, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("tree", c.bytes);
    const file_check check = check_tree_file(dir.file("tree"));
    EXPECT_EQ(check.fault, c.fault) << c.name;
    EXPECT_EQ(check.index, c.index) << c.name;
    EXPECT_EQ(check.offset, c.offset) << c.name;
    EXPECT_EQ(check.found, c.found) << c.name;
    // The check and the loader must agree: a tree loads exactly when the check finds no fault.
    EXPECT_EQ(List::LoadTree(dir.file("tree")) != nullptr, check.ok()) << c.name;
  }
}

TEST(FileCheck, MissingAndUnreadableFilesAreToldApartAndNothingIsCreated) {
  TempDir dir;
  EXPECT_EQ(check_channel_database(dir.file("Channels.dat")).fault, file_fault::missing);
  EXPECT_EQ(check_tree_file(dir.file("no-such-folder/tree")).fault, file_fault::missing);
  std::filesystem::create_directory(dir.path() / "folder");
  // A directory under the asked name exists but cannot be read as a file, so it must not count as
  // missing.
  EXPECT_EQ(check_channel_database(dir.file("folder")).fault, file_fault::unreadable);
  EXPECT_EQ(dir.files(), std::vector<std::string>{"folder"});
}

}  // namespace
}  // namespace selvane
