// SPDX-License-Identifier: MIT
#include "selvane/model/channel_id.hpp"

#include <gtest/gtest.h>

#include "tests/support/bytes.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::bytes;
using selvane::testing::bytes_of;

// The base id of the tests below, which change single fields of it. The values 1 to 6 follow the
// order of the text form, so a swapped pair shows there. The PCR is left out because the text does
// not carry it.
CChannelID example() {
  CChannelID id;
  id.m_TID = 1;
  id.m_SID = 2;
  id.m_SatPosition = 3;
  id.m_LNB = 4;
  id.m_NID = 5;
  id.m_Frequency = 6;
  id.m_DevID.m_Type = ETunerTypes::DVB_S;
  id.m_DevID.m_SubID = 0;
  id.m_DevID.m_DllID = 7;
  return id;
}

// After "dev" come the type (DVB_S is 2), the sub id, the low and the high half of the 64-bit DLL
// id (7 and 0), and the multicast group.
TEST(ChannelIdText, ExampleForm) { EXPECT_EQ(example().GetAsString(), u"{1,2,3,4,5,6 dev 2,0,7,0,0}"); }

TEST(ChannelIdText, RoundTripKeepsEveryFieldButThePcr) {
  CChannelID id;
  id.m_TID = 65535;
  id.m_SID = 0;
  id.m_SatPosition = 1300;
  id.m_LNB = 2;
  id.m_NID = 318;
  id.m_PCR = 77;
  // Written as a subtraction because 2147483648 alone does not fit an int, so the lowest value
  // cannot be written as one negated int literal.
  id.m_Frequency = -2147483647 - 1;
  // The type is printed unsigned, so -1 becomes 4294967295 and still reads back as -1.
  id.m_DevID.m_Type = static_cast<ETunerTypes>(-1);
  id.m_DevID.m_SubID = 0xFFFFFFFF;
  // Split into 32-bit halves, low half first: 0x9ABCDEF0 is 2596069104 and 0x12345678 is
  // 305419896.
  id.m_DevID.m_DllID = 0x123456789ABCDEF0;
  id.m_MulticastGroup.m_Value = 0xFFFFFFFF;
  EXPECT_EQ(id.GetAsString(),
            u"{65535,0,1300,2,318,-2147483648 dev 4294967295,4294967295,2596069104,305419896,4294967295}");

  CChannelID back;
  // A value found in neither the text nor the source id, so that a parser that touched the PCR
  // would be caught.
  back.m_PCR = 9;
  ASSERT_TRUE(back.PutFromString(id.GetAsString()));
  EXPECT_EQ(back.m_PCR, 9);
  back.m_PCR = id.m_PCR;
  EXPECT_EQ(back, id);
}

// The part before "dev" needs exactly six elements. The device part needs at least four, takes a
// fifth as the multicast group and ignores more. Each number must fit its field: 70000 is too
// large for the TID but fine as a frequency, and device elements run from 0 to 4294967295.
TEST(ChannelIdText, Parsing) {
  const struct {
    const char16_t* line;
    bool parses;
    // The group expected after a successful parse. A fifth element that is missing or no number
    // gives 0 and does not make the parse fail. Rows that fail leave this unused.
    std::uint32_t multicast;
  } cases[] = {
      {u"{1,2,3,4,5,6 dev 1,2,3,4}", true, 0},
      {u"{1,2,3,4,5,6 dev 1,2,3,4,x}", true, 0},
      {u"{1,2,3,4,5,6 dev 1,2,3,4,9,extra}", true, 9},
      {u"before {1,2,3,4,5,6 dev 1,2,3,4,5} after", true, 5},
      {u"{ +1 , 2,3,4,5,-0 dev 1,2,3,4,5}", true, 5},
      {u"{1,2,3,4,5,70000 dev 1,2,3,4}", true, 0},  // the frequency is 32-bit
      {u"{1,2,3,4,5 dev 1,2,3,4}", false, 0},       // five elements
      {u"{1,2,3,4,5,6,7 dev 1,2,3,4}", false, 0},
      {u"{1,2,3,4,5,6 dev 1,2,3}", false, 0},  // three device elements
      {u"{70000,2,3,4,5,6 dev 1,2,3,4}", false, 0},
      {u"{-1,2,3,4,5,6 dev 1,2,3,4}", false, 0},
      {u"{1,2,3,4,5,6 dev -1,2,3,4}", false, 0},
      {u"{1,2,3,4,5,6 dev 4294967296,2,3,4}", false, 0},
      {u"{1,2,3,4,5,2147483648 dev 1,2,3,4}", false, 0},
      {u"{1,2,3,4,5,6 dev 1,2,3,4", false, 0},   // no closing brace
      {u"}{1,2,3,4,5,6 dev 1,2,3,4}", false, 0},  // the first "}" comes first
      {u"1,2,3,4,5,6 dev 1,2,3,4}", false, 0},
      {u"{1,2,3,4,5,6dev 1,2,3,4}", false, 0},
      {u"", false, 0},
  };
  for (const auto& c : cases) {
    CChannelID id;
    // Differs from every expected group, so the rows that expect 0 prove that the parser writes it
    // and does not just leave the field alone.
    id.m_MulticastGroup.m_Value = 0xAA;
    EXPECT_EQ(id.PutFromString(std::u16string(c.line)), c.parses) << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line));
    if (c.parses) {
      EXPECT_EQ(id.m_MulticastGroup.m_Value, c.multicast);
      // The third and fourth device elements are the low and high halves: 4 * 2^32 + 3 =
      // 17179869187.
      EXPECT_EQ(id.m_DevID.m_DllID, (std::uint64_t{4} << 32) | 3);
    }
  }
  CChannelID none;
  EXPECT_FALSE(none.PutFromString(std::nullopt));
}

TEST(ChannelIdText, FailedElementsLeaveWhatTheyReached) {
  CChannelID id = example();
  id.m_MulticastGroup.m_Value = 0xAA;
  // The third element fails: the first two are new, the third is 0, the
  // rest and the device part keep their values.
  EXPECT_FALSE(id.PutFromString(u"{10,20,x,40,50,60 dev 1,2,3,4}"));
  EXPECT_EQ(id.m_TID, 10);
  EXPECT_EQ(id.m_SID, 20);
  EXPECT_EQ(id.m_SatPosition, 0);
  // Still the 4 of example(), though the text offers 40: parsing stops at the first bad element.
  EXPECT_EQ(id.m_LNB, 4);
  EXPECT_EQ(id.m_DevID.m_DllID, 7u);

  // A device element fails: all six are new, the device part is kept.
  id = example();
  EXPECT_FALSE(id.PutFromString(u"{10,20,30,40,50,60 dev 1,x,3,4,5}"));
  EXPECT_EQ(id.m_Frequency, 60);
  // The first device element, 1, could be read, yet the type stays DVB_S. Device values are stored
  // only once all the required ones have parsed.
  EXPECT_EQ(id.m_DevID.m_Type, ETunerTypes::DVB_S);
  EXPECT_EQ(id.m_MulticastGroup.m_Value, 0u);

  // Wrong element counts change nothing.
  id = example();
  EXPECT_FALSE(id.PutFromString(u"{10,20,30,40,50 dev 1,2,3,4}"));
  // The elements are counted before the first is stored, so even the TID keeps its old value.
  EXPECT_EQ(id, example());
}

// Fields are compared in a fixed order, and the first that differs decides: TID, SID, NID,
// satellite position, device, frequency, LNB and, for IPTV devices alone, the multicast group.
TEST(ChannelIdOrder, CompareID) {
  // Gives a copy of example() with one change applied, so the two sides of a case differ only in
  // what the case names.
  const auto with = [](auto change) {
    CChannelID id = example();
    change(id);
    return id;
  };
  const auto iptv = [](CChannelID& id) { id.m_DevID.m_Type = ETunerTypes::IPTV; };
  const struct {
    const char* name;
    CChannelID a, b;
    // The difference a - b and not just its sign, as in 65535 - 1 = 65534. Frequencies count as
    // equal up to 1000 apart or when one is 0. The extremes differ by 4294967294, which is held at
    // 2147483647, while multicast groups wrap: 0 - 0xFFFFFFFF gives 1.
    std::int32_t expected;
  } cases[] = {
      {"same", example(), example(), 0},
      {"tid", with([](CChannelID& id) { id.m_TID = 65535; }), example(), 65534},
      {"sid before nid", with([](CChannelID& id) { id.m_SID = 1, id.m_NID = 999; }), example(), -1},
      {"nid before position", with([](CChannelID& id) { id.m_NID = 7, id.m_SatPosition = 0; }), example(), 2},
      {"device", with([](CChannelID& id) { id.m_DevID.m_DllID = 8; }), example(), 1},
      {"frequency 1000 apart", with([](CChannelID& id) { id.m_Frequency = 1006; }), example(), 0},
      {"frequency 1001 below", example(), with([](CChannelID& id) { id.m_Frequency = 1007; }), -1001},
      {"zero frequency", with([](CChannelID& id) { id.m_Frequency = 0; }),
       with([](CChannelID& id) { id.m_Frequency = 12000000; }), 0},
      {"lnb after frequency", with([](CChannelID& id) { id.m_LNB = 1; }), example(), -3},
      {"multicast on dvb-s", with([](CChannelID& id) { id.m_MulticastGroup.m_Value = 5; }), example(), 0},
      {"multicast on iptv",
       with([&](CChannelID& id) { iptv(id), id.m_MulticastGroup.m_Value = 5; }),
       with([&](CChannelID& id) { iptv(id), id.m_MulticastGroup.m_Value = 2; }), 3},
      {"multicast wraps", with([&](CChannelID& id) { iptv(id), id.m_MulticastGroup.m_Value = 0; }),
       with([&](CChannelID& id) { iptv(id), id.m_MulticastGroup.m_Value = 0xFFFFFFFF; }), 1},
      {"pcr ignored", with([](CChannelID& id) { id.m_PCR = 1; }), example(), 0},
      // Frequencies far apart keep the sign of their difference.
      {"frequency extremes", with([](CChannelID& id) { id.m_Frequency = 2147483647; }),
       with([](CChannelID& id) { id.m_Frequency = -2147483647; }), 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a.CompareID(c.b), c.expected) << c.name;
}

TEST(ChannelIdRecord, LayoutOfThePackedId) {
  CChannelID id = example();
  // Values made of different bytes show the byte order, which is low byte first.
  id.m_PCR = 0x0102;
  id.m_Frequency = 0x0A0B0C0D;
  id.m_DevID.m_SubID = 0x08;
  id.m_MulticastGroup.m_Value = 0x030201EF;
  ChListFormat::TChannelIdEx2 rec{};
  id.ToEngineFormat(&rec);
  // The record has no padding: the 8-byte DLL id starts at the odd offset 21, and the whole takes
  // 33 bytes. Here the sub id comes before the type, the reverse of the text form.
  EXPECT_EQ(bytes_of(rec), bytes({
                               1, 0,                    // TID
                               2, 0,                    // SID
                               3, 0,                    // SatPosition
                               4, 0,                    // LNB
                               5, 0,                    // NID
                               0x02, 0x01,              // PCR
                               0x0D, 0x0C, 0x0B, 0x0A,  // Frequency
                               8, 0, 0, 0,              // DevID.SubID
                               2,                       // DevID.Type
                               7, 0, 0, 0, 0, 0, 0, 0,  // DevID.DllID
                               0xEF, 1, 2, 3,           // MulticastGroup
                           }));
  EXPECT_EQ(CChannelID(&rec), id);
}

}  // namespace
}  // namespace SelvaneEngine
