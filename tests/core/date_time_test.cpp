// SPDX-License-Identifier: MIT
#include "selvane/core/date_time.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace selvane {
namespace {

struct CivilCase {
  CivilTime civil;
  std::int64_t ticks;
};

TEST(DateTime, CivilFieldsAndTicksAgree) {
  const CivilCase cases[] = {
      {{1, 1, 1, 0, 0, 0, 0}, 0},
      {{1601, 1, 1, 0, 0, 0, 0}, DateTime::filetime_origin.count()},
      {{1970, 1, 1, 0, 0, 0, 0}, DateTime::unix_origin.count()},
      // 2000-02-29 is a leap day of a year divisible by 400.
      {{2000, 2, 29, 12, 34, 56, 7'890'000}, 630'874'244'967'890'000},
      {{9999, 12, 31, 23, 59, 59, 9'999'999}, 3'155'378'975'999'999'999},
  };
  for (const auto& c : cases) {
    const DateTime t = DateTime::from_civil(c.civil, DateTimeKind::Utc);
    EXPECT_EQ(t.ticks().count(), c.ticks) << c.civil.year;
    EXPECT_EQ(DateTime(Ticks{c.ticks}, DateTimeKind::Local).civil(), c.civil) << c.civil.year;
  }
}

// Every count a timestamp can hold has its calendar fields, which give the
// count back; the lowest lies in year -29,227 and the highest in 29,228.
TEST(DateTime, EveryCountHasCalendarFieldsThatGiveItBack) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  const CivilCase cases[] = {
      {{-29227, 4, 19, 21, 11, 54, 5'224'192}, lowest},
      {{-29227, 4, 19, 21, 11, 54, 5'224'193}, lowest + 1},
      {{0, 12, 31, 23, 59, 59, 9'999'999}, -1},
      {{1, 1, 1, 0, 0, 0, 0}, 0},
      {{9999, 12, 31, 23, 59, 59, 9'999'999}, DateTime::last_instant.count()},
      {{10000, 1, 1, 0, 0, 0, 0}, DateTime::last_instant.count() + 1},
      {{29228, 9, 14, 2, 48, 5, 4'775'806}, highest - 1},
      {{29228, 9, 14, 2, 48, 5, 4'775'807}, highest},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTime(Ticks{c.ticks}, DateTimeKind::Utc).civil(), c.civil) << c.ticks;
    EXPECT_EQ(DateTime::from_civil(c.civil, DateTimeKind::Local).ticks().count(), c.ticks) << c.ticks;
  }
}

// Fields beyond the counts give the nearest count, never one that wrapped.
TEST(DateTime, FieldsBeyondTheCountsGiveTheNearestOne) {
  constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  const CivilCase cases[] = {
      {{most, most, most, most, most, most, most}, highest},
      {{29228, 9, 14, 2, 48, 5, 4'775'808}, highest},
      {{29229, 1, 1, 0, 0, 0, 0}, highest},
      {{1, 1, 1, most, 0, 0, 0}, highest},
      {{least, least, least, least, least, least, least}, lowest},
      {{-29227, 4, 19, 21, 11, 54, 5'224'191}, lowest},
      {{-29228, 1, 1, 0, 0, 0, 0}, lowest},
      {{1, 1, 1, 0, 0, 0, least}, std::int64_t{least}},
      // Far fields that carry back into the counts.
      {{29229, 1, 1, -24 * 200, 0, 0, 0},
       DateTime::from_civil({29228, 6, 15, 0, 0, 0, 0}, DateTimeKind::Utc).ticks().count()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DateTime::from_civil(c.civil, DateTimeKind::Utc).ticks().count(), c.ticks) << c.civil.year;
}

TEST(DateTime, MonthsCarryOverAndCenturiesAreNotLeapYears) {
  const CivilTime thirteenth{2023, 13, 1, 0, 0, 0, 0};
  EXPECT_EQ(DateTime::from_civil(thirteenth, DateTimeKind::Utc).civil(),
            (CivilTime{2024, 1, 1, 0, 0, 0, 0}));
  // 1900 is divisible by 100 but not by 400, so February has 28 days and the 29th becomes 1 March.
  const CivilTime after_february{1900, 2, 29, 0, 0, 0, 0};
  EXPECT_EQ(DateTime::from_civil(after_february, DateTimeKind::Utc).civil(),
            (CivilTime{1900, 3, 1, 0, 0, 0, 0}));
}

TEST(DateTime, ArithmeticKeepsTheKind) {
  const DateTime t(Ticks{100}, DateTimeKind::Local);
  const DateTime later = t + std::chrono::seconds(1);
  // One second is 10,000,000 ticks, so 100 becomes 10,000,100.
  EXPECT_EQ(later.ticks().count(), 10'000'100);
  EXPECT_EQ(later.kind(), DateTimeKind::Local);
  EXPECT_EQ((later - t).count(), 10'000'000);
}

}  // namespace
}  // namespace selvane
