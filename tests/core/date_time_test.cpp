/*
 * Checks DateTime's conversion between calendar fields and 100-nanosecond ticks counted from
 * 0001-01-01, in both directions, then its carrying of excess fields and its arithmetic. Ticks and
 * kind are independent: the conversions give the same numbers for Utc and Local.
 */
#include "selvane/core/date_time.hpp"

#include <gtest/gtest.h>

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
