// SPDX-License-Identifier: MIT
#include "selvane/media/av.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "selvane/model/channel.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::all_zero;
using selvane::testing::bytes;
using selvane::testing::bytes_of;
using selvane::testing::FakeEngine;
using selvane::testing::fill_record;
using selvane::testing::put_le;

// Checks the playback controls and status queries of the AV wrapper against a FakeEngine. Handlers
// note the plain arguments they receive, while the fake keeps a copy of each record as it was on
// entry, before the handler writes to it. So one call can show both what the wrapper sent and what
// it made of the answer. The status tests fill packed records byte by byte to fix the place of
// each field.
TEST(AVControl, AnswersAndSwitchesPassThroughUnchanged) {
  FakeEngine fake;
  // Any non-zero answer counts as true, hence 2 and not 1.
  fake.AV_IsStared = [] { return 2; };
  fake.AV_GetMute = [] { return 1; };
  fake.AV_GetVolume = [] { return -7; };
  fake.AV_GraphInited = [] { return 0; };
  std::vector<std::string> seen;
  // The two flags are joined without a space, so "mute 10" below means value 1 and save 0.
  fake.AV_SetMute = [&](std::uint8_t v, std::uint8_t save) { seen.push_back("mute " + std::to_string(v) + std::to_string(save)); };
  fake.AV_SetVolume = [&](std::int32_t v, std::uint8_t save) { seen.push_back("volume " + std::to_string(v) + " " + std::to_string(save)); };
  fake.AV_SetSyncRecordMode = [&](std::uint8_t v) { seen.push_back("sync " + std::to_string(v)); };
  fake.AV_SetDisableVideoDecoderMode = [&](std::uint8_t v) { seen.push_back("decoder " + std::to_string(v)); };
  fake.AV_MainWindowSysCommand = [&](std::uint32_t c) { seen.push_back("command " + std::to_string(c)); };

  EXPECT_TRUE(AV::IsStarted());
  EXPECT_TRUE(AV::GetMute());
  EXPECT_EQ(AV::GetVolume(), -7);
  EXPECT_FALSE(AV::IsGraphInited());
  AV::SetMute(true, false);
  AV::SetVolume(12345, true);
  AV::SetSyncRecordMode(true);
  AV::SetDisableVideoDecoderMode(false);
  AV::MainWindowSysCommand(0xF030);

  // All handlers append to one list, so this also checks the order of the calls and that none came
  // twice. 61488 is 0xF030 in decimal.
  EXPECT_EQ(seen, (std::vector<std::string>{"mute 10", "volume 12345 1", "sync 1", "decoder 0", "command 61488"}));
}

// Each value is reduced to a byte, not clamped: 256 becomes 0 and -1 becomes 255, while 128 fits
// and stays.
TEST(AVControl, PictureParamsKeepTheLowByteOfEach) {
  FakeEngine fake;
  std::vector<int> sent;
  fake.AV_SetPictureParams = [&](std::uint8_t b, std::uint8_t c, std::uint8_t s) { sent = {b, c, s}; };
  AV::SetPictureParams(256, -1, 128);
  EXPECT_EQ(sent, (std::vector<int>{0, 255, 128}));
}

// The engine may rewrite the whole record during this call, but only CurrentAudio may find its way
// back into the channel object.
TEST(AVControl, SetAudioChannelTakesBackOnlyTheCurrentAudio) {
  FakeEngine fake;
  auto channel = std::make_shared<CChannel>();
  channel->m_Caption = u"One";
  channel->m_VideoPID = 100;
  channel->m_CurrentAudio = 1;
  std::int32_t index = 0;
  std::uint8_t first = 0;
  fake.AV_SetAudioChannel = [&](ChListFormat::TChannelInfoStruct* rec, std::int32_t idx, std::uint8_t set_first) {
    index = idx;
    first = set_first;
    // Every byte is overwritten first, so any other field copied back would change the caption or
    // the video PID checked below.
    std::memset(static_cast<void*>(rec), 0xAB, sizeof *rec);  // the engine changes everything
    rec->CurrentAudio = -2;
  };

  AV::SetAudioChannel(channel, 3, true);

  const auto calls = fake.calls_to("AV_SetAudioChannel");
  ASSERT_EQ(calls.size(), 1u);
  // The handler has since written -2 to the record, but the fake's copy dates from before that and
  // still holds the 1.
  EXPECT_EQ(calls[0].records[0].at(830), 1);  // CurrentAudio as the channel had it
  EXPECT_EQ(index, 3);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(channel->m_CurrentAudio, -2);
  EXPECT_EQ(channel->m_Caption, u"One");
  EXPECT_EQ(channel->m_VideoPID, 100);

  // Without this the earlier call would still be listed, and the check that a null channel never
  // reaches the engine would fail.
  fake.clear_calls();
  AV::SetAudioChannel(nullptr, 0, false);
  EXPECT_TRUE(fake.calls().empty());
}

TEST(AVControl, BufferInfoHandsOverZerosAndReadsTheSixFields) {
  FakeEngine fake;
  // Five 32-bit numbers and two flag bytes make 22 bytes, with no padding after them.
  std::vector<std::uint8_t> engine_rec(22, 0);
  put_le<std::uint32_t>(engine_rec, 0, 0xDEADBEEF);  // reserved, ignored
  put_le<std::int32_t>(engine_rec, 4, 1000);         // TsBuffer
  put_le<std::int32_t>(engine_rec, 8, -5);           // Cache
  put_le<std::int32_t>(engine_rec, 12, 7);           // CacheErrors
  put_le<std::int32_t>(engine_rec, 16, 0x7FFFFFFF);  // MultiplexorErrors
  engine_rec[20] = 2;                                // bIsSyncRecord, non-zero
  engine_rec[21] = 0;                                // bIsDisabledVideoDecoder
  fake.AV_GetBufferInfo = [&](TBuffersStatus* rec) { fill_record(rec, engine_rec); };

  const AV::CBuffersStatus status = AV::GetBufferInfo();

  // The record must be zeroed before the call, so that whatever an engine leaves unwritten reads
  // as zero and not as leftover memory.
  EXPECT_EQ(fake.calls_to("AV_GetBufferInfo").at(0).records.at(0), std::vector<std::uint8_t>(22, 0));
  EXPECT_EQ(status.m_TsBuffer, 1000);
  EXPECT_EQ(status.m_Cache, -5);
  EXPECT_EQ(status.m_CacheErrors, 7);
  EXPECT_EQ(status.m_MultiplexorErrors, 0x7FFFFFFF);
  EXPECT_TRUE(status.m_bIsSyncRecord);
  EXPECT_FALSE(status.m_bIsDisabledVideoDecoder);
}

// With no handler assigned, the zeros that were handed over are what gets read back.
TEST(AVControl, BufferInfoOfAnEngineThatWritesNothingIsZero) {
  FakeEngine fake;
  const AV::CBuffersStatus status = AV::GetBufferInfo();
  EXPECT_EQ(status.m_TsBuffer, 0);
  EXPECT_EQ(status.m_MultiplexorErrors, 0);
  EXPECT_FALSE(status.m_bIsSyncRecord);
}

TEST(AVControl, ChannelStatusCarriesItsSizeAndReadsTheFlags) {
  FakeEngine fake;
  bool succeed = false;
  // The handler captures succeed by reference, so changing the variable between the two calls
  // changes the answer without a new handler.
  fake.AV_GetChannelStatus = [&](TMediaChannelStatus* rec) -> std::uint8_t {
    fill_record(rec, bytes({9, 0, 0, 0,  // Size
                            1,           // bCrypted
                            0,           // bNoKey
                            0xFF,        // bTrafficPressent, non-zero
                            0,           // bMpeg2Sync
                            1}));        // bGraphRunning
    return succeed ? 1 : 0;
  };

  EXPECT_EQ(AV::GetChannelStatus(), nullptr);  // failure, whatever was written
  succeed = true;
  const auto status = AV::GetChannelStatus();

  // Covers the failed call as well as the successful one. The size goes out as a little-endian 9,
  // four bytes for itself and five for the flags, and the flags go out as zero.
  for (const auto& call : fake.calls_to("AV_GetChannelStatus"))
    EXPECT_EQ(call.records.at(0), bytes({9, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->m_bCrypted);
  EXPECT_FALSE(status->m_bNoKey);
  EXPECT_TRUE(status->m_bTrafficPressent);
  EXPECT_FALSE(status->m_bMpeg2Sync);
  EXPECT_TRUE(status->m_bGraphRunning);
}

// Each flag set alone, so that two flags that trade places show.
TEST(AVControl, ChannelStatusReadsEachFlagFromItsOwnByte) {
  FakeEngine fake;
  const char* const names[] = {"bCrypted", "bNoKey", "bTrafficPressent", "bMpeg2Sync", "bGraphRunning"};
  for (std::size_t set = 0; set < 5; ++set) {
    auto engine_rec = bytes({9, 0, 0, 0, 0, 0, 0, 0, 0});
    engine_rec[4 + set] = 1;  // the flags stand at offsets 4 to 8
    // The handler refers to engine_rec, which lives for one pass only, so it has to be assigned
    // again in each pass.
    fake.AV_GetChannelStatus = [&](TMediaChannelStatus* rec) -> std::uint8_t {
      fill_record(rec, engine_rec);
      return 1;
    };
    const auto status = AV::GetChannelStatus();
    ASSERT_NE(status, nullptr);
    // The order here must match the names above and the bytes from offset 4 on, because the loop
    // below compares by index alone.
    const bool read[] = {status->m_bCrypted, status->m_bNoKey, status->m_bTrafficPressent, status->m_bMpeg2Sync,
                         status->m_bGraphRunning};
    for (std::size_t flag = 0; flag < 5; ++flag)
      EXPECT_EQ(read[flag], flag == set) << names[set] << " set, " << names[flag] << " read";
  }
}

}  // namespace
}  // namespace SelvaneEngine
