// SPDX-License-Identifier: MIT
#include "selvane/model/tuning.hpp"

#include <gtest/gtest.h>

#include "tests/support/bytes.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::all_zero;
using selvane::testing::bytes;
using selvane::testing::bytes_of;
using selvane::testing::slice;

// Checks, byte by byte, the packed records that transponder and DiSEqC settings are written into
// for the engine. Objects are filled through their public fields, converted with ToEngineFormat,
// and the raw record is compared with literal offsets and little-endian values, so a field that
// moves, changes width or is skipped makes a test fail. The helper here starts from a
// default-constructed record, which already holds the record's own defaults, so the field test
// uses mostly values that differ from them.
std::vector<std::uint8_t> transponder_bytes(const CTransponderInfo& tr) {
  TTransponderInfo4 rec;
  tr.ToEngineFormat(&rec);
  return bytes_of(rec);
}

TEST(TransponderRecord, DefaultsOfTheRecordAndOfTheObject) {
  const auto made = bytes_of(TTransponderInfo4());
  const auto rec = transponder_bytes(CTransponderInfo());
  // The same expectations run over a freshly made record and over one written from a default
  // object, so the two sets of defaults cannot drift apart unnoticed.
  for (const auto* r : {&made, &rec}) {
    EXPECT_TRUE(all_zero(*r, 0, 109));                          // name, Frequency, SymbolRate, IsVertPol
    EXPECT_EQ(slice(*r, 109, 12), bytes({0xFF, 0xFF, 0xFF, 0xFF,     // Level -1
                                         0xFF, 0xFF, 0xFF, 0xFF,     // Quality -1
                                         0xFF, 0xFF, 0xFF, 0xFF}));  // TID -1
    EXPECT_EQ(slice(*r, 121, 4), bytes({2, 0, 0, 0}));                // Qam 2
    // The remaining 23 bytes are DeviceID (13), bDVB_S2 and FEC (1 each), MulticastGroup (4) and
    // Port (4), which end the record at 148.
    EXPECT_TRUE(all_zero(*r, 125, 148 - 125));
  }
}

TEST(TransponderRecord, WritesEveryField) {
  CTransponderInfo tr;
  tr.m_ChName = u"Astra";
  tr.m_Frequency = 12188000;
  tr.m_SymbolRate = 27500;
  tr.m_IsVertPol = true;
  tr.m_Level = 15;
  tr.m_Quality = 16;
  tr.m_TID = 1079;
  // Two different non-zero bytes show both the byte order and that more than the low byte is
  // written.
  tr.m_Qam = 0x0102;
  tr.m_DeviceID.m_SubID = 1;
  tr.m_DeviceID.m_Type = ETunerTypes::IPTV;
  tr.m_DeviceID.m_DllID = 2;
  tr.m_bDVB_S2 = false;
  tr.m_FEC = EFecValues::FEC_8_9;
  // The address goes through the parser, so a failed parse has to stop the test before the record
  // is compared.
  ASSERT_TRUE(tr.m_MulticastGroup.IpFromString(u"239.1.2.3"));
  tr.m_Port = 1234;
  const auto rec = transponder_bytes(tr);
  EXPECT_EQ(slice(rec, 0, 12), bytes({'A', 0, 's', 0, 't', 0, 'r', 0, 'a', 0, 0, 0}));  // ChName
  // 12188000 is 0x00B9F960, stored lowest byte first.
  EXPECT_EQ(slice(rec, 100, 4), bytes({0x60, 0xF9, 0xB9, 0x00}));  // Frequency
  EXPECT_EQ(slice(rec, 104, 4), bytes({0x6C, 0x6B, 0, 0}));        // SymbolRate
  EXPECT_EQ(rec[108], 1);                                          // IsVertPol
  EXPECT_EQ(slice(rec, 109, 12), bytes({15, 0, 0, 0, 16, 0, 0, 0, 0x37, 0x04, 0, 0}));  // Level, Quality, TID
  EXPECT_EQ(slice(rec, 121, 4), bytes({0x02, 0x01, 0, 0}));        // Qam
  EXPECT_EQ(slice(rec, 125, 13), bytes({1, 0, 0, 0, 5, 2, 0, 0, 0, 0, 0, 0, 0}));  // DeviceID
  EXPECT_EQ(slice(rec, 138, 2), bytes({0, 9}));                   // bDVB_S2, FEC
  // The group's bytes stand in dotted order, unlike a number written with its highest part last.
  EXPECT_EQ(slice(rec, 140, 4), bytes({239, 1, 2, 3}));           // MulticastGroup
  EXPECT_EQ(slice(rec, 144, 4), bytes({0xD2, 0x04, 0, 0}));       // Port
}

TEST(TransponderRecord, NameLengths) {
  const struct {
    selvane::Text name;
    // The name field has 100 bytes, or 50 UTF-16 units, and the last is kept for the terminator.
    // Names of 50 and 300 units are therefore both cut to 49.
    std::size_t kept;
  } cases[] = {
      {std::u16string(49, u'n'), 49}, {std::u16string(50, u'n'), 49}, {std::u16string(300, u'n'), 49},
      {u"", 0}, {std::nullopt, 0},
  };
  for (const auto& c : cases) {
    CTransponderInfo tr;
    tr.m_ChName = c.name;
    const auto rec = transponder_bytes(tr);
    // A unit takes two bytes with the low one first, so the letter is found at the even offsets.
    for (std::size_t unit = 0; unit < c.kept; ++unit) EXPECT_EQ(rec[2 * unit], 'n');
    EXPECT_EQ(slice(rec, 2 * c.kept, 2), bytes({0, 0})) << c.kept;  // the terminator
    // Frequency follows the name directly and is 0 by default, so a name that ran past its field
    // would show here.
    EXPECT_EQ(slice(rec, 100, 4), bytes({0, 0, 0, 0}));             // nothing spilled
  }
}

TEST(DiseqRecord, WritesAll43Bytes) {
  CDiseqTreeItem item;
  item.m_LnbType = ELnbTypes::LT_LINE_C;
  item.m_LOF1 = 9750;
  item.m_LOF2 = 10600;
  item.m_Switch = 11700;
  item.m_Power = false;
  // 261 is 0x105, so the one-byte port in the record keeps 5.
  item.m_DiseqPort = 261;
  item.m_DiseqType = EDiseqTypes::DT_11;
  item.m_Position = 192;
  item.m_bForce22Khz = true;
  item.m_b22KhzValue = false;
  item.m_DeviceID.m_SubID = 6;
  item.m_DeviceID.m_Type = ETunerTypes::DVB_C;
  item.m_DeviceID.m_DllID = 0x0102;
  item.m_bPositioner = true;
  item.m_PositionerPos = -7;
  TDiseqTreeItem rec;
  // Filling the record with 0xEE first makes a byte that ToEngineFormat leaves alone stand out.
  // Without it, a skipped field whose expected value is 0 could pass by chance.
  std::memset(static_cast<void*>(&rec), 0xEE, sizeof rec);
  item.ToEngineFormat(&rec);
  EXPECT_EQ(bytes_of(rec), bytes({
                               0xC0, 0, 0, 0,                 // Position 192
                               1,                             // bForce22Khz
                               0,                             // b22KhzValue
                               6, 0, 0, 0, 3, 2, 1, 0, 0, 0, 0, 0, 0,  // DeviceID
                               1,                             // bPositioner
                               0xF9, 0xFF, 0xFF, 0xFF,        // PositionerPos -7
                               2, 0, 0, 0,                    // LnbType LT_LINE_C
                               0x16, 0x26, 0, 0,              // LOF1 9750
                               0x68, 0x29, 0, 0,              // LOF2 10600
                               0xB4, 0x2D, 0, 0,              // Switch 11700
                               0,                             // Power
                               5,                             // DiseqPort: 261, low 8 bits
                               4,                             // DiseqType DT_11
                           }));
  EXPECT_FALSE(CDiseqTreeItem().IsPositionerPressent());
  EXPECT_TRUE(item.IsPositionerPressent());
}

// The four flags of the record, with the byte of each.
struct DiseqFlag {
  const char* name;
  // A pointer to member lets one loop set each flag in turn through item.*member.
  bool CDiseqTreeItem::*member;
  // Offsets count from the start of the packed record: Position takes 0 to 3, the two 22 kHz flags
  // 4 and 5, DeviceID 6 to 18, and bPositioner 19. Power comes after PositionerPos, LnbType, LOF1,
  // LOF2 and Switch, at 20 + 5 * 4 = 40.
  std::size_t offset;
};
constexpr DiseqFlag diseq_flags[] = {
    {"bForce22Khz", &CDiseqTreeItem::m_bForce22Khz, 4},
    {"b22KhzValue", &CDiseqTreeItem::m_b22KhzValue, 5},
    {"bPositioner", &CDiseqTreeItem::m_bPositioner, 19},
    {"Lnb.Power", &CDiseqTreeItem::m_Power, 40},
};

// Each flag set alone, so that two flags that trade places show.
TEST(DiseqRecord, EachFlagHasAByteOfItsOwn) {
  // The test of all 43 bytes has bForce22Khz and bPositioner both at 1 and the other two flags at
  // 0, so a swap within either pair would pass there.
  for (const DiseqFlag& set : diseq_flags) {
    // A new item in each round keeps the flag set in the round before from carrying over.
    CDiseqTreeItem item;
    item.*set.member = true;
    TDiseqTreeItem rec{};
    item.ToEngineFormat(&rec);
    const auto out = bytes_of(rec);
    // Both loops take references into the same array, so comparing addresses tells whether this is
    // the flag that was set. That one must read 1 and the other three 0.
    for (const DiseqFlag& flag : diseq_flags)
      EXPECT_EQ(out[flag.offset], &flag == &set ? 1 : 0) << set.name << " set, " << flag.name << " written";
  }
}

}  // namespace
}  // namespace SelvaneEngine
