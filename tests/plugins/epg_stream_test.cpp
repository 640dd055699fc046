// SPDX-License-Identifier: MIT
#include "selvane/plugins/epg_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"
#include "tests/support/guard_page.hpp"
#include "tests/support/trace_running.hpp"

namespace SelvaneEngine {
namespace {

using selvane::DateTime;
using selvane::DateTimeKind;
using selvane::Ticks;
using selvane::testing::FakeEngine;
using selvane::testing::put;
using selvane::testing::put_utf16;

constexpr std::size_t record_size = 4642;
// 2026-12-22 20:15 UTC as FILETIME.
constexpr std::int64_t evening = 134'424'441'000'000'000;

std::vector<std::uint8_t> event_record(std::int64_t time, std::u16string_view caption,
                                       std::int64_t duration = 9'000'000'000) {
  std::vector<std::uint8_t> rec(record_size, 0);
  put(rec, 0, record_size, 4);                      // Size
  put(rec, 4, 0xA5A5A5A5A5A5A5A5, 8);               // not read
  put(rec, 12, static_cast<std::uint64_t>(time), 8);  // Time
  put(rec, 20, static_cast<std::uint64_t>(duration), 8);  // Duration
  put_utf16(rec, 28, caption);                      // Caption
  put_utf16(rec, 542, u"Nachrichten");              // Text
  return rec;
}

// The engine's side of the stream: the callback the library handed over.
class EpgStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept after Disable, so that tests can deliver what a late engine
    // thread would.
    fake.ModuleList_EPG_EnableStream = [this](selvane::testing::epg_stream_callback callback, std::int32_t) {
      if (callback != nullptr) stream = callback;
    };
    EPGStreamManager::Disable();  // the collection is library state
    EPGStreamManager::Enable();
    ASSERT_NE(stream, nullptr);
  }
  void TearDown() override { EPGStreamManager::Disable(); }

  void deliver(const std::vector<std::uint8_t>& rec) const {
    stream(reinterpret_cast<const EPGEventEngine*>(rec.data()));
  }

  FakeEngine fake;
  selvane::testing::epg_stream_callback stream = nullptr;
};

TEST_F(EpgStreamTest, EnableAndDisableHandTheEngineTheCallbackAndMinusOne) {
  const auto calls_before = fake.calls_to("ModuleList_EPG_EnableStream").size();
  std::vector<std::pair<bool, std::int32_t>> seen;
  fake.ModuleList_EPG_EnableStream = [&](selvane::testing::epg_stream_callback callback, std::int32_t mode) {
    seen.emplace_back(callback == &EPGStreamManager_StreamCallback, mode);
  };
  EPGStreamManager::Enable();
  EPGStreamManager::Disable();
  fake.ModuleList_EPG_EnableStream = nullptr;  // `seen` ends before TearDown
  EXPECT_EQ(seen, (std::vector<std::pair<bool, std::int32_t>>{{true, -1}, {false, -1}}));
  EXPECT_EQ(fake.calls_to("ModuleList_EPG_EnableStream").size(), calls_before + 2);
}

TEST_F(EpgStreamTest, ReadsEveryFieldOfARecord) {
  deliver(event_record(evening, u"Tagesschau", 9'000'000'000));
  ASSERT_EQ(EPGStreamManager::GetCount(), 1);
  const auto ev = EPGStreamManager::GetItem(0);
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->m_Time.kind(), DateTimeKind::Utc);
  EXPECT_EQ(ev->m_Time.civil(), (selvane::CivilTime{2026, 12, 22, 20, 15, 0, 0}));
  EXPECT_EQ(ev->m_Duration, std::chrono::minutes(15));
  EXPECT_EQ(ev->m_Caption, u"Tagesschau");
  EXPECT_EQ(ev->m_Text, u"Nachrichten");
}

// The record ends right before a page no access is allowed to, so a
// reader that looks past the Text field faults.
// The stream's records as the engine may hand them over, right before a
// page no access is allowed to; a trace that runs reads the same records.
class EpgStreamInGuardedMemory : public EpgStreamTest,
                                 public ::testing::WithParamInterface<selvane::testing::tracing> {};

INSTANTIATE_TEST_SUITE_P(Tracing, EpgStreamInGuardedMemory,
                         ::testing::Values(selvane::testing::tracing::off, selvane::testing::tracing::on),
                         selvane::testing::tracing_name);

TEST_P(EpgStreamInGuardedMemory, TextsThatFillTheirFieldsStopThere) {
  const selvane::testing::TraceRunning trace(GetParam());
  auto rec = event_record(evening, std::u16string(257, u'c'));  // Caption without a terminator
  put_utf16(rec, 542, std::u16string(2050, u't'));             // Text to the end of the record
  const selvane::testing::GuardedBytes engine_memory(rec.size());
  std::copy(rec.begin(), rec.end(), engine_memory.data());
  const auto* engine_record = reinterpret_cast<const EPGEventEngine*>(engine_memory.data());
  stream(engine_record);
  const auto ev = EPGStreamManager::GetItem(0);
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->m_Caption, std::u16string(257, u'c'));
  EXPECT_EQ(ev->m_Text, std::u16string(2050, u't'));

  const CEPGEvent read(engine_record);
  EXPECT_EQ(read.m_Caption, std::u16string(257, u'c'));
  EXPECT_EQ(read.m_Text, std::u16string(2050, u't'));
}

TEST_F(EpgStreamTest, DurationsAreWholeSecondsTruncatedTowardZero) {
  const struct {
    std::int64_t duration;
    std::int64_t seconds;
  } cases[] = {{36'000'000'000, 3600}, {19'999'999, 1}, {-15'000'000, -1}, {9'999'999, 0}, {0, 0},
               {INT64_MIN, INT64_MIN / 10'000'000}};
  std::int64_t time = evening;
  for (const auto& c : cases) {
    deliver(event_record(time, u"x", c.duration));
    const auto ev = EPGStreamManager::GetItem(EPGStreamManager::GetCount() - 1);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->m_Duration, Ticks{c.seconds * 10'000'000}) << c.duration;
    time += 1;
  }
}

TEST_F(EpgStreamTest, TimesAtTheEdgesOfTheTimestampRange) {
  constexpr std::int64_t last = 2'650'467'743'999'999'999;  // 9999-12-31 23:59:59.9999999
  const struct {
    std::int64_t time;
    bool kept;
  } cases[] = {{0, true}, {last, true}, {-1, false}, {last + 1, false}, {INT64_MIN, false}, {INT64_MAX, false}};
  for (const auto& c : cases) {
    EPGStreamManager::Disable();
    deliver(event_record(c.time, u"edge"));
    EXPECT_EQ(EPGStreamManager::GetCount(), c.kept ? 1 : 0) << c.time;
  }
  EPGStreamManager::Disable();
  deliver(event_record(0, u"first"));
  deliver(event_record(last, u"last"));
  EXPECT_EQ(EPGStreamManager::GetItem(0)->m_Time.civil(), (selvane::CivilTime{1601, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(EPGStreamManager::GetItem(1)->m_Time.civil(), (selvane::CivilTime{9999, 12, 31, 23, 59, 59, 9'999'999}));
}

// The record constructor takes what the stream would take, and makes an
// empty event of anything else.
TEST(EpgEvent, ARecordTheStreamWouldRefuseGivesAnEmptyEvent) {
  const auto good = event_record(evening, u"Tagesschau");
  const CEPGEvent read(reinterpret_cast<const EPGEventEngine*>(good.data()));
  EXPECT_EQ(read.m_Caption, u"Tagesschau");
  EXPECT_EQ(read.m_Text, u"Nachrichten");
  EXPECT_EQ(read.m_Duration, Ticks{9'000'000'000});
  EXPECT_EQ(read.m_Time.civil(), (selvane::CivilTime{2026, 12, 22, 20, 15, 0, 0}));

  auto wrong_size = good;
  put(wrong_size, 0, record_size + 1, 4);
  const std::vector<std::vector<std::uint8_t>> refused = {
      wrong_size, event_record(INT64_MAX, u"x"), event_record(INT64_MIN, u"x"), event_record(-1, u"x")};
  for (const auto& rec : refused) {
    const CEPGEvent event(reinterpret_cast<const EPGEventEngine*>(rec.data()));
    EXPECT_FALSE(event.m_Caption.has_value());
    EXPECT_FALSE(event.m_Text.has_value());
    EXPECT_EQ(event.m_Time, DateTime());
    EXPECT_EQ(event.m_Duration, Ticks{0});
  }
  const CEPGEvent none(nullptr);
  EXPECT_FALSE(none.m_Caption.has_value());
}

TEST_P(EpgStreamInGuardedMemory, RecordsOfAnotherSizeAddNothing) {
  const selvane::testing::TraceRunning trace(GetParam());
  for (const std::uint32_t size : {4641u, 4643u, 0u, 0xFFFFFFFFu}) {
    // Only the Size field: a record that says it is another size is not
    // read any further.
    selvane::testing::GuardedBytes rec(4);
    rec.put(0, std::string_view(reinterpret_cast<const char*>(&size), 4));
    const auto* engine_record = reinterpret_cast<const EPGEventEngine*>(rec.data());
    stream(engine_record);
    EXPECT_EQ(EPGStreamManager::GetCount(), 0) << size;
    EXPECT_FALSE(CEPGEvent(engine_record).m_Caption.has_value()) << size;
  }
  stream(nullptr);
  EXPECT_EQ(EPGStreamManager::GetCount(), 0);
}

TEST_F(EpgStreamTest, TheFirstEventOfAStartTimeStaysInArrivalOrder) {
  deliver(event_record(evening + 20, u"late"));
  deliver(event_record(evening, u"early"));
  deliver(event_record(evening + 20, u"late, again"));
  deliver(event_record(evening, u"early, again"));
  deliver(event_record(evening + 1, u"one tick on"));

  ASSERT_EQ(EPGStreamManager::GetCount(), 3);
  EXPECT_EQ(EPGStreamManager::GetItem(0)->m_Caption, u"late");
  EXPECT_EQ(EPGStreamManager::GetItem(1)->m_Caption, u"early");
  EXPECT_EQ(EPGStreamManager::GetItem(2)->m_Caption, u"one tick on");

  const auto start = [](std::int64_t filetime) {
    return DateTime(DateTime::filetime_origin + Ticks{filetime}, DateTimeKind::Utc);
  };
  const auto found = EPGStreamManager::FindObject(start(evening));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->m_Caption, u"early");
  EXPECT_EQ(EPGStreamManager::FindObject(start(evening + 2)), nullptr);
}

// Enough events, some with both texts at their longest, that the index
// and the text store grow many times over.
TEST_F(EpgStreamTest, ManyEventsKeepTheirTextsAndAreFoundByTheirStart) {
  constexpr int events = 3'000;
  const std::u16string longest_caption(257, u'C');
  const std::u16string longest_text(2050, u'T');
  const auto caption_of = [&](int i) {
    if (i % 7 == 0) return longest_caption;
    std::u16string caption = u"event ";
    for (const char digit : std::to_string(i)) caption += static_cast<char16_t>(digit);
    return caption;
  };
  for (int i = 0; i < events; ++i) {
    auto rec = event_record(evening + i * 3'000'000'000LL, u"");
    put_utf16(rec, 28, caption_of(i));                 // Caption, filling its field when longest
    if (i % 7 == 0) put_utf16(rec, 542, longest_text);  // Text, likewise
    deliver(rec);
    if (i % 10 == 9) deliver(event_record(evening + (i - 5) * 3'000'000'000LL, u"repeat"));
  }
  ASSERT_EQ(EPGStreamManager::GetCount(), events);
  for (int i = 0; i < events; i += 97) {
    const auto item = EPGStreamManager::GetItem(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_Caption, caption_of(i)) << i;
    EXPECT_EQ(item->m_Text, i % 7 == 0 ? longest_text : u"Nachrichten") << i;
    const auto found = EPGStreamManager::FindObject(item->m_Time);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_Caption, caption_of(i)) << i;
  }
}

// Orders of arrival: the engine's (rising, each channel's schedule in turn)
// and ones no engine should send but the collection must still keep right.
// Every order is mixed with repeats of starts seen at every distance back,
// and ends with all of them again, latest first; each repeat has a caption
// of its own, so keeping one instead of the first shows.
std::vector<std::int64_t> with_repeats(const std::vector<std::int64_t>& starts) {
  std::vector<std::int64_t> arrivals;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    arrivals.push_back(starts[i]);
    if (i % 4 == 3) arrivals.push_back(starts[(i * 2'654'435'761u) % (i + 1)]);
    if (i % 10 == 9) arrivals.push_back(starts[i - 5]);
  }
  arrivals.insert(arrivals.end(), starts.rbegin(), starts.rend());
  return arrivals;
}

std::vector<std::int64_t> shuffled(std::vector<std::int64_t> starts) {
  std::mt19937 random(20261225);
  std::shuffle(starts.begin(), starts.end(), random);
  return starts;
}

constexpr std::int64_t five_minutes = 3'000'000'000;

TEST_F(EpgStreamTest, EveryOrderOfArrivalKeepsTheFirstOfEachStart) {
  // Enough events that every list the collection keeps grows past its
  // first pieces, in the rising order that extends them all.
  constexpr int many = 17'000;
  constexpr int some = 3'000;
  const auto counting = [](int n, const std::function<std::int64_t(int)>& start) {
    std::vector<std::int64_t> starts;
    for (int i = 0; i < n; ++i) starts.push_back(start(i));
    return starts;
  };
  const struct {
    const char* order;
    std::vector<std::int64_t> starts;
  } cases[] = {
      {"rising", counting(many, [](int i) { return evening + i * five_minutes; })},
      {"falling", counting(some, [](int i) { return evening - i * five_minutes; })},
      {"random", shuffled(counting(some, [](int i) { return evening + i * five_minutes; }))},
      {"all within one second, random", shuffled(counting(some, [](int i) { return evening + i * 3'331; }))},
      {"all within one second, one tick apart, falling", counting(some, [](int i) { return evening + some - i; })},
      {"one start only", counting(some, [](int) { return evening; })},
      // 12 channels, each one's schedule of 250 events in turn; a later
      // channel's events start before the ones of the channel before.
      {"channel after channel",
       counting(some, [](int i) { return evening + (i % 250) * 6 * five_minutes + (i / 250) * 60'000'000; })},
      // Six channels interleaved event by event, each a few seconds before
      // the one sent before it.
      {"channels interleaved",
       counting(some, [](int i) { return evening + (i / 6) * five_minutes + (5 - i % 6) * 70'000'000; })},
      // Every other event lies beyond all before it, the others before the
      // first.
      {"rising and falling alternately",
       counting(some, [](int i) { return i % 2 == 0 ? evening + i * five_minutes : evening - i * five_minutes; })},
  };
  const auto caption_of = [](std::size_t arrival) {
    std::u16string caption = u"arrival ";
    for (const char digit : std::to_string(arrival)) caption += static_cast<char16_t>(digit);
    return caption;
  };
  const auto start = [](std::int64_t filetime) {
    return DateTime(DateTime::filetime_origin + Ticks{filetime}, DateTimeKind::Utc);
  };
  for (const auto& c : cases) {
    EPGStreamManager::Disable();
    const std::vector<std::int64_t> arrivals = with_repeats(c.starts);
    std::map<std::int64_t, std::size_t> first_of;  // start -> its first arrival
    std::vector<std::size_t> kept;                  // arrivals that stay, in order
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
      deliver(event_record(arrivals[i], caption_of(i), static_cast<std::int64_t>(i + 1) * 10'000'000));
      if (first_of.emplace(arrivals[i], i).second) kept.push_back(i);
    }

    ASSERT_EQ(EPGStreamManager::GetCount(), static_cast<std::int32_t>(kept.size())) << c.order;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const auto item = EPGStreamManager::GetItem(static_cast<std::int32_t>(i));
      ASSERT_NE(item, nullptr) << c.order << " " << i;
      ASSERT_EQ(item->m_Caption, caption_of(kept[i])) << c.order << " " << i;
      ASSERT_EQ(item->m_Time, start(arrivals[kept[i]])) << c.order << " " << i;
      ASSERT_EQ(item->m_Duration, Ticks{static_cast<std::int64_t>(kept[i] + 1) * 10'000'000}) << c.order << " " << i;
    }
    // Each start, and the ticks beside it, found exactly when collected.
    for (const auto& collected : first_of) {
      for (const std::int64_t probe : {collected.first - 1, collected.first, collected.first + 1}) {
        const auto found = EPGStreamManager::FindObject(start(probe));
        const auto expected = first_of.find(probe);
        if (expected == first_of.end()) {
          ASSERT_EQ(found, nullptr) << c.order << " " << probe;
        } else {
          ASSERT_NE(found, nullptr) << c.order << " " << probe;
          ASSERT_EQ(found->m_Caption, caption_of(expected->second)) << c.order << " " << probe;
        }
      }
    }
  }
}

TEST_F(EpgStreamTest, IndexesOutsideTheCollectionGiveNone) {
  deliver(event_record(evening, u"only"));
  EXPECT_EQ(EPGStreamManager::GetItem(-1), nullptr);
  EXPECT_EQ(EPGStreamManager::GetItem(EPGStreamManager::GetCount()), nullptr);
  EXPECT_EQ(EPGStreamManager::GetItem(INT32_MIN), nullptr);
  EXPECT_NE(EPGStreamManager::GetItem(0), nullptr);
}

TEST_F(EpgStreamTest, ItemsAreCopiesOfTheCollectedEvents) {
  deliver(event_record(evening, u"Tagesschau"));
  auto mine = EPGStreamManager::GetItem(0);
  mine->m_Caption = u"changed";
  mine->m_Time = DateTime();
  EXPECT_EQ(EPGStreamManager::GetItem(0)->m_Caption, u"Tagesschau");
  deliver(event_record(evening, u"duplicate"));  // the start time is still taken
  EXPECT_EQ(EPGStreamManager::GetCount(), 1);
}

TEST_F(EpgStreamTest, EnablingAgainKeepsWhatCameDisableEmpties) {
  deliver(event_record(evening, u"a"));
  EPGStreamManager::Enable();
  EXPECT_EQ(EPGStreamManager::GetCount(), 1);
  EPGStreamManager::Disable();
  EXPECT_EQ(EPGStreamManager::GetCount(), 0);
  EPGStreamManager::Enable();
  deliver(event_record(evening, u"b"));  // the start time is free again
  ASSERT_EQ(EPGStreamManager::GetCount(), 1);
  EXPECT_EQ(EPGStreamManager::GetItem(0)->m_Caption, u"b");
}

TEST_F(EpgStreamTest, ReadersAndAStreamOnAnotherThreadShareTheCollection) {
  constexpr int events = 20'000;
  std::atomic<bool> done{false};
  std::thread engine_thread([&] {
    for (int i = 0; i < events; ++i) deliver(event_record(evening + i, u"e"));
    done = true;
  });
  int misses = 0;
  while (!done) {
    const std::int32_t count = EPGStreamManager::GetCount();
    if (count > 0 && EPGStreamManager::GetItem(count - 1) == nullptr) ++misses;
  }
  engine_thread.join();
  EXPECT_EQ(misses, 0);
  EXPECT_EQ(EPGStreamManager::GetCount(), events);
  EXPECT_EQ(EPGStreamManager::GetItem(events - 1)->m_Time.ticks(),
            DateTime::filetime_origin + Ticks{evening + events - 1});
}

}  // namespace
}  // namespace SelvaneEngine
