// SPDX-License-Identifier: MIT
#include "selvane/model/device_id.hpp"

#include <gtest/gtest.h>

#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::bytes;
using selvane::testing::bytes_of;

// Pins down how a device id is ordered, how it is laid out in the engine's record, and what
// reaches the engine when an id is queried. The helper here fills the three fields, and the tests
// compare the outcome with literal values. Writing a record and constructing an id from one are
// checked as a pair, while the engine query is answered by a fake that also logs its calls.
CDeviceID device(std::uint32_t sub, ETunerTypes type, std::uint64_t dll) {
  CDeviceID id;
  id.m_SubID = sub;
  id.m_Type = type;
  id.m_DllID = dll;
  return id;
}

TEST(DeviceId, Compare2OrdersBySubIdThenTypeThenDriver) {
  const struct {
    CDeviceID a, b;
    // Sub-id and type give their difference, such as 2 - 5 = -3 for DVB_S against IPTV. The driver
    // id gives just -1, 0 or 1 and is compared unsigned, so 1 sorts below 0xFFFFFFFFFFFFFFFF.
    std::int32_t expected;
  } cases[] = {
      {device(5, ETunerTypes::DVB_S, 9), device(3, ETunerTypes::DVB_T, 1), 2},
      // The sub-id difference is taken in 32 bits and read as signed.
      {device(0, ETunerTypes::DVB_S, 0), device(0xFFFFFFFF, ETunerTypes::DVB_S, 0), 1},
      {device(1, ETunerTypes::DVB_S, 9), device(1, ETunerTypes::IPTV, 1), -3},
      {device(1, ETunerTypes::DVB_S, 1), device(1, ETunerTypes::DVB_S, 0xFFFFFFFFFFFFFFFF), -1},
      {device(1, ETunerTypes::DVB_S, 0xFFFFFFFFFFFFFFFF), device(1, ETunerTypes::DVB_S, 1), 1},
      {device(1, ETunerTypes::DVB_S, 7), device(1, ETunerTypes::DVB_S, 7), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a.Compare2(c.b), c.expected);
}

TEST(DeviceId, RecordLayoutAndSignExtendedType) {
  ChListFormat::TDeviceID rec{};
  // The bytes all differ, so a swapped or shifted one shows. 0x1FE does not fit the one-byte type:
  // 0xFE is stored, and reading it back extends the sign to -2.
  device(0x04030201, static_cast<ETunerTypes>(0x1FE), 0x0C0B0A0908070605).ToEngineFormat(&rec);
  EXPECT_EQ(bytes_of(rec), bytes({
                               0x01, 0x02, 0x03, 0x04,                          // SubID
                               0xFE,                                            // Type, low 8 bits
                               0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,  // DllID
                           }));
  const CDeviceID back(&rec);
  EXPECT_EQ(back.m_SubID, 0x04030201u);
  EXPECT_EQ(static_cast<std::int32_t>(back.m_Type), -2);
  EXPECT_EQ(back.m_DllID, 0x0C0B0A0908070605u);
}

TEST(DeviceId, IsHaveGetChannelsAsksTheEngineWithTheRecord) {
  selvane::testing::FakeEngine fake;
  fake.Device_IsHaveGetChannels = [](ChListFormat::TDeviceID* rec) { return rec->SubID == 3 ? 1 : 0; };
  EXPECT_TRUE(device(3, ETunerTypes::DVB_C, 0).IsHaveGetChannels());
  EXPECT_FALSE(device(4, ETunerTypes::DVB_C, 0).IsHaveGetChannels());
  // Also for the current device (driver id 0) the record is passed.
  const auto calls = fake.calls_to("Device_IsHaveGetChannels");
  // The first call is indexed next, so a wrong count has to end the test here.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].records.at(0), bytes({3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(DeviceId, RefHoldsTheId) {
  const CDeviceIDref ref(device(1, ETunerTypes::MPEG2, 2));
  EXPECT_EQ(ref.m_ID, device(1, ETunerTypes::MPEG2, 2));
}

}  // namespace
}  // namespace SelvaneEngine
