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

// Channel `i` of a numbered list: every field read back differs from its
// neighbours' and from the other fields.
std::shared_ptr<CChannel> numbered(std::size_t i) {
  auto ch = std::make_shared<CChannel>();
  ch->m_Caption = u"Channel " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                  std::u16string(1, static_cast<char16_t>(u'a' + i / 26 % 26));
  ch->m_NetworkName = u"Net " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
  ch->m_ID.m_SID = static_cast<std::uint16_t>(i + 1);
  ch->m_ID.m_Frequency = static_cast<std::int32_t>(10'700'000 + 7 * i);
  ch->m_VideoPID = static_cast<std::uint16_t>(100 + i % 7000);
  ch->m_SymbolRate = static_cast<std::int32_t>(27'500 + 3 * i);
  ch->m_ChannelNumber = static_cast<std::int32_t>(5'000 - i);
  return ch;
}

// The records of `count` numbered channels, record i stored in `length(i)`
// bytes (its Length field saying so, the bytes past the record 0x5A), then
// `trailing` bytes of 0xC3, the header's count set to `stated` and the
// last `cut` bytes gone, the header's file size following.
std::string laid_out(std::size_t count, std::uint32_t stated, std::uint16_t (*length)(std::size_t),
                     std::size_t trailing, std::size_t cut) {
  ChannelList channels;
  for (std::size_t i = 0; i < count; ++i) channels.push_back(numbered(i));
  const std::string saved = *selvane::channel_database_bytes(channels);
  std::string bytes = saved.substr(0, 20);
  for (std::size_t i = 0; i < count; ++i) {
    std::string record = saved.substr(20 + 884 * i, 884);
    const std::uint16_t stored = length(i);
    record[0] = static_cast<char>(stored & 0xFF);
    record[1] = static_cast<char>(stored >> 8);
    record.resize(stored, '\x5A');
    bytes += record;
  }
  bytes.append(trailing, '\xC3');
  bytes.resize(bytes.size() - cut);
  put_u32(bytes, 12, static_cast<std::uint32_t>(bytes.size()));
  put_u32(bytes, 16, stated);
  return bytes;
}

std::uint16_t plain(std::size_t) { return 884; }
std::uint16_t padded(std::size_t) { return 900; }
std::uint16_t one_long_at_300(std::size_t i) { return i == 300 ? 32'767 : 884; }
std::uint16_t last_of_three_long(std::size_t i) { return i == 2 ? 32'767 : 884; }
std::uint16_t growing(std::size_t i) { return static_cast<std::uint16_t>(884 + i % 97); }

// A load reads the records in blocks: lists that end before, on and after
// a block's end, records that straddle two blocks or step over several,
// bytes after the last record, and areas that end early. What loads comes
// back whole and in order; nothing else loads.
TEST(ChannelDatabase, BlockEdgesLoadWholeOrNotAtAll) {
  constexpr std::size_t refused = static_cast<std::size_t>(-1);
  const struct {
    const char* name;
    std::size_t count;
    std::uint32_t stated;
    std::uint16_t (*length)(std::size_t);
    std::size_t trailing;
    std::size_t cut;
    std::size_t loads;
  } cases[] = {
      {"no record, bytes after", 0, 0, plain, 1'000, 0, 0},
      {"one record", 1, 1, plain, 0, 0, 1},
      {"a block less one", 511, 511, plain, 0, 0, 511},
      {"a whole block", 512, 512, plain, 0, 0, 512},
      {"a block and one", 513, 513, plain, 0, 0, 513},
      {"two blocks and one, padded records", 1'025, 1'025, padded, 0, 0, 1'025},
      {"records of many lengths", 1'300, 1'300, growing, 0, 0, 1'300},
      {"a long record's step past a block's end", 700, 700, one_long_at_300, 0, 0, 700},
      {"bytes after the last record, past a block", 513, 513, plain, 500'000, 0, 513},
      {"fewer records said than stored", 1'025, 1'000, padded, 0, 0, 1'000},
      {"the last record steps past the area's end", 3, 3, last_of_three_long, 0, 20'000, 3},
      {"more records said than stored", 513, 520, padded, 0, 0, refused},
      {"cut in the middle of a block", 600, 600, padded, 0, 5'000, refused},
      {"cut inside a record after a long step", 700, 700, one_long_at_300, 0, 600, refused},
      {"a long record's step past the area's end", 310, 310, one_long_at_300, 0, 15'923, refused},
  };
  TempDir dir;
  for (const auto& c : cases) {
    dir.write("Channels.dat", laid_out(c.count, c.stated, c.length, c.trailing, c.cut));
    const auto loaded = List::LoadChannelList(dir.prefix());
    if (c.loads == refused) {
      EXPECT_FALSE(loaded) << c.name;
      continue;
    }
    ASSERT_TRUE(loaded) << c.name;
    ASSERT_EQ(loaded->size(), c.loads) << c.name;
    for (std::size_t i = 0; i < c.loads; ++i) {
      const CChannel& got = *(*loaded)[i];
      const auto want = numbered(i);
      ASSERT_EQ(got.m_Caption, want->m_Caption) << c.name << " " << i;
      ASSERT_EQ(got.m_NetworkName, want->m_NetworkName) << c.name << " " << i;
      ASSERT_EQ(got.m_ID.m_SID, want->m_ID.m_SID) << c.name << " " << i;
      ASSERT_EQ(got.m_ID.m_Frequency, want->m_ID.m_Frequency) << c.name << " " << i;
      ASSERT_EQ(got.m_VideoPID, want->m_VideoPID) << c.name << " " << i;
      ASSERT_EQ(got.m_SymbolRate, want->m_SymbolRate) << c.name << " " << i;
      ASSERT_EQ(got.m_ChannelNumber, want->m_ChannelNumber) << c.name << " " << i;
    }
  }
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
