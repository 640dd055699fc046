// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "selvane/engine/engine.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/tuning.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"
#include "tests/support/guard_page.hpp"
#include "tests/support/trace_running.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::bytes;
using selvane::testing::FakeEngine;
using selvane::testing::slice;

// Checks the tuning calls of the engine wrapper down to the bytes they exchange. A FakeEngine
// stands in for the engine: a test assigns a lambda to one of its entries, calls the matching
// static Engine method, and then looks at the answer or at the raw bytes the fake kept for the
// pointer arguments, in argument order. Going out, model objects become packed little-endian
// records; coming back, an engine record becomes a channel object that the caller owns.
TEST(EngineTuning, SetChannelPassesNullForWhatIsNotGiven) {
  FakeEngine fake;
  fake.Engine_SetChannel = [](ChListFormat::TChannelInfoStruct*, TDiseqTreeItem*) { return 1; };
  auto channel = std::make_shared<CChannel>();
  channel->m_ID.m_SID = 28106;
  auto diseq = std::make_shared<CDiseqTreeItem>();
  diseq->m_Position = 192;

  EXPECT_TRUE(Engine::SetChannel(nullptr, nullptr));
  EXPECT_TRUE(Engine::SetChannel(channel, nullptr));
  EXPECT_TRUE(Engine::SetChannel(nullptr, diseq));
  EXPECT_TRUE(Engine::SetChannel(channel, diseq));
  const auto calls = fake.calls_to("Engine_SetChannel");
  ASSERT_EQ(calls.size(), 4u);
  // One row for each call above, in the same order. A null pointer is kept as an empty record, so
  // a 0 shows which argument the engine did not get.
  const std::size_t sizes[4][2] = {{0, 0}, {884, 0}, {0, 43}, {884, 43}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].records.at(0).size(), sizes[i][0]) << i;
    EXPECT_EQ(calls[i].records.at(1).size(), sizes[i][1]) << i;
  }
  // 28106 is 0x6DCA, so the low byte 0xCA comes first.
  EXPECT_EQ(slice(calls[3].records[0], 4, 2), bytes({0xCA, 0x6D}));  // SID 28106
  EXPECT_EQ(slice(calls[3].records[1], 0, 4), bytes({0xC0, 0, 0, 0}));  // Position 192

  // With the entry empty there is nothing to call, and the result must be false although both
  // arguments are valid.
  fake.Engine_SetChannel = nullptr;
  EXPECT_FALSE(Engine::SetChannel(channel, diseq));
}

TEST(EngineTuning, SetTransponderHandsOverBothRecords) {
  FakeEngine fake;
  fake.Engine_SetTransponder = [](TTransponderInfo4* tr, TDiseqTreeItem* d) {
    return tr != nullptr && d != nullptr ? 1 : 0;
  };
  EXPECT_TRUE(Engine::SetTransponder(CTransponderInfo(), CDiseqTreeItem()));
  const auto call = fake.calls_to("Engine_SetTransponder").at(0);
  ASSERT_EQ(call.records.at(0).size(), 148u);
  // Default objects do not give an all-zero transponder record: bytes 109 to 120 are 0xFF, and 121
  // to 124 hold a little-endian 2.
  EXPECT_EQ(slice(call.records[0], 109, 16),
            bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}));
  EXPECT_EQ(call.records.at(1), std::vector<std::uint8_t>(43, 0));
}

// The engine's record ends before an inaccessible page; a trace that runs
// records the answer's record, and no more of the engine's memory.
class EngineTuningInGuardedMemory : public ::testing::TestWithParam<selvane::testing::tracing> {};

INSTANTIATE_TEST_SUITE_P(Tracing, EngineTuningInGuardedMemory,
                         ::testing::Values(selvane::testing::tracing::off, selvane::testing::tracing::on),
                         selvane::testing::tracing_name);

TEST_P(EngineTuningInGuardedMemory, GetCurrentChannelCopiesTheEnginesRecord) {
  FakeEngine fake;
  const selvane::testing::TraceRunning trace(GetParam());
  // No function is assigned yet, and the wrapper answers with null.
  EXPECT_EQ(Engine::GetCurrentChannel(), nullptr);

  CChannel playing;
  playing.m_Caption = u"ZDF";
  playing.m_ID.m_SID = 28006;
  ChListFormat::TChannelInfoStruct record;
  playing.ToEngineFormat(&record);
  // The engine's record ends before a page no access is allowed to.
  const selvane::testing::GuardedBytes engine_memory(sizeof record);
  // Placed this way, a read of even one byte beyond the record faults and cannot go unnoticed.
  std::memcpy(engine_memory.data(), &record, sizeof record);
  auto& engine_record = *reinterpret_cast<ChListFormat::TChannelInfoStruct*>(engine_memory.data());
  // The lambda hands out the address of the guarded record itself, so the wrapper reads directly
  // from that memory.
  fake.Engine_GetCurrentChannel = [&] { return &engine_record; };
  const auto current = Engine::GetCurrentChannel();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->m_Caption, u"ZDF");
  EXPECT_EQ(current->m_ID.m_SID, 28006);
  // The copy is the application's: changing it leaves the engine's record.
  current->m_Caption = u"changed";
  EXPECT_EQ(engine_record.Caption.read(), u"ZDF");
}

}  // namespace
}  // namespace SelvaneEngine
