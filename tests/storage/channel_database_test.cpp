// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "selvane/storage/channel_database.hpp"
#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"

namespace ChFormat {
namespace {

using SelvaneEngine::CChannel;
using selvane::testing::TempDir;

std::shared_ptr<CChannel> channel(const char16_t* caption, std::uint16_t sid) {
  auto ch = std::make_shared<CChannel>();
  ch->m_Caption = caption;
  ch->m_ID.m_SID = sid;
  ch->m_Tag = 99;
  return ch;
}

ChannelList three() { return {channel(u"One", 1), channel(u"Two", 2), channel(u"Three", 3)}; }

void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::vector<std::u16string> captions(const std::optional<ChannelList>& list) {
  std::vector<std::u16string> names;
  for (const auto& ch : *list) names.push_back(ch->m_Caption.value_or(u"(none)"));
  return names;
}

const std::vector<std::u16string> three_names = {u"One", u"Two", u"Three"};

TEST(ChannelDatabase, EmptyListSavesAsAHeaderAndLoadsEmpty) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {}));
  EXPECT_EQ(dir.read("Channels.dat"), std::string("\x3B\xBC\xDF\x22"  // Magic
                                                  "\x72\x00\x00\x00"  // FormatVersion 114
                                                  "\x14\x00\x00\x00"  // DataOffset 20
                                                  "\x14\x00\x00\x00"  // FileSize 20
                                                  "\x00\x00\x00\x00",  // RecordCount 0
                                                  20));
  const auto loaded = List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->empty());
  EXPECT_EQ(dir.files(), std::vector<std::string>{"Channels.dat"});  // no temporary file behind
}

TEST(ChannelDatabase, ChannelsRoundTripInOrder) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three()));
  const std::string bytes = dir.read("Channels.dat");
  ASSERT_EQ(bytes.size(), 20u + 884u * 3);
  EXPECT_EQ(bytes.substr(12, 8), std::string("\x70\x0A\x00\x00\x03\x00\x00\x00", 8));  // FileSize 2672, RecordCount 3
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(bytes.substr(20 + 884 * i, 2), "\x74\x03") << i;  // Length 884

  const auto loaded = List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(captions(loaded), three_names);
  EXPECT_EQ((*loaded)[2]->m_ID.m_SID, 3);
  EXPECT_EQ((*loaded)[0]->m_Tag, 0);
  EXPECT_EQ(dir.files(), std::vector<std::string>{"Channels.dat"});
  // The same bytes without a file, for a file written elsewhere.
  EXPECT_EQ(selvane::channel_database_bytes(three()), bytes);
  EXPECT_EQ(selvane::channel_database_bytes({channel(u"A", 1), nullptr}), std::nullopt);
}

TEST(ChannelDatabase, MissingFileGivesNoneAndLeavesAnEmptyFile) {
  TempDir dir;
  EXPECT_FALSE(List::LoadChannelList(dir.prefix()));
  EXPECT_TRUE(dir.exists("Channels.dat"));
  EXPECT_EQ(dir.read("Channels.dat"), "");
  EXPECT_FALSE(List::LoadChannelList(dir.prefix()));
}

TEST(ChannelDatabase, HeaderChecks) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three()));
  const std::string good = dir.read("Channels.dat");
  const struct {
    const char* name;
    std::function<void(std::string&)> change;
    bool loads;
  } cases[] = {
      {"as saved", [](std::string&) {}, true},
      {"version 20", [](std::string& b) { put_u32(b, 4, 20); }, true},
      {"version 199", [](std::string& b) { put_u32(b, 4, 199); }, true},
      {"version 19", [](std::string& b) { put_u32(b, 4, 19); }, false},
      {"version 200", [](std::string& b) { put_u32(b, 4, 200); }, false},
      {"magic", [](std::string& b) { b[0] = 0x3C; }, false},
      {"one byte appended", [](std::string& b) { b.push_back('x'); }, false},
      {"last byte cut", [](std::string& b) { b.pop_back(); }, false},
      {"short header", [](std::string& b) { b.resize(19); }, false},
      // Inside a valid header: counts that the data cannot hold.
      {"more records than fit", [](std::string& b) { put_u32(b, 16, 4); }, false},
      {"huge record count", [](std::string& b) { put_u32(b, 16, 0xFFFFFFFF); }, false},
      {"data offset past the end", [](std::string& b) { put_u32(b, 8, 0xFFFF); }, false},
      {"data offset inside the header", [](std::string& b) { put_u32(b, 8, 4); }, false},
      {"record length below 884", [](std::string& b) { b[20 + 884] = 0x10; }, false},
      {"record length negative", [](std::string& b) { b[20 + 884 + 1] = '\x80'; }, false},
      // A long first record steps past the data area before the second.
      {"record length past the end", [](std::string& b) { b[20] = '\xFF', b[21] = '\x7F'; }, false},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    c.change(bytes);
    dir.write("Channels.dat", bytes);
    EXPECT_EQ(List::LoadChannelList(dir.prefix()).has_value(), c.loads) << c.name;
  }
}

TEST(ChannelDatabase, DataOffsetAndLongerRecordsAreStepped) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three()));
  const std::string good = dir.read("Channels.dat");

  // 20 bytes of anything between header and records.
  std::string offset = good.substr(0, 20) + std::string(20, '\xAA') + good.substr(20);
  put_u32(offset, 8, 40);
  put_u32(offset, 12, static_cast<std::uint32_t>(offset.size()));
  dir.write("Channels.dat", offset);
  EXPECT_EQ(captions(List::LoadChannelList(dir.prefix())), three_names);

  // A first record of length 900 followed by 16 bytes of anything.
  std::string longer = good.substr(0, 20 + 884) + std::string(16, '\x55') + good.substr(20 + 884);
  longer[20] = static_cast<char>(900 & 0xFF);
  longer[21] = static_cast<char>(900 >> 8);
  put_u32(longer, 12, static_cast<std::uint32_t>(longer.size()));
  dir.write("Channels.dat", longer);
  EXPECT_EQ(captions(List::LoadChannelList(dir.prefix())), three_names);

  // A first record of length 32767 steps past the end of the data area: the
  // next record is not looked for out there.
  std::string beyond = good;
  beyond[20] = '\xFF';
  beyond[21] = '\x7F';
  dir.write("Channels.dat", beyond);
  EXPECT_FALSE(List::LoadChannelList(dir.prefix()));
}

// Data areas of a few MB, just below and past multiples of 2 MiB, where
// allocators change how they hand out a buffer: every channel comes back in
// order, the file saves again byte for byte, and a record cut short at the
// very end is refused.
TEST(ChannelDatabase, LargeDatabasesLoadWholeAndNotBeyondTheirEnd) {
  // The last: a list long enough to be encoded beside the writes, its last
  // block one channel.
  const std::size_t counts[] = {2'372, 2'373, 4'745, 16'385};
  for (const std::size_t count : counts) {
    ChannelList channels;
    for (std::size_t i = 0; i < count; ++i) {
      auto ch = channel((u"Channel " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26))).c_str(),
                        static_cast<std::uint16_t>(i));
      ch->m_ChannelNumber = static_cast<std::int32_t>(count - i);
      channels.push_back(ch);
    }
    TempDir dir;
    ASSERT_TRUE(List::SaveChannelList(dir.prefix(), channels));
    const std::string bytes = dir.read("Channels.dat");
    const auto loaded = List::LoadChannelList(dir.prefix());
    ASSERT_TRUE(loaded) << count;
    ASSERT_EQ(loaded->size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ((*loaded)[i]->m_ID.m_SID, static_cast<std::uint16_t>(i));
      EXPECT_EQ((*loaded)[i]->m_Caption, channels[i]->m_Caption);
      EXPECT_EQ((*loaded)[i]->m_ChannelNumber, static_cast<std::int32_t>(count - i));
    }
    ASSERT_TRUE(List::SaveChannelList(dir.prefix(), *loaded));
    EXPECT_EQ(dir.read("Channels.dat"), bytes) << count;
    // Written to a file, a large list is encoded block by block beside the
    // writes; in memory, in one go: the same bytes.
    EXPECT_EQ(selvane::channel_database_bytes(channels), bytes) << count;

    std::string cut = bytes.substr(0, bytes.size() - 1);
    put_u32(cut, 12, static_cast<std::uint32_t>(cut.size()));
    dir.write("Channels.dat", cut);
    EXPECT_FALSE(List::LoadChannelList(dir.prefix())) << count;
  }
}

TEST(ChannelDatabase, SavingReplacesTheFileWhole) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three()));
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {channel(u"Only", 9)}));
  EXPECT_EQ(dir.read("Channels.dat").size(), 20u + 884u);
  EXPECT_EQ(captions(List::LoadChannelList(dir.prefix())), std::vector<std::u16string>{u"Only"});
}

TEST(ChannelDatabase, FailedSavesReportAndKeepTheOldFile) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three()));
  const std::string before = dir.read("Channels.dat");
  // A null channel in the list.
  EXPECT_FALSE(List::SaveChannelList(dir.prefix(), {channel(u"A", 1), nullptr}));
  // A directory that does not exist.
  EXPECT_FALSE(List::SaveChannelList(dir.file("missing/"), three()));
  // The file's place is taken by a directory.
  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::create_directory(dir.path() / "sub" / "Channels.dat");
  EXPECT_FALSE(List::SaveChannelList(dir.file("sub/"), three()));
  EXPECT_EQ(dir.read("Channels.dat"), before);
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"Channels.dat", "sub"}));
}

#ifndef _WIN32
// A write refused at the first block, halfway and at the last, as on a
// full disk: the save reports it, the old file stands, nothing is left behind.
TEST(ChannelDatabase, AWriteRefusedPartWayFailsTheSaveAndKeepsTheOldFile) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three()));
  const std::string before = dir.read("Channels.dat");
  ChannelList many;
  for (std::uint16_t i = 0; i < 20'000; ++i) many.push_back(channel(u"Many", i));
  const rlim_t full_size = 20 + 884 * many.size();

  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  for (const rlim_t limit : {rlim_t{20}, rlim_t{20 + 884 * 512}, full_size / 2, full_size - 1}) {
    rlimit smaller = old_limit;
    smaller.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &smaller), 0);
    const bool saved = List::SaveChannelList(dir.prefix(), many);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_FALSE(saved) << limit;
    EXPECT_EQ(dir.read("Channels.dat"), before) << limit;
    EXPECT_EQ(dir.files(), std::vector<std::string>{"Channels.dat"}) << limit;
  }
  std::signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), many));
  EXPECT_EQ(dir.read("Channels.dat").size(), full_size);
}
#endif

}  // namespace
}  // namespace ChFormat
