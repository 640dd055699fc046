// SPDX-License-Identifier: MIT
#include "selvane/media/record.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using selvane::Text;
using selvane::testing::FakeEngine;
using selvane::testing::fill_record;
using selvane::testing::le_at;
using selvane::testing::put_le;
using selvane::testing::put_utf16;

// The text of a record's UTF-16 field of 1000 units at `offset`.
std::u16string text_at(const std::vector<std::uint8_t>& rec, std::size_t offset) {
  std::u16string text;
  // Stops at the first zero or after 1000 units, whichever comes first, so a field without a
  // terminator gives 1000 characters and nothing of the field after it.
  for (std::size_t i = 0; i < 1000; ++i) {
    const auto unit = le_at<std::uint16_t>(rec, offset + 2 * i);
    if (unit == 0) break;
    text.push_back(static_cast<char16_t>(unit));
  }
  return text;
}

// SetSettings changes the caller's settings as well as the record: a text of at least two
// characters that lacks a final backslash gets one in both. No text and empty text are written
// alike, but the caller's object keeps the two apart.
TEST(RecordSettings, DirectoriesOfTwoCharactersOrMoreGetABackslash) {
  const struct {
    Text given;
    Text kept;  // in the caller's object afterwards
    std::u16string written;
  } cases[] = {
      {u"C:", u"C:\\", u"C:\\"},
      {u"D:\\rec", u"D:\\rec\\", u"D:\\rec\\"},
      {u"D:\\rec\\", u"D:\\rec\\", u"D:\\rec\\"},  // already closed
      {u"x", u"x", u"x"},                          // one character
      {u"", u"", u""},
      {std::nullopt, std::nullopt, u""},           // no text
  };
  for (const auto& c : cases) {
    // A fresh fake for each case keeps its call log to one SetSettings, which is why at(0) below
    // is the call of this case.
    FakeEngine fake;
    CRecord::CRecordSettings settings;
    settings.m_Directory1 = c.given;
    settings.m_Directory2 = c.given;
    settings.m_Directory3 = c.given;
    CRecord::SetSettings(settings);
    const auto rec = fake.calls_to("Record_SetSettings").at(0).records.at(0);
    const char* label = c.given ? "text" : "none";
    EXPECT_EQ(text_at(rec, 4), c.written) << label;     // Directory1
    EXPECT_EQ(text_at(rec, 2004), c.written) << label;  // Directory2
    EXPECT_EQ(text_at(rec, 4004), c.written) << label;  // Directory3
    EXPECT_EQ(settings.m_Directory1, c.kept) << label;
    EXPECT_EQ(settings.m_Directory2, c.kept) << label;
    EXPECT_EQ(settings.m_Directory3, c.kept) << label;
  }
}

TEST(RecordSettings, SetSettingsWritesEveryFieldAtItsOffset) {
  FakeEngine fake;
  CRecord::CRecordSettings settings;
  settings.m_RecType = static_cast<ERecordFormat>(7);
  // The added backslash makes this 1201 characters in the caller's object. The record has room for
  // 1000 units and keeps the first 999 and a zero, so the backslash does not reach the engine.
  settings.m_Directory1 = std::u16string(1200, u'd');  // longer than the field
  settings.m_Directory2 = u"E:\\two\\";
  settings.m_Directory3 = u"F:\\three\\";
  settings.m_SplitBySize = -2;
  settings.m_bDoSplitBySize = true;
  settings.m_SplitByTime = 0xFFFFFFFF;
  settings.m_bDoSplitByTime = false;
  settings.m_MinFileRec = 30;
  settings.m_bDoMinFileRec = true;

  CRecord::SetSettings(settings);

  const auto rec = fake.calls_to("Record_SetSettings").at(0).records.at(0);
  // 4 bytes of RecType, three directories of 2000 bytes each and 19 bytes of limits and flags.
  // Nothing pads the record, so SplitByTime starts at the odd offset 6013, right behind a one-byte
  // flag.
  ASSERT_EQ(rec.size(), 6023u);
  EXPECT_EQ(le_at<std::int32_t>(rec, 0), 7);                      // RecType, no constant
  EXPECT_EQ(text_at(rec, 4), std::u16string(999, u'd'));          // Directory1, cut at its room
  EXPECT_EQ(le_at<std::uint16_t>(rec, 4 + 2 * 999), 0);           // and terminated
  EXPECT_EQ(settings.m_Directory1, std::u16string(1200, u'd') + u"\\");
  EXPECT_EQ(text_at(rec, 2004), u"E:\\two\\");                     // Directory2
  EXPECT_EQ(text_at(rec, 4004), u"F:\\three\\");                   // Directory3
  EXPECT_EQ(le_at<std::int64_t>(rec, 6004), -2);                  // SplitBySize
  EXPECT_EQ(rec[6012], 1);                                        // bDoSplitBySize
  EXPECT_EQ(le_at<std::uint32_t>(rec, 6013), 0xFFFFFFFFu);        // SplitByTime
  EXPECT_EQ(rec[6017], 0);                                        // bDoSplitByTime
  EXPECT_EQ(le_at<std::uint32_t>(rec, 6018), 30u);                // MinFileRec
  EXPECT_EQ(rec[6022], 1);                                        // bDoMinFileRec
}

TEST(RecordSettings, GetSettingsReadsEveryField) {
  FakeEngine fake;
  std::vector<std::uint8_t> engine_rec(6023, 0);
  put_le<std::int32_t>(engine_rec, 0, 3);                // RecType RT_TS
  put_utf16(engine_rec, 4, u"C:\\one\\");               // Directory1
  // Fills the field up to byte 4004, so a reader that waits for a zero would run on into
  // Directory3.
  put_utf16(engine_rec, 2004, std::u16string(1000, u'z'));  // Directory2, no terminator
  // Has no final backslash, and GetSettings must return it that way: the separator is added on the
  // way to the engine, not on the way back.
  put_utf16(engine_rec, 4004, u"D:\\three");           // Directory3
  put_le<std::int64_t>(engine_rec, 6004, 1LL << 33);     // SplitBySize
  engine_rec[6012] = 5;                                  // bDoSplitBySize, non-zero
  put_le<std::uint32_t>(engine_rec, 6013, 3600);         // SplitByTime
  engine_rec[6017] = 0;                                  // bDoSplitByTime
  put_le<std::uint32_t>(engine_rec, 6018, 0x80000000u);  // MinFileRec
  engine_rec[6022] = 1;                                  // bDoMinFileRec
  fake.Record_GetSettings = [&](TRecordSettings* rec) { fill_record(rec, engine_rec); };

  const auto s = CRecord::GetSettings();
  EXPECT_EQ(s.m_RecType, ERecordFormat::RT_TS);
  EXPECT_EQ(s.m_Directory1, u"C:\\one\\");
  EXPECT_EQ(s.m_Directory2, std::u16string(1000, u'z'));
  EXPECT_EQ(s.m_Directory3, u"D:\\three");
  EXPECT_EQ(s.m_SplitBySize, 1LL << 33);
  EXPECT_TRUE(s.m_bDoSplitBySize);
  EXPECT_EQ(s.m_SplitByTime, 3600u);
  EXPECT_FALSE(s.m_bDoSplitByTime);
  EXPECT_EQ(s.m_MinFileRec, 0x80000000u);
  EXPECT_TRUE(s.m_bDoMinFileRec);
}

// The three flags of the record, with the byte of each.
struct SettingsFlag {
  const char* name;
  // A pointer to member, so that one loop can set or read each flag in turn, as in
  // settings.*set.member.
  bool CRecord::CRecordSettings::*member;
  std::size_t offset;
};
// Each flag is the single byte right behind the number it belongs to: SplitBySize starts at 6004
// and takes 8 bytes, so its flag is at 6012.
constexpr SettingsFlag settings_flags[] = {
    {"bDoSplitBySize", &CRecord::CRecordSettings::m_bDoSplitBySize, 6012},
    {"bDoSplitByTime", &CRecord::CRecordSettings::m_bDoSplitByTime, 6017},
    {"bDoMinFileRec", &CRecord::CRecordSettings::m_bDoMinFileRec, 6022},
};

// Each flag set alone, so that two flags that trade places show both ways.
TEST(RecordSettings, EachFlagHasAByteOfItsOwn) {
  for (const SettingsFlag& set : settings_flags) {
    FakeEngine fake;
    CRecord::CRecordSettings settings;
    // The other two flags stay at their defaults, which must be false for their written bytes to
    // come out as 0.
    settings.*set.member = true;
    CRecord::SetSettings(settings);
    const auto written = fake.calls_to("Record_SetSettings").at(0).records.at(0);
    // A row is known by its address, so both loops have to take the rows by reference; with copies
    // the addresses would never match and each expected value would be 0.
    for (const SettingsFlag& flag : settings_flags)
      EXPECT_EQ(written[flag.offset], &flag == &set ? 1 : 0) << set.name << " set, " << flag.name << " written";

    // The way back starts from a zeroed record with one byte set, so it does not depend on what
    // SetSettings wrote.
    std::vector<std::uint8_t> engine_rec(6023, 0);
    engine_rec[set.offset] = 1;
    fake.Record_GetSettings = [&](TRecordSettings* rec) { fill_record(rec, engine_rec); };
    const auto read = CRecord::GetSettings();
    for (const SettingsFlag& flag : settings_flags)
      EXPECT_EQ(read.*flag.member, &flag == &set) << set.name << " set, " << flag.name << " read";
  }
}

TEST(RecordStatus, ElapsedSecondsBecomeDurations) {
  const struct {
    std::uint32_t seconds;
    // Ticks are 100 ns, ten million to the second, so 60 s gives 600,000,000. The largest 32-bit
    // count gives 42,949,672,950,000,000, so the product has to be formed in 64 bits.
    std::int64_t ticks;
  } cases[] = {{0, 0}, {60, 600'000'000}, {0xFFFFFFFFu, 4'294'967'295LL * 10'000'000}};
  for (const auto& c : cases) {
    FakeEngine fake;
    std::int32_t capacity = 0;
    fake.Record_GetStatus = [&](std::uint32_t* elapsed, std::int64_t* free_space, std::int64_t* size,
                                char16_t* name, std::int32_t room) -> std::uint8_t {
      capacity = room;
      *elapsed = c.seconds;
      *free_space = -1;
      *size = 1LL << 40;
      // No zero follows the name, so the length of 1000 checked below has to come from the room
      // that was passed.
      std::fill_n(name, room, u'f');  // a name that fills its room
      return 1;
    };
    const auto status = CRecord::GetStatus();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(capacity, 1000);
    EXPECT_EQ(status->m_Elapsed.count(), c.ticks) << c.seconds;
    EXPECT_EQ(status->m_FreeOnDisk, -1);
    EXPECT_EQ(status->m_FileSize, 1LL << 40);
    EXPECT_EQ(status->m_FileName, std::u16string(1000, u'f'));
  }
}

TEST(RecordStatus, FailureGivesNoStatusWhateverTheEngineWrote) {
  FakeEngine fake;
  fake.Record_GetStatus = [](std::uint32_t* elapsed, std::int64_t*, std::int64_t*, char16_t* name,
                             std::int32_t) -> std::uint8_t {
    *elapsed = 5;
    // The fake leaves plausible values behind before it reports failure with 0, so a wrapper that
    // went by the outputs and not by the result would return a status.
    name[0] = u'a';
    name[1] = 0;
    return 0;
  };
  EXPECT_EQ(CRecord::GetStatus(), nullptr);
}

TEST(RecordControl, DirectoryAndCallsPassThroughUnchanged) {
  FakeEngine fake;
  std::vector<Text> set;
  fake.Record_SetCurrentDirectory = [&](const char16_t* dir) {
    // Null is kept apart from empty text, so the list can show that a missing directory arrives as
    // a null pointer.
    set.push_back(dir ? Text(dir) : std::nullopt);
  };
  std::int32_t capacity = 0;
  fake.Record_GetCurrentDirectory = [&](char16_t* buffer, std::int32_t room) {
    capacity = room;
    EXPECT_EQ(buffer[0], 0);  // starts as the empty text
    std::u16string text = u"E:\\Recordings";
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
  };
  Text started = u"unset";
  fake.Record_Start = [&](const char16_t* name) -> std::uint8_t {
    started = name ? Text(name) : std::nullopt;
    return 1;
  };
  fake.Record_Stop = [] { return 0; };
  fake.Record_IsRecording = [] { return 9; };

  CRecord::SetCurrentDirectory(u"E:\\Rec");  // no separator added
  CRecord::SetCurrentDirectory(std::nullopt);
  // Both spellings of the name end in the same engine call, so all three calls land in one list,
  // in order.
  CRecord::SetCurrentDirectoryW(u"F:\\");
  EXPECT_EQ(set, (std::vector<Text>{u"E:\\Rec", std::nullopt, u"F:\\"}));
  EXPECT_EQ(CRecord::GetCurrentDirectoryW(), u"E:\\Recordings");
  EXPECT_EQ(capacity, 1000);
  EXPECT_TRUE(CRecord::Start(u"news"));
  EXPECT_EQ(started, u"news");
  EXPECT_TRUE(CRecord::Start(std::nullopt));
  EXPECT_EQ(started, std::nullopt);
  EXPECT_FALSE(CRecord::Stop());
  EXPECT_TRUE(CRecord::IsRecording());
}

}  // namespace
}  // namespace SelvaneEngine
