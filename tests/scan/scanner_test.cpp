// SPDX-License-Identifier: MIT
#include "selvane/scan/scanner.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"
#include "tests/support/guard_page.hpp"
#include "tests/support/trace_running.hpp"

namespace SelvaneEngine {
namespace {

using ChListFormat::TChannelInfoStruct;
using selvane::testing::all_zero;
using selvane::testing::bytes;
using selvane::testing::bytes_of;
using selvane::testing::FakeEngine;
using selvane::testing::scan_environment;
using selvane::testing::slice;

using ChannelList = std::vector<std::shared_ptr<CChannel>>;

// Runs CScanner against a FakeEngine, whose entry points the tests replace with lambdas, so a call
// ends in code that notes its arguments and gives a chosen answer. Results come back through two
// in-out variables, the array and its record count, which the scanner keeps from one scan to the
// next. Most of what is checked follows from that memory: which records are new, what the engine
// is handed back, and when the series starts over. The engine object is declared before the
// scanner in each test and so outlives it. Opening and closing of environments is checked by
// handle and by call order.
char environment_a;
char environment_b;
// The handles are only compared, so the address of any object will do. Two separate chars give two
// different values that are not null.
scan_environment* const handle_a = reinterpret_cast<scan_environment*>(&environment_a);
scan_environment* const handle_b = reinterpret_cast<scan_environment*>(&environment_b);

// The engine's result array: record i is the channel with SID 100 + i.
std::vector<TChannelInfoStruct> result_records(std::size_t count) {
  // Sized before the loop, because each record is filled through a pointer to its element and
  // growing the vector would move the elements.
  std::vector<TChannelInfoStruct> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    CChannel channel;
    channel.m_ID.m_SID = static_cast<std::uint16_t>(100 + i);
    channel.ToEngineFormat(&records[i]);
  }
  return records;
}

// Reduces a list to its SIDs, so one comparison checks number, content and order. Each entry is
// dereferenced, so a null channel in the list would crash here.
std::vector<int> sids(const ChannelList& list) {
  std::vector<int> out;
  for (const auto& channel : list) out.push_back(channel->m_ID.m_SID);
  return out;
}

// One scan as the engine answers it: success, and the count it reports.
struct ScanAnswer {
  bool ok;
  // Used only when ok is true; a failed answer reports 1000 whatever stands here.
  std::int32_t count;
};

// An engine whose scans grow one result array by a script of answers.
// A failed scan still scribbles over the two variables, as an engine may:
// the array and a count far past it.
// The array ends right before a page no access is allowed to, so reading
// past the last record it reports faults.
class ScriptedScans {
 public:
  explicit ScriptedScans(FakeEngine& fake) : memory_(8 * sizeof(TChannelInfoStruct)) {
    // This count and the one memory_ is sized with must stay equal. The copy below takes
    // memory_.size() bytes, so a shorter vector would be read past its end.
    const auto records = result_records(8);
    std::memcpy(memory_.data(), records.data(), memory_.size());
    fake.Scanner_CreateEnvironment = [](TChannelInfoStruct*, std::int32_t, TDiseqTreeItem*, std::uint8_t,
                                        std::uint8_t) { return handle_a; };
    // The lambda keeps a pointer to this object, so the object has to stay where it is for as long
    // as scans run.
    fake.Scanner_ScanTrasponder = [this](scan_environment*, TTransponderInfo4*, TChannelInfoStruct** results,
                                         std::int32_t* count) -> std::uint8_t {
      // Each scan uses up one answer. front() on an empty deque is undefined, so a test has to
      // queue an answer for every scan it makes.
      const ScanAnswer answer = answers_.front();
      answers_.pop_front();
      *results = reinterpret_cast<TChannelInfoStruct*>(memory_.data());
      *count = answer.ok ? answer.count : 1000;
      return answer.ok ? 1 : 0;
    };
  }
  // Answers are served in the order they were queued, one per scan.
  void then(ScanAnswer answer) { answers_.push_back(answer); }

 private:
  selvane::testing::GuardedBytes memory_;
  std::deque<ScanAnswer> answers_;
};

// The engine reports the total of the series, not the number of new records, so the scanner has to
// subtract what it has already delivered.
TEST(ScannerScan, EachScanAppendsOnlyTheNewRecords) {
  FakeEngine fake;
  ScriptedScans engine(fake);
  CScanner scanner(true, false);
  scanner.CreateEnvironment(CDiseqTreeItem());
  ChannelList list;

  engine.then({true, 5});
  EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), list));
  EXPECT_EQ(sids(list), (std::vector<int>{100, 101, 102, 103, 104}));

  // 8 reported less 5 delivered leaves records 5 to 7, the SIDs 105 to 107. They go into a
  // different list, which shows that the position is kept by the scanner and not taken from the
  // size of the list.
  engine.then({true, 8});
  ChannelList second;
  EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), second));
  EXPECT_EQ(sids(second), (std::vector<int>{105, 106, 107}));

  // The same total again: 8 less 8 leaves nothing to append, and the scan still succeeds.
  engine.then({true, 8});
  EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), second));
  EXPECT_EQ(second.size(), 3u);

  // Fewer than delivered: nothing.
  engine.then({true, 2});
  // A total of 2 after 8 delivered must not turn into a negative or wrapped number of new records.
  // The scan is still a success.
  EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), second));
  EXPECT_EQ(second.size(), 3u);
}

// Nothing of a failed scan is read, by the library nor by a trace that runs.
class ScannerFailedScan : public ::testing::TestWithParam<selvane::testing::tracing> {};

// Runs the test twice, because a running trace has its own reasons to look at the results and so
// could read what a failed scan left behind.
INSTANTIATE_TEST_SUITE_P(Tracing, ScannerFailedScan,
                         ::testing::Values(selvane::testing::tracing::off, selvane::testing::tracing::on),
                         selvane::testing::tracing_name);

TEST_P(ScannerFailedScan, AFailedScanChangesNothing) {
  FakeEngine fake;
  ScriptedScans engine(fake);
  const selvane::testing::TraceRunning trace(GetParam());
  CScanner scanner(false, false);
  scanner.CreateEnvironment(CDiseqTreeItem());
  ChannelList list;
  engine.then({true, 5});
  // Here the engine sets a count of 1000 over an array of 8 records. Reading by that count would
  // run into the guard page.
  engine.then({false, 0});
  engine.then({true, 8});

  EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), list));
  EXPECT_FALSE(scanner.ScanTrasponder(CTransponderInfo(), list));
  EXPECT_EQ(list.size(), 5u);
  EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), list));
  // The third scan reports 8 and adds 105 to 107, so the delivered count was still 5. Had the
  // failed scan moved it to 1000, these three would be lost.
  EXPECT_EQ(sids(list), (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107}));
  EXPECT_TRUE(fake.calls_to("Scanner_DestroyEnvironment").empty());  // the environment stays open
}

TEST(ScannerScan, TheEngineGetsTheResultsOfTheLastSuccessfulScanBack) {
  FakeEngine fake;
  auto records = result_records(3);
  std::vector<std::pair<TChannelInfoStruct*, std::int32_t>> handed;
  fake.Scanner_ScanTrasponder = [&](scan_environment*, TTransponderInfo4*, TChannelInfoStruct** results,
                                    std::int32_t* count) -> std::uint8_t {
    // Noted before the two variables are overwritten below, since they carry the previous results
    // in and the new ones out.
    handed.emplace_back(*results, *count);
    // The size already includes the current call, so the second scan is the one that fails.
    const bool ok = handed.size() != 2;
    *results = ok ? records.data() : nullptr;
    *count = ok ? 3 : 0;
    return ok;
  };
  CScanner scanner;
  ChannelList list;
  EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), list));
  EXPECT_FALSE(scanner.ScanTrasponder(CTransponderInfo(), list));
  EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), list));
  using Handed = std::pair<TChannelInfoStruct*, std::int32_t>;
  // The first scan starts from nothing. The third gets the array and count of the first, not the
  // null and 0 the failed second one wrote.
  EXPECT_EQ(handed, (std::vector<Handed>{{nullptr, 0}, {records.data(), 3}, {records.data(), 3}}));
}

TEST(ScannerScan, SuccessWithoutAnArrayReadsNothing) {
  FakeEngine fake;
  auto records = result_records(4);
  // Captured by reference, so changing it between the scans changes what the engine answers.
  bool with_array = false;
  fake.Scanner_ScanTrasponder = [&](scan_environment*, TTransponderInfo4*, TChannelInfoStruct** results,
                                    std::int32_t* count) -> std::uint8_t {
    *results = with_array ? records.data() : nullptr;
    *count = 4;
    return 1;
  };
  CScanner scanner;
  ChannelList list;
  // Success with a count of 4 but no array: the count alone must not lead to a read through the
  // null pointer.
  EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), list));
  EXPECT_TRUE(list.empty());
  with_array = true;
  EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), list));
  // All four arrive now, so the earlier count of 4 was not booked as delivered. Otherwise 4 less 4
  // would leave this list empty.
  EXPECT_EQ(sids(list), (std::vector<int>{100, 101, 102, 103}));
}

TEST(ScannerScan, OnlyExclusiveModeHandsTheTransponderOver) {
  FakeEngine fake;
  CTransponderInfo tr;
  // 12188000 is 0x00B9F960, which lies in the record as 60 F9 B9 00, lowest byte first.
  tr.m_Frequency = 12188000;
  for (const bool exclusive : {true, false}) {
    // The engine is shared by both passes; without this, at(0) below would find the scan of the
    // first pass again.
    fake.clear_calls();
    CScanner scanner(exclusive, false);
    ChannelList list;
    scanner.ScanTrasponder(tr, list);
    const auto call = fake.calls_to("Scanner_ScanTrasponder").at(0);
    if (exclusive) {
      // Checked with ASSERT so that the slices below are not taken from a record that is too
      // short.
      ASSERT_EQ(call.records.at(0).size(), 148u);
      EXPECT_EQ(slice(call.records[0], 100, 4), bytes({0x60, 0xF9, 0xB9, 0x00}));  // Frequency 12188000
      EXPECT_EQ(slice(call.records[0], 117, 4), bytes({0xFF, 0xFF, 0xFF, 0xFF}));  // TID -1, the default
    } else {
      EXPECT_TRUE(call.records.at(0).empty());
    }
  }
}

TEST(ScannerEnvironment, CreateHandsOverTheDishAndModes) {
  FakeEngine fake;
  // Starts out zeroed, so the expected null and zeros would also hold if the engine were never
  // called. The value 1 in single is what proves the call.
  struct {
    TChannelInfoStruct* channels;
    std::int32_t count;
    std::uint8_t exclusive, single;
  } seen{};
  fake.Scanner_CreateEnvironment = [&](TChannelInfoStruct* channels, std::int32_t count, TDiseqTreeItem*,
                                       std::uint8_t exclusive, std::uint8_t single) {
    seen = {channels, count, exclusive, single};
    return handle_a;
  };
  std::vector<scan_environment*> scanned_in;
  fake.Scanner_ScanTrasponder = [&](scan_environment* environment, TTransponderInfo4*, TChannelInfoStruct**,
                                    std::int32_t*) {
    scanned_in.push_back(environment);
    return std::uint8_t{1};
  };
  CDiseqTreeItem dish;
  dish.m_Position = 192;
  dish.m_DiseqPort = 3;
  // The two modes differ on purpose: passed on in the wrong order they would arrive as 1 and 0
  // instead of 0 and 1.
  CScanner scanner(false, true);
  scanner.CreateEnvironment(dish);

  EXPECT_EQ(seen.channels, nullptr);
  EXPECT_EQ(seen.count, 0);
  EXPECT_EQ(seen.exclusive, 0);
  EXPECT_EQ(seen.single, 1);
  // The records of a call follow its pointer arguments: 0 stands for the channel array, 1 for the
  // dish.
  const auto item = fake.calls_to("Scanner_CreateEnvironment").at(0).records.at(1);
  ASSERT_EQ(item.size(), 43u);
  EXPECT_EQ(slice(item, 0, 4), bytes({0xC0, 0, 0, 0}));  // Position 192
  EXPECT_EQ(item[41], 3);                                // Lnb.DiseqPort

  ChannelList list;
  scanner.ScanTrasponder(CTransponderInfo(), list);
  // The handle returned by the creation has to come back as the first argument of the scan.
  EXPECT_EQ(scanned_in, std::vector<scan_environment*>{handle_a});
}

TEST(ScannerEnvironment, DestroyClosesTheEnvironmentOnce) {
  FakeEngine fake;
  std::vector<scan_environment*> destroyed;
  fake.Scanner_DestroyEnvironment = [&](scan_environment* environment) { destroyed.push_back(environment); };
  CScanner scanner;
  scanner.DestroyEnvironment();  // none open
  EXPECT_TRUE(destroyed.empty());

  fake.Scanner_CreateEnvironment = [](TChannelInfoStruct*, std::int32_t, TDiseqTreeItem*, std::uint8_t,
                                      std::uint8_t) { return handle_a; };
  scanner.CreateEnvironment(CDiseqTreeItem());
  scanner.DestroyEnvironment();
  // The first call already gave up the handle, so this one must not reach the engine.
  scanner.DestroyEnvironment();
  EXPECT_EQ(destroyed, std::vector<scan_environment*>{handle_a});

  // A failed creation keeps no handle, so there is nothing to close.
  fake.Scanner_CreateEnvironment = nullptr;
  scanner.CreateEnvironment(CDiseqTreeItem());
  scanner.DestroyEnvironment();
  // Still the one call from before; the failed creation added none.
  EXPECT_EQ(destroyed.size(), 1u);
}

TEST(ScannerEnvironment, CreatingAnotherClosesTheOpenOneFirst) {
  FakeEngine fake;
  int created = 0;
  // The first creation gives handle_a and later ones handle_b, so the list of closed handles tells
  // which environment was closed when.
  fake.Scanner_CreateEnvironment = [&](TChannelInfoStruct*, std::int32_t, TDiseqTreeItem*, std::uint8_t,
                                       std::uint8_t) { return ++created == 1 ? handle_a : handle_b; };
  std::vector<scan_environment*> destroyed;
  fake.Scanner_DestroyEnvironment = [&](scan_environment* environment) { destroyed.push_back(environment); };
  CScanner scanner;
  scanner.CreateEnvironment(CDiseqTreeItem());
  scanner.CreateEnvironment(CDiseqTreeItem());
  EXPECT_EQ(fake.call_names(), (std::vector<std::string>{"Scanner_CreateEnvironment", "Scanner_DestroyEnvironment",
                                                         "Scanner_CreateEnvironment"}));
  scanner.DestroyEnvironment();
  // handle_a was closed by the second creation and handle_b by the explicit call, each one time.
  EXPECT_EQ(destroyed, (std::vector<scan_environment*>{handle_a, handle_b}));
}

// A channel on satellite position 130, LNB 258, of device D.
CChannel known_channel() {
  CChannel channel;
  channel.m_ID.m_SatPosition = 130;
  // 258 is 0x0102 and does not fit in one byte, so a test can tell the full value in the channel
  // record from the low byte, 2, in the dish.
  channel.m_ID.m_LNB = 258;
  channel.m_ID.m_SID = 28106;
  // Every byte differs, here and in m_DllID, so a wrong byte order or offset shows up in the
  // record.
  channel.m_ID.m_DevID.m_SubID = 0x01020304;
  channel.m_ID.m_DevID.m_Type = ETunerTypes::DVB_S;
  channel.m_ID.m_DevID.m_DllID = 0x1122334455667788;
  channel.m_Caption = u"Known";
  return channel;
}

// An engine that keeps one result array per environment, as a real one
// does, and reports all of its records after every scan; what it is handed
// as the previous results is noted per scan.
class EnginePerEnvironment {
 public:
  // The lambdas hold a pointer to this object, so it must not be moved and has to live as long as
  // scanners call the engine.
  explicit EnginePerEnvironment(FakeEngine& fake) {
    fake.Scanner_CreateEnvironment = [this](TChannelInfoStruct*, std::int32_t, TDiseqTreeItem*, std::uint8_t,
                                            std::uint8_t) {
      arrays_.push_back(result_records(17));
      // The handle is the number of the environment, counted from 1 so that the first one is not
      // null. Environment 2 is therefore arrays_[1].
      return reinterpret_cast<scan_environment*>(arrays_.size());
    };
    fake.Scanner_ScanTrasponder = [this](scan_environment* environment, TTransponderInfo4*,
                                         TChannelInfoStruct** results, std::int32_t* count) -> std::uint8_t {
      // Has to come before the assignments below, which replace the previous results with the new
      // ones.
      handed.emplace_back(*results, *count);
      scanned_in.push_back(reinterpret_cast<std::uintptr_t>(environment));
      const auto index = reinterpret_cast<std::uintptr_t>(environment);
      // A scan without an environment arrives as 0 and fails, as does a number that was never
      // given out.
      if (index == 0 || index > arrays_.size()) return 0;
      *results = arrays_[index - 1].data();
      *count = 17;
      return 1;
    };
    fake.Scanner_DestroyEnvironment = [this](scan_environment* environment) {
      // Only noted: the array stays, so numbers are not used again and a later environment always
      // gets a higher one.
      destroyed.push_back(reinterpret_cast<std::uintptr_t>(environment));
    };
  }
  std::vector<std::pair<TChannelInfoStruct*, std::int32_t>> handed;
  std::vector<std::uintptr_t> scanned_in;
  std::vector<std::uintptr_t> destroyed;

 private:
  // A deque leaves its elements in place when it grows at the end, so arrays already handed to a
  // scanner stay valid when another environment is created.
  std::deque<std::vector<TChannelInfoStruct>> arrays_;
};

TEST(ScannerEnvironment, AnotherEnvironmentStartsFromNoResults) {
  FakeEngine fake;
  EnginePerEnvironment engine(fake);
  CScanner scanner(true, false);
  for (int round = 0; round < 2; ++round) {
    // Each round looks only at its own scan, so handed[0] below belongs to the environment just
    // created.
    engine.handed.clear();
    scanner.CreateEnvironment(CDiseqTreeItem());
    ChannelList list;
    EXPECT_TRUE(scanner.ScanTrasponder(CTransponderInfo(), list));
    // Had the delivered count of 17 survived from round 0, round 1 would append 17 less 17, that
    // is nothing.
    EXPECT_EQ(list.size(), 17u) << "environment " << round;
    ASSERT_EQ(engine.handed.size(), 1u);
    EXPECT_EQ(engine.handed[0].first, nullptr) << "environment " << round;
    EXPECT_EQ(engine.handed[0].second, 0) << "environment " << round;
    scanner.DestroyEnvironment();
  }
}

TEST(ScannerCopies, ACopyOpeningItsOwnLeavesTheSharedEnvironmentOpen) {
  for (const bool by_update : {false, true}) {
    FakeEngine fake;
    EnginePerEnvironment engine(fake);
    CScanner original(true, false);
    original.CreateEnvironment(CDiseqTreeItem());  // environment 1
    // The copy refers to the same environment 1; no new one is created for it.
    CScanner copy = original;
    CChannel updated;
    if (by_update)
      EXPECT_TRUE(copy.UpdateChannel(known_channel(), updated));  // opens and closes 2
    else
      copy.CreateEnvironment(CDiseqTreeItem());  // 2
    // Environment 1 must be missing here in both cases. The copy lets go of it, but the original
    // still uses it.
    EXPECT_EQ(engine.destroyed, by_update ? std::vector<std::uintptr_t>{2} : std::vector<std::uintptr_t>{});

    ChannelList list;
    EXPECT_TRUE(original.ScanTrasponder(CTransponderInfo(), list));
    EXPECT_EQ(list.size(), 17u);
    original.DestroyEnvironment();
    copy.DestroyEnvironment();
    // After an update 2 is already closed and only 1 is left. Otherwise the original closes 1
    // first and the copy then closes its own 2.
    EXPECT_EQ(engine.destroyed, by_update ? (std::vector<std::uintptr_t>{2, 1}) : (std::vector<std::uintptr_t>{1, 2}));
  }
}

TEST(ScannerCopies, TheSharedEnvironmentIsClosedOnceForAll) {
  FakeEngine fake;
  EnginePerEnvironment engine(fake);
  CScanner original(true, false);
  original.CreateEnvironment(CDiseqTreeItem());
  CScanner copy = original;
  CScanner assigned;
  assigned = original;
  copy.DestroyEnvironment();
  original.DestroyEnvironment();
  assigned.CreateEnvironment(CDiseqTreeItem());
  assigned.DestroyEnvironment();
  // Three scanners held environment 1, yet it appears one time, and before the 2 that the assigned
  // scanner opened for itself.
  EXPECT_EQ(engine.destroyed, (std::vector<std::uintptr_t>{1, 2}));

  // The original's scan no longer reaches the closed environment.
  ChannelList list;
  // The original now hands over a null handle, which this engine notes as 0 and answers with
  // failure.
  EXPECT_FALSE(original.ScanTrasponder(CTransponderInfo(), list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(engine.scanned_in, std::vector<std::uintptr_t>{0});
}


// An engine for UpdateChannel, which opens an environment with one known channel, scans once and
// reads one record back. The answer_ members are read at the time of the scan, so a test can
// change them between calls. The checks inside the scan lambda apply to every test of the fixture.
class ScannerUpdate : public ::testing::Test {
 protected:
  ScannerUpdate() {
    updated_record_ = result_records(1).at(0);
    updated_record_.Caption.write(u"Updated");
    fake_.Scanner_CreateEnvironment = [this](TChannelInfoStruct* channels, std::int32_t count, TDiseqTreeItem*,
                                             std::uint8_t, std::uint8_t) {
      created_count_ = count;
      // Copied during the call, because the pointer need not be valid once the creation returns.
      if (channels != nullptr) known_record_ = bytes_of(*channels);
      return handle_b;
    };
    fake_.Scanner_ScanTrasponder = [this](scan_environment* environment, TTransponderInfo4* transponder,
                                          TChannelInfoStruct** results, std::int32_t* count) -> std::uint8_t {
      EXPECT_EQ(environment, handle_b);
      // No transponder is handed over, even by a scanner in exclusive mode.
      EXPECT_EQ(transponder, nullptr);
      EXPECT_EQ(*results, nullptr);
      // Unlike a new series, which starts from a count of 0, the update starts from the 1 known
      // channel, still without an array.
      EXPECT_EQ(*count, 1);
      *results = answer_record_ ? &updated_record_ : nullptr;
      *count = answer_count_;
      return answer_ok_;
    };
  }

  FakeEngine fake_;
  TChannelInfoStruct updated_record_{};
  // -1 is no count a creation would pass, so a creation that never happened cannot be mistaken for
  // one.
  std::int32_t created_count_ = -1;
  std::vector<std::uint8_t> known_record_;
  bool answer_ok_ = true;
  bool answer_record_ = true;
  std::int32_t answer_count_ = 1;
};

TEST_F(ScannerUpdate, BuildsTheDishFromTheChannel) {
  CScanner scanner(true, true);
  CChannel updated;
  scanner.UpdateChannel(known_channel(), updated);

  EXPECT_EQ(created_count_, 1);
  ASSERT_EQ(known_record_.size(), 884u);
  EXPECT_EQ(slice(known_record_, 0, 2), bytes({0x74, 0x03}));  // Length 884
  // Lowest byte first: 28106 is 0x6DCA, 130 is 0x0082 and 258 is 0x0102.
  EXPECT_EQ(slice(known_record_, 4, 6), bytes({0xCA, 0x6D,     // SID 28106
                                               0x82, 0x00,     // SatPosition 130
                                               0x02, 0x01}));  // LNB 258
  const auto dish = fake_.calls_to("Scanner_CreateEnvironment").at(0).records.at(1);
  ASSERT_EQ(dish.size(), 43u);
  EXPECT_EQ(slice(dish, 0, 4), bytes({0x82, 0, 0, 0}));  // Position 130
  EXPECT_TRUE(all_zero(dish, 4, 2));                     // bForce22Khz, b22KhzValue
  EXPECT_EQ(slice(dish, 6, 13), bytes({0x04, 0x03, 0x02, 0x01,                             // DeviceID.SubID
                                       0x02,                                               // DeviceID.Type
                                       0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));  // DeviceID.DllID
  // Bytes 19 to 40: a channel does not give these settings, so they have to be zero and not left
  // uninitialised.
  EXPECT_TRUE(all_zero(dish, 19, 41 - 19));  // positioner, LNB kind, oscillators, switch, power
  EXPECT_EQ(dish[41], 2);                    // Lnb.DiseqPort, low 8 bits of 258
  EXPECT_EQ(dish[42], 0);                    // Lnb.DiseqType
}

TEST_F(ScannerUpdate, ReadsTheUpdatedRecordAndClosesItsEnvironment) {
  CScanner scanner;
  CChannel updated;
  // Set beforehand to show that the update writes over the channel's data but leaves the tag as it
  // was.
  updated.m_Tag = 77;
  EXPECT_TRUE(scanner.UpdateChannel(known_channel(), updated));
  EXPECT_EQ(updated.m_Caption, u"Updated");
  EXPECT_EQ(updated.m_ID.m_SID, 100);
  EXPECT_EQ(updated.m_Tag, 77);
  EXPECT_EQ(fake_.call_names(), (std::vector<std::string>{"Scanner_CreateEnvironment", "Scanner_ScanTrasponder",
                                                          "Scanner_DestroyEnvironment"}));
  // Emptied so that the check below sees only what DestroyEnvironment calls.
  fake_.clear_calls();
  scanner.DestroyEnvironment();  // nothing left open
  EXPECT_TRUE(fake_.calls().empty());

  // The known channel and the result may be one object.
  CChannel same = known_channel();
  EXPECT_TRUE(scanner.UpdateChannel(same, same));
  EXPECT_EQ(same.m_Caption, u"Updated");
  // The caption starts at byte 18 with two bytes per character, so "Known" takes 10 bytes. Finding
  // it here shows the input was read before the result was written over it.
  EXPECT_EQ(slice(known_record_, 18, 10), bytes({'K', 0, 'n', 0, 'o', 0, 'w', 0, 'n', 0}));  // Caption sent
}

TEST_F(ScannerUpdate, WithoutAnUpdatedRecordTheChannelStaysUntouched) {
  // Each row breaks one condition of success: the answer, the array, or a count of at least 1,
  // with 0 and -1 as the failing counts.
  const struct {
    bool ok;
    bool record;
    std::int32_t count;
  } cases[] = {{false, true, 1}, {true, false, 1}, {true, true, 0}, {true, true, -1}};
  for (const auto& c : cases) {
    answer_ok_ = c.ok, answer_record_ = c.record, answer_count_ = c.count;
    fake_.clear_calls();
    CScanner scanner;
    CChannel untouched = known_channel();
    EXPECT_FALSE(scanner.UpdateChannel(known_channel(), untouched));
    EXPECT_EQ(untouched.m_Caption, u"Known");
    // The environment is closed on the failing paths too, and the same count after
    // DestroyEnvironment shows that no handle was left behind.
    EXPECT_EQ(fake_.calls_to("Scanner_DestroyEnvironment").size(), 1u);
    scanner.DestroyEnvironment();
    EXPECT_EQ(fake_.calls_to("Scanner_DestroyEnvironment").size(), 1u);
  }
}

TEST(ScannerUpdateInASeries, ClosesTheOpenEnvironmentAndLeavesTheDeliveryAlone) {
  FakeEngine fake;
  auto records = result_records(8);
  std::int32_t reported = 5;
  scan_environment* next_environment = handle_a;
  fake.Scanner_CreateEnvironment = [&](TChannelInfoStruct*, std::int32_t, TDiseqTreeItem*, std::uint8_t,
                                       std::uint8_t) { return next_environment; };
  // Tells the update from the series by its handle: handle_b reports 1 record, anything else
  // reports the current total.
  fake.Scanner_ScanTrasponder = [&](scan_environment* environment, TTransponderInfo4*,
                                    TChannelInfoStruct** results, std::int32_t* count) -> std::uint8_t {
    *results = records.data();
    *count = environment == handle_b ? 1 : reported;
    return 1;
  };
  std::vector<scan_environment*> destroyed;
  fake.Scanner_DestroyEnvironment = [&](scan_environment* environment) { destroyed.push_back(environment); };

  CScanner scanner;
  scanner.CreateEnvironment(CDiseqTreeItem());
  ChannelList list;
  scanner.ScanTrasponder(CTransponderInfo(), list);

  next_environment = handle_b;
  CChannel updated;
  EXPECT_TRUE(scanner.UpdateChannel(known_channel(), updated));
  EXPECT_EQ(updated.m_ID.m_SID, 100);
  // handle_a belonged to the series and is closed by the update, which then closes its own
  // handle_b.
  EXPECT_EQ(destroyed, (std::vector<scan_environment*>{handle_a, handle_b}));

  // The series goes on where it stood (this engine answers without an
  // environment too); an environment opened anew starts a series of its own.
  reported = 8;
  // 8 less the 5 delivered before the update adds 105 to 107. Had the update's count of 1 replaced
  // the 5, records 101 to 104 would be delivered twice.
  scanner.ScanTrasponder(CTransponderInfo(), list);
  EXPECT_EQ(sids(list), (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107}));
  next_environment = handle_a;
  scanner.CreateEnvironment(CDiseqTreeItem());
  ChannelList fresh;
  scanner.ScanTrasponder(CTransponderInfo(), fresh);
  EXPECT_EQ(sids(fresh), (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107}));
}

TEST(ScannerPmtParser, HandsTheEngineAChannelRecordToFill) {
  FakeEngine fake;
  // With no answer set the fake engine reports no channel, which comes back as a null pointer.
  EXPECT_EQ(CScanner::GetPlayTimePmtParserCurrentChannelInfo(), nullptr);
  const auto call = fake.calls_to("Scanner_PlayTimePmtParser_GetChannel").at(0);
  ASSERT_EQ(call.records.at(0).size(), 884u);
  EXPECT_EQ(slice(call.records[0], 0, 2), bytes({0x74, 0x03}));  // Length 884
  // 2 bytes of length and 882 of zero make up the 884, so the engine gets a record with nothing
  // but its length set.
  EXPECT_TRUE(all_zero(call.records[0], 2, 882));

  fake.Scanner_PlayTimePmtParser_GetChannel = [](TChannelInfoStruct* rec) {
    rec->SID = 28006;
    rec->Caption.write(u"ZDF");
    return std::uint8_t{1};
  };
  const auto channel = CScanner::GetPlayTimePmtParserCurrentChannelInfo();
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->m_ID.m_SID, 28006);
  EXPECT_EQ(channel->m_Caption, u"ZDF");
}

TEST(ScannerControl, PassesCallsAndAnswersThrough) {
  FakeEngine fake;
  // 2 and not 1, because any answer other than zero has to count as true.
  fake.Scanner_PlayTimePmtParser_UpdateCurrentChannel = [] { return std::uint8_t{2}; };
  // Being const, this object also requires that Terminate can be called on a const scanner.
  const CScanner scanner;
  scanner.Terminate();
  CScanner::StopProccessesBeforScanner();
  EXPECT_TRUE(CScanner::UpdateCurrentChannelFromPlayTimePmtTable());
  EXPECT_EQ(fake.call_names(),
            (std::vector<std::string>{"Scanner_Terminated", "Scanner_StopProccessesBeforScanner",
                                      "Scanner_PlayTimePmtParser_UpdateCurrentChannel"}));
}

}  // namespace
}  // namespace SelvaneEngine
