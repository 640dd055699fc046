// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "selvane/media/av.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::all_zero;
using selvane::testing::FakeEngine;
using selvane::testing::fill_record;
using selvane::testing::le_at;
using selvane::testing::put_le;
using selvane::testing::put_utf16;
using selvane::testing::slice;

// Checks how the media settings and the filter list cross the border between C++ objects and the
// engine's packed records. The helpers build a complete settings record byte by byte at fixed
// offsets; the tests let a FakeEngine hand it out, or catch the record that SetSettings writes,
// and compare field by field or as a whole. The offsets are written out by hand and do not come
// from the structure, so a field that moves, changes width or trades places with another makes a
// test fail.
void put_guid(std::vector<std::uint8_t>& rec, std::size_t offset, std::uint8_t first) {
  for (std::size_t i = 0; i < 16; ++i) rec[offset + i] = static_cast<std::uint8_t>(first + i);
}

// A filter identity whose GUID bytes are first, first + 1, ... first + 15.
AV::CDsFilterID id_from(std::uint8_t first) {
  std::vector<std::uint8_t> raw(16);
  put_guid(raw, 0, first);
  GUID guid;
  // The bytes are copied in memory order, so the first four read as one little-endian number: a
  // start of 0x10 gives 0x13121110.
  std::memcpy(&guid, raw.data(), 16);
  AV::CDsFilterID id;
  id.FromGuid(&guid);
  return id;
}

// A settings record as an engine would fill it.
std::vector<std::uint8_t> engine_settings() {
  // The size follows from the last field: the GUID at 3927 takes 16 bytes and ends at 3943. Fields
  // stand without padding, which is why 32-bit numbers begin at odd offsets such as 5 and 9.
  std::vector<std::uint8_t> rec(3943, 0);
  put_le<std::int32_t>(rec, 0, -20);           // Volume
  rec[4] = 3;                                  // Mute, non-zero
  put_le<std::int32_t>(rec, 5, 2);             // SoundControl FILTER
  put_le<std::uint32_t>(rec, 9, 0x81020304);   // LineID
  put_le<std::int32_t>(rec, 13, 7);            // VideoOnMonitor, a number without a constant
  rec[17] = 200;                               // Brightness
  rec[18] = 90;                                // Contrast
  rec[19] = 230;                               // Saturation
  put_le<std::int64_t>(rec, 20, 1LL << 40);    // TsBufferSize
  put_le<std::int64_t>(rec, 28, -1);           // MinCacheSize
  put_le<std::int32_t>(rec, 36, 4096);         // CacheSize
  put_utf16(rec, 40, u"C:\\buffer.ts");       // TsFileName
  rec[2040] = 0;                               // bInMemory
  rec[2041] = 0;                               // the flag without a field
  put_utf16(rec, 2042, u"video");             // VideoGraph
  // The escape takes exactly four hex digits, so this is the character U+00E0 followed by the
  // plain letters c and 3.
  put_utf16(rec, 2442, u"video \u00E0c3");    // VideoAC3Graph
  put_utf16(rec, 2842, u"avc");               // VideoAvcGraph
  put_utf16(rec, 3242, u"radio");             // RadioGraph
  put_le<std::int32_t>(rec, 3642, 255);        // VrType VRT_VMRx
  put_le<std::int32_t>(rec, 3646, 3);          // LetterBoxMode LBM_16_10
  put_le<std::int32_t>(rec, 3650, 8);          // MaxRecordSpeed
  put_le<std::int32_t>(rec, 3654, 10);         // TopBottomBorder
  put_le<std::int32_t>(rec, 3658, -12);        // LeftRightBorder
  rec[3662] = 1;                               // bCustomGraphMode
  // The five GUIDs start 0x10 apart and are 16 bytes long, so no byte value occurs in two of them
  // and a swapped pair cannot pass.
  put_guid(rec, 3663, 0x10);                   // AudioRenderID
  put_utf16(rec, 3679, u"Renderer");          // AudioRenderName
  put_guid(rec, 3879, 0x20);                   // VideoMpeg2Guid
  put_guid(rec, 3895, 0x30);                   // VideoH264Guid
  put_guid(rec, 3911, 0x40);                   // AudioMpaGuid
  put_guid(rec, 3927, 0x50);                   // AudioAc3Guid
  return rec;
}

// Nearly every field holds a different value, so a getter that reads from a neighbour's offset is
// noticed. Numbers without a constant must come through as they are, and any non-zero flag byte
// must read as true.
TEST(AVSettings, GetSettingsReadsEveryField) {
  FakeEngine fake;
  const auto engine_rec = engine_settings();
  fake.AV_GetSettings = [&](TAVSettings* rec) { fill_record(rec, engine_rec); };

  const AV::CSettings s = AV::GetSettings();

  EXPECT_EQ(s.m_Volume, -20);
  EXPECT_TRUE(s.m_Mute);
  EXPECT_EQ(s.m_SoundControl, AV::ESoundCOntrol::FILTER);
  EXPECT_EQ(s.m_LineID, 0x81020304u);
  EXPECT_EQ(s.m_VideoOnMonitor, static_cast<AV::EDD_ENABLE_MODE>(7));
  EXPECT_EQ(s.m_dwBrightness, 200);  // an unsigned byte, never negative
  EXPECT_EQ(s.m_dwContrast, 90);
  EXPECT_EQ(s.m_dwSaturation, 230);
  EXPECT_EQ(s.m_TsBufferSize, 1LL << 40);
  EXPECT_EQ(s.m_MinCacheSize, -1);
  EXPECT_EQ(s.m_CacheSize, 4096);
  EXPECT_EQ(s.m_TsFileName, u"C:\\buffer.ts");
  EXPECT_FALSE(s.m_bInMemory);
  EXPECT_EQ(s.m_VideoGraph, u"video");
  EXPECT_EQ(s.m_VideoAC3Graph, u"video \u00E0c3");
  EXPECT_EQ(s.m_VideoAvcGraph, u"avc");
  EXPECT_EQ(s.m_RadioGraph, u"radio");
  EXPECT_EQ(s.m_VrType, AV::ERenderType::VRT_VMRx);
  EXPECT_EQ(s.m_LetterBoxMode, AV::ELetterBox::LBM_16_10);
  EXPECT_EQ(s.m_MaxRecordSpeed, 8);
  EXPECT_EQ(s.m_TopBottomBorder, 10);
  EXPECT_EQ(s.m_LeftRightBorder, -12);
  EXPECT_TRUE(s.m_bCustomGraphMode);
  ASSERT_NE(s.m_AudioRender, nullptr);
  EXPECT_EQ(s.m_AudioRender->m_Name, u"Renderer");
  EXPECT_TRUE(s.m_AudioRender->m_ID.Compare(id_from(0x10)));
  // The decoders stand in the record as MPEG-2, H.264, MPEG audio, AC-3.
  EXPECT_EQ(s.m_VideoMpeg2Guid.GetHmID(), 0x23222120u);
  // GetHmID shows just the first four bytes, 30 31 32 33 here, as a little-endian number. That is
  // enough to tell the decoders apart; the Compare below covers a whole GUID.
  EXPECT_EQ(s.m_VideoH264Guid.GetHmID(), 0x33323130u);
  EXPECT_EQ(s.m_AudioMpaGuid.GetHmID(), 0x43424140u);
  EXPECT_EQ(s.m_AudioAc3Guid.GetHmID(), 0x53525150u);
  EXPECT_TRUE(s.m_AudioAc3Guid.Compare(id_from(0x50)));
}

// Sends a record through both conversions, engine to object and object to engine. Whatever either
// direction drops or alters shows as a difference in the full 3943 bytes.
TEST(AVSettings, SettingsReadBackAsTheyCameWithTheFlagAt2041) {
  FakeEngine fake;
  const auto engine_rec = engine_settings();
  fake.AV_GetDefaultSettings = [&](TAVSettings* rec) { fill_record(rec, engine_rec); };

  AV::SetSettings(AV::GetDefaultSettings());

  // Starting from the input and patching two bytes states that everything else, unused text space
  // included, must return unchanged.
  auto expected = engine_rec;
  expected[4] = 1;     // Mute: the engine's 3 goes back as true, written 1
  expected[2041] = 1;  // the flag without a field
  EXPECT_EQ(fake.calls_to("AV_SetSettings").at(0).records.at(0), expected);
}

// The three flags of the record, with the byte of each.
struct SettingsFlag {
  const char* name;
  // A pointer to member lets one loop set and read whichever flag the table names.
  bool AV::CSettings::*member;
  std::size_t offset;
};
constexpr SettingsFlag settings_flags[] = {
    {"Mute", &AV::CSettings::m_Mute, 4},
    {"bInMemory", &AV::CSettings::m_bInMemory, 2040},
    {"bCustomGraphMode", &AV::CSettings::m_bCustomGraphMode, 3662},
};

// Each flag set alone, so that two flags that trade places show both ways.
TEST(AVSettings, EachFlagHasAByteOfItsOwn) {
  for (const SettingsFlag& set : settings_flags) {
    // A new fake for each pass keeps the call list empty, so at(0) below is the call of this pass.
    FakeEngine fake;
    AV::CSettings settings;
    // The dot binds tighter than the .* operator, so this reads as settings.*(set.member).
    settings.*set.member = true;
    AV::SetSettings(settings);
    const auto written = fake.calls_to("AV_SetSettings").at(0).records.at(0);
    for (const SettingsFlag& flag : settings_flags)
      EXPECT_EQ(written[flag.offset], &flag == &set ? 1 : 0) << set.name << " set, " << flag.name << " written";

    std::vector<std::uint8_t> engine_rec(3943, 0);
    // The same check in the other direction: only the byte of this flag is set in an otherwise
    // zero record. Both loops tell the flags apart by address, since set and flag refer to
    // elements of the same table.
    engine_rec[set.offset] = 1;
    fake.AV_GetSettings = [&](TAVSettings* rec) { fill_record(rec, engine_rec); };
    const AV::CSettings read = AV::GetSettings();
    for (const SettingsFlag& flag : settings_flags)
      EXPECT_EQ(read.*flag.member, &flag == &set) << set.name << " set, " << flag.name << " read";
  }
}

TEST(AVSettings, ToEngineCutsNumbersAndTextsToTheirFields) {
  FakeEngine fake;
  AV::CSettings s;  // no texts and no audio renderer
  s.m_dwBrightness = 300;
  s.m_dwContrast = -1;
  s.m_dwSaturation = 128;
  s.m_VrType = static_cast<AV::ERenderType>(6);
  // The field runs from 40 to 2040 and so has room for 1000 units. Of the 1500 characters 999 are
  // kept, the last at offset 2036, and the terminator takes 2038.
  s.m_TsFileName = std::u16string(1500, u'x');
  s.m_VideoGraph = u"abc";
  s.m_bInMemory = true;

  AV::SetSettings(s);

  const auto rec = fake.calls_to("AV_SetSettings").at(0).records.at(0);
  EXPECT_EQ(rec[17], 44);                                // Brightness: 300 mod 256
  EXPECT_EQ(rec[18], 255);                               // Contrast: -1
  EXPECT_EQ(rec[19], 128);                               // Saturation
  EXPECT_EQ(le_at<std::int32_t>(rec, 3642), 6);          // VrType, no constant
  EXPECT_EQ(le_at<std::uint16_t>(rec, 40 + 2 * 998), u'x');  // TsFileName: 999 characters
  EXPECT_EQ(le_at<std::uint16_t>(rec, 40 + 2 * 999), 0);     // and its terminator
  // This byte follows directly on the file name, so a text that ran past its field could show here
  // as 0x78, the letter x.
  EXPECT_EQ(rec[2040], 1);                               // bInMemory
  EXPECT_EQ(rec[2041], 1);                               // the flag without a field
  EXPECT_EQ(slice(rec, 2042, 8), selvane::testing::bytes({'a', 0, 'b', 0, 'c', 0, 0, 0}));  // VideoGraph
  EXPECT_TRUE(all_zero(rec, 2050, 2442 - 2050));         // after its terminator
  // Three fields of 400 bytes each, from 2442 up to 3642, where VrType begins.
  EXPECT_TRUE(all_zero(rec, 2442, 1200));                // three graphs with no text
  // A missing renderer is written as zeros over both of its fields, 16 bytes of ID and 200 bytes
  // of name.
  EXPECT_TRUE(all_zero(rec, 3663, 216));                 // AudioRenderID and AudioRenderName
  EXPECT_TRUE(all_zero(rec, 3879, 64));                  // the four decoder GUIDs
}

// No handler is assigned, so the record comes back as it was handed over. Reading still creates a
// renderer object, with an empty name and a default ID, whereas a newly made CSettings has none.
TEST(AVSettings, AnEngineThatWritesNothingGivesEmptyTextsAndARenderer) {
  FakeEngine fake;
  const AV::CSettings s = AV::GetSettings();
  EXPECT_EQ(s.m_TsFileName, u"");
  EXPECT_EQ(s.m_RadioGraph, u"");
  ASSERT_NE(s.m_AudioRender, nullptr);
  EXPECT_EQ(s.m_AudioRender->m_Name, u"");
  EXPECT_TRUE(s.m_AudioRender->m_ID.Compare(AV::CDsFilterID()));
  EXPECT_EQ(s.m_VrType, AV::ERenderType::VRT_VR);
}

TEST(AVSettings, FilterIdentityComparesAllSixteenBytes) {
  const AV::CDsFilterID a = id_from(0x01);  // bytes 01 02 03 04 ...
  EXPECT_EQ(a.GetHmID(), 0x04030201u);
  EXPECT_TRUE(a.Compare(id_from(0x01)));
  EXPECT_FALSE(a.Compare(id_from(0x02)));

  // The ends and the two bytes around the middle are tried, so a comparison that stops after the
  // first four or eight bytes fails.
  for (std::size_t changed : {0u, 7u, 8u, 15u}) {
    GUID guid;
    a.ToGuid(&guid);
    // Flipping the top bit always changes the byte, whatever its value, and leaves the other
    // fifteen alone.
    reinterpret_cast<unsigned char*>(&guid)[changed] ^= 0x80;
    AV::CDsFilterID b;
    b.FromGuid(&guid);
    EXPECT_FALSE(a.Compare(b)) << "byte " << changed;
  }
}

// The count an engine returns is not taken as it is: a negative one gives an empty list, and one
// above the room offered is cut to that room, as 500 becomes 100.
TEST(AVSettings, EnumDsFiltersReadsNoMoreThanItsRoom) {
  const struct {
    std::int32_t count;
    std::size_t expected;
  } cases[] = {{0, 0}, {-3, 0}, {2, 2}, {500, 100}};
  for (const auto& c : cases) {
    FakeEngine fake;
    std::int32_t capacity = 0;
    std::int32_t role = -1;
    fake.AV_EnumDsFilters = [&](TDsFilterItem* items, std::int32_t room, std::int32_t type) {
      capacity = room;
      role = type;
      std::vector<std::uint8_t> item(116, 0);
      // The name takes up all 100 bytes and leaves no terminator. A reader that looked for one
      // would run on into the ID, so the length must be bounded by the field.
      put_utf16(item, 0, std::u16string(50, u'n'));  // Name fills its 50 units
      put_guid(item, 100, 0x60);                     // ID
      // The whole room is filled whatever count is returned, so the size of the list can come only
      // from the count.
      for (std::int32_t i = 0; i < room; ++i) fill_record(&items[i], item);
      return c.count;
    };

    const auto filters = AV::EnumDsFilters(EDsFilterType::AudioLines);

    EXPECT_EQ(capacity, 100);
    EXPECT_EQ(role, 5);
    ASSERT_EQ(filters.size(), c.expected) << c.count;
    for (const auto& filter : filters) {
      EXPECT_EQ(filter->m_Name, std::u16string(50, u'n'));
      EXPECT_EQ(filter->m_ID.GetHmID(), 0x63626160u);
    }
  }
}

}  // namespace
}  // namespace SelvaneEngine
