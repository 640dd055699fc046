// SPDX-License-Identifier: MIT
#include "selvane/media/playback.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using selvane::CivilTime;
using selvane::DateTime;
using selvane::DateTimeKind;
using selvane::testing::FakeEngine;
using selvane::testing::fill_record;
using selvane::testing::put_le;

FILETIME filetime(std::uint64_t count) {
  return FILETIME{static_cast<DWORD>(count), static_cast<DWORD>(count >> 32)};
}

// The FILETIME count of a UTC calendar time.
std::uint64_t count_of(const CivilTime& utc) {
  return static_cast<std::uint64_t>(
      (DateTime::from_civil(utc, DateTimeKind::Utc).ticks() - DateTime::filetime_origin).count());
}

DateTime convert(std::uint64_t count) {
  const FILETIME ft = filetime(count);
  return CPlayback::ConvertToDateTime(&ft);
}

#if !defined(_WIN32)
// Puts the process in the time zone `tz` for the test's lifetime.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};
#else
// The system's own conversion of the same instant, to the millisecond, with
// the ticks below the millisecond from the count. West of Greenwich Windows
// converts no instant whose local time falls before 1601; there the zone's
// offset is taken a day later, where the same rule holds.
CivilTime system_local(std::uint64_t count) {
  constexpr std::uint64_t day = 86'400ULL * 10'000'000;
  for (std::uint64_t shift : {std::uint64_t{0}, day}) {
    const FILETIME ft = filetime(count + shift);
    SYSTEMTIME utc{}, local{};
    if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) continue;
    const CivilTime wall{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                         local.wMilliseconds * 10'000 + static_cast<std::int32_t>(count % 10'000)};
    return (DateTime::from_civil(wall, DateTimeKind::Local) - selvane::Ticks{static_cast<std::int64_t>(shift)})
        .civil();
  }
  ADD_FAILURE() << "the system converts neither " << count << " nor a day later";
  return {};
}
#endif

TEST(PlaybackTime, TheZeroFiletimeIsTheZeroTimestamp) {
  EXPECT_EQ(convert(0), DateTime());
  EXPECT_EQ(convert(0).ticks().count(), 0);
}

TEST(PlaybackTime, FiletimesBecomeLocalWallClockTime) {
  const std::uint64_t summer = count_of({2020, 7, 1, 12, 0, 0, 0});
  const std::uint64_t winter = count_of({2020, 1, 15, 12, 0, 0, 0});
  const std::uint64_t counts[] = {1, 0x80000000ULL, summer, winter};
#if !defined(_WIN32)
  const TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");  // +1, +2 from March to October
  const CivilTime expected[] = {
      {1601, 1, 1, 1, 0, 0, 1},            // low half 1: one tick past 1601, +1 hour
      {1601, 1, 1, 1, 3, 34, 7'483'648},   // low half 2^31, read unsigned
      {2020, 7, 1, 14, 0, 0, 0},           // summer time at that instant
      {2020, 1, 15, 13, 0, 0, 0},          // winter time at that instant
  };
#else
  const CivilTime expected[] = {system_local(counts[0]), system_local(counts[1]), system_local(counts[2]),
                                system_local(counts[3])};
#endif
  for (std::size_t i = 0; i < 4; ++i) {
    const DateTime t = convert(counts[i]);
    EXPECT_EQ(t.kind(), DateTimeKind::Local) << i;
    EXPECT_EQ(t.civil(), expected[i]) << i;
  }
}

// Real zones, each with its Windows bias (minutes behind UTC) and instants:
// the UTC time, the local time Windows gives, and where the posix layer
// differs, the local time of tzdata's history, which Windows does not know.
// Before a zone's first transition, where tzdata has the city's local mean
// time, both give today's rule, daylight saving included.
struct ZoneInstant {
  CivilTime utc;
  CivilTime local;
  std::optional<CivilTime> posix_local;
};
struct Zone {
  const char* name;
  LONG windows_bias;
  std::vector<ZoneInstant> instants;
};

const std::vector<Zone>& zones() {
  static const std::vector<Zone> all = {
      {"Europe/Berlin",
       -60,
       {
           {{1601, 1, 1, 0, 0, 0, 1}, {1601, 1, 1, 1, 0, 0, 1}, std::nullopt},  // not 00:53:28 local mean time
           {{1601, 7, 1, 12, 0, 0, 0}, {1601, 7, 1, 14, 0, 0, 0}, std::nullopt},    // summer time by today's rule
           {{1750, 12, 24, 18, 30, 15, 1}, {1750, 12, 24, 19, 30, 15, 1}, std::nullopt},
           {{1893, 3, 31, 23, 6, 31, 0}, {1893, 4, 1, 1, 6, 31, 0}, std::nullopt},  // the last second of mean time
           {{1893, 3, 31, 23, 6, 32, 0}, {1893, 4, 1, 1, 6, 32, 0}, CivilTime{1893, 4, 1, 0, 6, 32, 0}},
           {{1900, 7, 1, 0, 0, 0, 0}, {1900, 7, 1, 2, 0, 0, 0}, CivilTime{1900, 7, 1, 1, 0, 0, 0}},  // no summer time then
           {{2020, 1, 15, 12, 0, 0, 0}, {2020, 1, 15, 13, 0, 0, 0}, std::nullopt},
           {{2020, 7, 1, 12, 0, 0, 0}, {2020, 7, 1, 14, 0, 0, 0}, std::nullopt},
           // Past 9999 on the wall clock: the last instant a timestamp holds.
           {{9999, 12, 31, 23, 30, 0, 0}, {9999, 12, 31, 23, 59, 59, 9'999'999}, std::nullopt},
           {{9999, 12, 31, 23, 59, 59, 9'999'999}, {9999, 12, 31, 23, 59, 59, 9'999'999}, std::nullopt},
       }},
      {"America/New_York",
       300,
       {
           // Windows converts no local time before 1601; the library takes
           // the offset a day later.
           {{1601, 1, 1, 0, 0, 0, 1}, {1600, 12, 31, 19, 0, 0, 1}, std::nullopt},
           {{1601, 7, 1, 12, 0, 0, 0}, {1601, 7, 1, 8, 0, 0, 0}, std::nullopt},
           {{1850, 3, 1, 6, 0, 0, 0}, {1850, 3, 1, 1, 0, 0, 0}, std::nullopt},
           {{2020, 1, 15, 12, 0, 0, 0}, {2020, 1, 15, 7, 0, 0, 0}, std::nullopt},
           {{2020, 7, 1, 12, 0, 0, 0}, {2020, 7, 1, 8, 0, 0, 0}, std::nullopt},
           {{9999, 12, 31, 23, 59, 59, 9'999'999}, {9999, 12, 31, 18, 59, 59, 9'999'999}, std::nullopt},
       }},
      {"Asia/Kolkata",
       -330,
       {
           {{1601, 1, 1, 0, 0, 0, 1}, {1601, 1, 1, 5, 30, 0, 1}, std::nullopt},  // not 05:53:28
           {{1800, 6, 15, 20, 0, 0, 0}, {1800, 6, 16, 1, 30, 0, 0}, std::nullopt},
           {{1900, 1, 1, 0, 0, 0, 0}, {1900, 1, 1, 5, 30, 0, 0}, CivilTime{1900, 1, 1, 5, 21, 10, 0}},  // Madras time
           {{2020, 7, 1, 12, 0, 0, 0}, {2020, 7, 1, 17, 30, 0, 0}, std::nullopt},
           {{9999, 12, 31, 18, 29, 59, 9'999'999}, {9999, 12, 31, 23, 59, 59, 9'999'999}, std::nullopt},
           {{9999, 12, 31, 18, 30, 0, 0}, {9999, 12, 31, 23, 59, 59, 9'999'999}, std::nullopt},
       }},
      {"Australia/Adelaide",
       -570,
       {
           {{1601, 1, 1, 0, 0, 0, 1}, {1601, 1, 1, 10, 30, 0, 1}, std::nullopt},  // summer in the south
           {{1601, 7, 1, 12, 0, 0, 0}, {1601, 7, 1, 21, 30, 0, 0}, std::nullopt},
           {{1897, 7, 1, 0, 0, 0, 0}, {1897, 7, 1, 9, 30, 0, 0}, CivilTime{1897, 7, 1, 9, 0, 0, 0}},  // +9:00 then
           {{2020, 1, 15, 12, 0, 0, 0}, {2020, 1, 15, 22, 30, 0, 0}, std::nullopt},
           {{2020, 7, 1, 12, 0, 0, 0}, {2020, 7, 1, 21, 30, 0, 0}, std::nullopt},
           {{9999, 12, 31, 23, 59, 59, 9'999'999}, {9999, 12, 31, 23, 59, 59, 9'999'999}, std::nullopt},
       }},
  };
  return all;
}

std::string text_of(const CivilTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%07d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.fraction);
  return text;
}

void expect_zone_instants(const Zone& zone) {
  for (const ZoneInstant& instant : zone.instants) {
    const DateTime t = convert(count_of(instant.utc));
#if defined(_WIN32)
    const CivilTime expected = instant.local;
#else
    const CivilTime expected = instant.posix_local.value_or(instant.local);
#endif
    EXPECT_EQ(t.kind(), DateTimeKind::Local);
    EXPECT_EQ(text_of(t.civil()), text_of(expected)) << zone.name << " at " << text_of(instant.utc) << " UTC";
  }
}

#if !defined(_WIN32)
TEST(PlaybackTimeZones, OldDatesTakeTheZonesRuleOfTodayAsWindowsDoes) {
  for (const Zone& zone : zones()) {
    const TimeZone in_zone(zone.name);
    expect_zone_instants(zone);
  }
}
#else
// Wine takes its zone from the TZ of the environment it starts in, and so
// does every process it starts; ./dev runs this test under each zone.
TEST(PlaybackTimeZones, OldDatesTakeTheZonesRuleOfTodayAsWindowsDoes) {
  const char* tz = std::getenv("TZ");
  const Zone* zone = nullptr;
  std::string names;
  for (const Zone& z : zones()) {
    if (tz != nullptr && std::string(tz) == z.name) zone = &z;
    names.append(" ").append(z.name);
  }
  if (zone == nullptr) GTEST_SKIP() << "start Wine with TZ set to one of" << names;
  TIME_ZONE_INFORMATION info{};
  ASSERT_NE(GetTimeZoneInformation(&info), TIME_ZONE_ID_INVALID);
  ASSERT_EQ(info.Bias, zone->windows_bias) << "the system does not run in " << zone->name;
  expect_zone_instants(*zone);
}
#endif

TEST(PlaybackTime, CountsPastTheCalendarGiveTheZeroTimestamp) {
  const std::uint64_t past_9999 = count_of({10000, 1, 1, 0, 0, 0, 0});
  for (std::uint64_t count : {past_9999, std::uint64_t{1} << 63, ~std::uint64_t{0}})
    EXPECT_EQ(convert(count), DateTime()) << count;
}

TEST(PlaybackStatus, FailureGivesTheDefaultStatus) {
  FakeEngine fake;
  fake.Playback_Nav_GetTimeShiftStatus = [](TTimeShiftStatus* rec) -> std::uint8_t {
    fill_record(rec, std::vector<std::uint8_t>(33, 0x11));
    return 0;
  };
  const auto status = CPlayback::NavGetTimeShiftStatus();
  EXPECT_EQ(status.m_BeginTime, DateTime());
  EXPECT_EQ(status.m_RecordTime, DateTime());
  EXPECT_FALSE(status.m_bIsFilePlayback);
  EXPECT_EQ(status.m_PB_End, 0);
  EXPECT_EQ(status.m_PB_Current, 0);
}

TEST(PlaybackStatus, FilePlaybackReadsThePositions) {
  FakeEngine fake;
  std::vector<std::uint8_t> rec(33, 0);
  put_le<std::uint64_t>(rec, 0, 1);                     // BeginTime, not read in file playback
  put_le<std::int64_t>(rec, 8, 1'234'567'890'123LL);    // PB_End
  put_le<std::int64_t>(rec, 16, -5);                    // PB_Current
  put_le<std::uint64_t>(rec, 24, 1);                    // RecordTime, not read
  rec[32] = 2;                                          // bIsFilePlayback, non-zero
  fake.Playback_Nav_GetTimeShiftStatus = [&](TTimeShiftStatus* r) -> std::uint8_t {
    fill_record(r, rec);
    return 1;
  };
  const auto status = CPlayback::NavGetTimeShiftStatus();
  EXPECT_TRUE(status.m_bIsFilePlayback);
  EXPECT_EQ(status.m_PB_End, 1'234'567'890'123LL);
  EXPECT_EQ(status.m_PB_Current, -5);
  EXPECT_EQ(status.m_BeginTime, DateTime());
  EXPECT_EQ(status.m_ViewTime, DateTime());
  EXPECT_EQ(status.m_RecordTime, DateTime());
}

TEST(PlaybackStatus, TimeShiftConvertsTheFourTimesInOrder) {
  FakeEngine fake;
  const std::uint64_t begin = 0, end = 1, view = 0x80000000ULL, record = 10'000'000ULL * 3600;
  std::vector<std::uint8_t> rec(33, 0);
  put_le<std::uint64_t>(rec, 0, begin);    // BeginTime
  put_le<std::uint64_t>(rec, 8, end);      // EndTime
  put_le<std::uint64_t>(rec, 16, view);    // ViewTime
  put_le<std::uint64_t>(rec, 24, record);  // RecordTime
  rec[32] = 0;                             // bIsFilePlayback
  fake.Playback_Nav_GetTimeShiftStatus = [&](TTimeShiftStatus* r) -> std::uint8_t {
    fill_record(r, rec);
    return 1;
  };
  const auto status = CPlayback::NavGetTimeShiftStatus();
  EXPECT_FALSE(status.m_bIsFilePlayback);
  EXPECT_EQ(status.m_BeginTime, DateTime());
  EXPECT_EQ(status.m_EndTime, convert(end));
  EXPECT_EQ(status.m_ViewTime, convert(view));
  EXPECT_EQ(status.m_RecordTime, convert(record));
  EXPECT_EQ((status.m_ViewTime - status.m_EndTime).count(), 0x80000000LL - 1);
  EXPECT_EQ(status.m_PB_End, 0);
  EXPECT_EQ(status.m_PB_Current, 0);
}

TEST(PlaybackControl, CallsPassThroughUnchanged) {
  FakeEngine fake;
  const char16_t* played = u"unset";
  std::u16string played_text;
  fake.Playback_Play = [&](const char16_t* name) -> std::uint8_t {
    played = name;
    if (name != nullptr) played_text = name;
    return 1;
  };
  fake.Playback_IsRun = [] { return 3; };
  fake.Playback_First = [] { return 1; };
  fake.Playback_Last = [] { return 0; };
  std::int32_t shift = 0;
  fake.Playback_Nav_ChangePosition = [&](std::int32_t s) { shift = s; };

  EXPECT_TRUE(CPlayback::Play(u"C:\\rec\\film.ts"));
  EXPECT_EQ(played_text, u"C:\\rec\\film.ts");
  EXPECT_TRUE(CPlayback::Play(std::nullopt));
  EXPECT_EQ(played, nullptr);
  EXPECT_TRUE(CPlayback::IsRun());
  EXPECT_TRUE(CPlayback::NavToBegin());
  EXPECT_FALSE(CPlayback::NavToEnd());
  CPlayback::NavChangePosition(-30);
  EXPECT_EQ(shift, -30);
  fake.clear_calls();
  CPlayback::Pause();
  CPlayback::Stop();
  EXPECT_EQ(fake.call_names(), (std::vector<std::string>{"Playback_Pause", "Playback_Stop"}));
}

TEST(PlaybackControl, ModeNumbersPassUnchanged) {
  FakeEngine fake;
  for (std::int32_t mode : {0, 1, 2, 3, 99}) {
    fake.Playback_GetStatus = [mode] { return mode; };
    EXPECT_EQ(static_cast<std::int32_t>(CPlayback::GetMode()), mode);
  }
  fake.Playback_GetStatus = [] { return 3; };
  EXPECT_EQ(CPlayback::GetMode(), CPlayback::EMode::PlaybackPause);
}

}  // namespace
}  // namespace SelvaneEngine
