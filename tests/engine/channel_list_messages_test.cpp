// SPDX-License-Identifier: MIT
// Channel lists through the notification callback: handed over by the
// engine (message 1156) and taken by it (message 1162).

#include <gtest/gtest.h>

#include <vector>

#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification.hpp"
#include "selvane/model/channel.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/guard_page.hpp"
#include "tests/support/trace_running.hpp"
#include "tests/support/events.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::all_zero;
using selvane::testing::bytes;
using selvane::testing::put;
using selvane::testing::put_utf16;
using selvane::testing::ScopedSubscription;
using selvane::testing::slice;
using ChannelList = std::vector<std::shared_ptr<CChannel>>;

constexpr std::size_t record_size = 884;

template <class Buffer>
LPARAM address_of(Buffer& buffer) {
  return reinterpret_cast<LPARAM>(buffer.data());
}

std::shared_ptr<CChannel> channel(std::uint16_t sid, const char16_t* caption) {
  auto ch = std::make_shared<CChannel>();
  ch->m_ID.m_SID = sid;
  ch->m_Caption = caption;
  return ch;
}

// Answers every request with `list` and logs the kinds asked for.
struct ListProvider {
  ChannelList list;
  std::vector<ESubListType> kinds;
  ScopedSubscription<decltype(Engine::OnGetChannelList)> subscription{
      Engine::OnGetChannelList, [this](ESubListType kind) -> std::optional<ChannelList> {
        kinds.push_back(kind);
        return list;
      }};
};

TEST(ReceiveChannelList, ReadsRecordsUpToTheFirstWithoutAPositiveLength) {
  for (const std::uint16_t end : {0x0000, 0xFFFF}) {  // Length 0, Length -1
    std::vector<std::uint8_t> records(3 * record_size, 0);
    put(records, 0, 884, 2);                  // record 0: Length
    put(records, 4, 0x0101, 2);               //           SID
    put_utf16(records, 18, u"One");           //           Caption
    put(records, record_size, 0x7FFF, 2);     // record 1: Length, any positive value
    put(records, record_size + 4, 0x0202, 2);  //           SID
    put(records, 2 * record_size, end, 2);    // record 2 ends the sequence
    put(records, 2 * record_size + 4, 0x0303, 2);
    std::vector<ChannelList> received;
    ScopedSubscription subscription(Engine::OnReceiveChannelList,
                                    [&](const ChannelList& list) { received.push_back(list); });

    EXPECT_EQ(CmdCallBackProc(1156, address_of(records), 0), 1);

    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0].size(), 2u);
    EXPECT_EQ(received[0][0]->m_ID.m_SID, 0x0101);
    EXPECT_EQ(received[0][0]->m_Caption, u"One");
    EXPECT_EQ(received[0][1]->m_ID.m_SID, 0x0202);

    // A sequence that ends at once is an empty list, still raised.
    received.clear();
    std::vector<std::uint8_t> empty(record_size, 0);
    put(empty, 0, end, 2);
    EXPECT_EQ(CmdCallBackProc(1156, address_of(empty), 0), 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].empty());
  }
}

TEST(GetChannelList, CountRequestsNameTheirKindInLParam) {
  ListProvider provider;
  provider.list = {channel(1, u"a"), channel(2, u"b"), channel(3, u"c")};
  const struct {
    LPARAM code;
    std::int32_t answer;
    std::vector<ESubListType> raised;
  } cases[] = {
      {0, 3, {ESubListType::All}},
      {1, 3, {ESubListType::RadioAndTV}},
      {2, 3, {ESubListType::Transponder}},
      {4, 3, {ESubListType::CurrentChannelList}},
      {3, 0, {}},
      {5, 0, {}},
      {-1, 0, {}},
  };
  for (const auto& c : cases) {
    provider.kinds.clear();
    EXPECT_EQ(CmdCallBackProc(1162, 0, c.code), c.answer) << c.code;
    EXPECT_EQ(provider.kinds, c.raised) << c.code;
  }
}

TEST(GetChannelList, CountIsZeroWhenNoListComesBack) {
  EXPECT_EQ(CmdCallBackProc(1162, 0, 0), 0);  // no subscriber
  ScopedSubscription none(Engine::OnGetChannelList,
                          [](ESubListType) -> std::optional<ChannelList> { return std::nullopt; });
  EXPECT_EQ(CmdCallBackProc(1162, 0, 1), 0);
}

TEST(GetChannelList, FetchWritesTheListBackToBackIntoTheEnginesBuffer) {
  ListProvider provider;
  provider.list = {channel(0x0101, u"One"), channel(0x0202, u"Two")};
  ASSERT_EQ(CmdCallBackProc(1162, 0, 0), 2);
  std::vector<std::uint8_t> buffer(3 * record_size, 0xEE);
  provider.kinds.clear();

  EXPECT_EQ(CmdCallBackProc(1162, 1, address_of(buffer)), 2);

  EXPECT_EQ(provider.kinds, std::vector<ESubListType>{ESubListType::All});
  EXPECT_EQ(slice(buffer, 0, 6), bytes({0x74, 0x03, 0, 0, 0x01, 0x01}));  // Length, TID, SID
  EXPECT_EQ(slice(buffer, 18, 8), bytes({'O', 0, 'n', 0, 'e', 0, 0, 0}));  // Caption
  EXPECT_EQ(slice(buffer, record_size, 6), bytes({0x74, 0x03, 0, 0, 0x02, 0x02}));
  EXPECT_EQ(slice(buffer, record_size + 18, 8), bytes({'T', 0, 'w', 0, 'o', 0, 0, 0}));
  EXPECT_TRUE(all_zero(buffer, record_size + 863, 13));  // DevID of the second record
  EXPECT_EQ(slice(buffer, 2 * record_size, record_size),
            std::vector<std::uint8_t>(record_size, 0xEE));  // past the list: untouched
}

TEST(GetChannelList, FetchKindsAndRequestsThatWriteNothing) {
  ListProvider provider;
  provider.list = {channel(1, u"a")};
  ASSERT_EQ(CmdCallBackProc(1162, 0, 0), 1);
  std::vector<std::uint8_t> buffer(record_size, 0xEE);
  const struct {
    WPARAM code;
    LPARAM buffer;
    std::int32_t answer;
    std::vector<ESubListType> raised;
  } cases[] = {
      {1, address_of(buffer), 1, {ESubListType::All}},
      {2, address_of(buffer), 1, {ESubListType::Transponder}},
      {4, address_of(buffer), 1, {ESubListType::CurrentChannelList}},
      {1, 0, 0, {ESubListType::All}},  // no buffer
      {3, address_of(buffer), 0, {}},
      {5, address_of(buffer), 0, {}},
  };
  for (const auto& c : cases) {
    provider.kinds.clear();
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_EQ(CmdCallBackProc(1162, c.code, c.buffer), c.answer) << c.code;
    EXPECT_EQ(provider.kinds, c.raised) << c.code;
    EXPECT_EQ(buffer[0], c.answer == 0 ? 0xEE : 0x74) << c.code;
  }
}

TEST(GetChannelList, FetchNeverWritesMoreThanTheLastCountAnswered) {
  ListProvider provider;
  provider.list = {channel(1, u"a")};
  ASSERT_EQ(CmdCallBackProc(1162, 0, 0), 1);
  // The list grows between the engine's count and its fetch; the engine's
  // buffer has room for the one record it was told of.
  provider.list.push_back(channel(2, u"b"));
  provider.list.push_back(channel(3, u"c"));
  std::vector<std::uint8_t> buffer(3 * record_size, 0xEE);

  EXPECT_EQ(CmdCallBackProc(1162, 1, address_of(buffer)), 1);

  EXPECT_EQ(slice(buffer, 4, 2), bytes({1, 0}));  // SID of the first channel
  EXPECT_EQ(slice(buffer, record_size, 2 * record_size),
            std::vector<std::uint8_t>(2 * record_size, 0xEE));

  // A count answered 0 (an unknown kind) leaves no room at all.
  ASSERT_EQ(CmdCallBackProc(1162, 0, 3), 0);
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  EXPECT_EQ(CmdCallBackProc(1162, 1, address_of(buffer)), 0);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(3 * record_size, 0xEE));
}

// A subscriber that calls into the engine while a fetch runs may make the
// engine count another list; the fetch still fills only the room of the
// count it follows. The engine's buffer ends before an inaccessible page;
// a trace that runs records what the fetch wrote, and no more.
class GetChannelListInGuardedMemory : public ::testing::TestWithParam<selvane::testing::tracing> {};

INSTANTIATE_TEST_SUITE_P(Tracing, GetChannelListInGuardedMemory,
                         ::testing::Values(selvane::testing::tracing::off, selvane::testing::tracing::on),
                         selvane::testing::tracing_name);

TEST_P(GetChannelListInGuardedMemory, ACountWhileAFetchRunsLeavesTheFetchItsRoom) {
  const selvane::testing::TraceRunning trace(GetParam());
  const ChannelList one = {channel(1, u"a")};
  const ChannelList five = {channel(1, u"a"), channel(2, u"b"), channel(3, u"c"), channel(4, u"d"),
                            channel(5, u"e")};
  enum { counting_one, fetching, counting_five } step = counting_one;
  ScopedSubscription subscription(Engine::OnGetChannelList,
                                  [&](ESubListType) -> std::optional<ChannelList> {
                                    if (step == counting_one) return one;
                                    if (step == counting_five) return five;
                                    // The engine, called by the player, counts a longer list.
                                    step = counting_five;
                                    EXPECT_EQ(CmdCallBackProc(1162, 0, 0), 5);
                                    return five;
                                  });
  ASSERT_EQ(CmdCallBackProc(1162, 0, 0), 1);
  selvane::testing::GuardedBytes buffer(record_size);
  step = fetching;
  EXPECT_EQ(CmdCallBackProc(1162, 1, reinterpret_cast<LPARAM>(buffer.data())), 1);
  EXPECT_EQ(buffer.data()[4], 1);  // SID of the first channel
}

TEST(GetChannelList, NullEntriesAreNeitherCountedNorWritten) {
  ListProvider provider;
  provider.list = {nullptr, channel(0x0101, u"a"), nullptr, channel(0x0202, u"b")};
  EXPECT_EQ(CmdCallBackProc(1162, 0, 0), 2);
  std::vector<std::uint8_t> buffer(2 * record_size, 0xEE);
  EXPECT_EQ(CmdCallBackProc(1162, 1, address_of(buffer)), 2);
  EXPECT_EQ(slice(buffer, 4, 2), bytes({0x01, 0x01}));
  EXPECT_EQ(slice(buffer, record_size + 4, 2), bytes({0x02, 0x02}));
}

}  // namespace
}  // namespace SelvaneEngine
