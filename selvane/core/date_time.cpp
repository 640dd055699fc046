// SPDX-License-Identifier: MIT
#include "selvane/core/date_time.hpp"

#include <limits>

namespace selvane {
namespace {

constexpr std::int64_t ticks_per_second = 10'000'000;
constexpr std::int64_t ticks_per_day = 86'400 * ticks_per_second;
// Days from 0000-03-01 (the start of the shifted year in which February is
// last) to 0001-01-01.
constexpr std::int64_t days_to_epoch = 306;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // C++ division truncates towards zero, so a negative inexact quotient needs one less: -1 / 400
  // gives 0, but the floor is -1.
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Day count since 0000-03-01 of a proleptic Gregorian date; years counted
// from March make the leap day the last day of the year.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = y - era * 400;
  // With March as month 0, the formula gives the days before each month: 0 for March, 31 for
  // April, 61 for May.
  const std::int64_t day_of_year = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146'097 + day_of_era;
}

}  // namespace

DateTime DateTime::from_civil(const CivilTime& c, DateTimeKind kind) {
  const std::int64_t months = static_cast<std::int64_t>(c.year) * 12 + (std::int64_t{c.month} - 1);
  const std::int64_t year = floor_div(months, 12);
  const std::int64_t month = months - year * 12 + 1;
  const std::int64_t days = days_from_civil(year, month, 1) - days_to_epoch + (std::int64_t{c.day} - 1);
  // In whole seconds first: any fields of 32 bits make at most some 10^17
  // of them, where the ticks of year 29,229 are already past 64 bits.
  const std::int64_t whole = floor_div(c.fraction, ticks_per_second);
  const std::int64_t rest = c.fraction - whole * ticks_per_second;  // 0 to 9,999,999
  const std::int64_t seconds = days * 86'400 + static_cast<std::int64_t>(c.hour) * 3600 +
                               static_cast<std::int64_t>(c.minute) * 60 + c.second + whole;
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t highest_seconds = highest / ticks_per_second;
  constexpr std::int64_t lowest_seconds = lowest / ticks_per_second - 1;
  if (seconds > highest_seconds || (seconds == highest_seconds && rest > highest % ticks_per_second))
    return DateTime(Ticks{highest}, kind);
  if (seconds < lowest_seconds || (seconds == lowest_seconds && rest < lowest % ticks_per_second + ticks_per_second))
    return DateTime(Ticks{lowest}, kind);
  // Below zero the second after is taken first, so the product stays within 64 bits.
  const std::int64_t ticks = seconds >= 0 ? seconds * ticks_per_second + rest
                                          : (seconds + 1) * ticks_per_second + (rest - ticks_per_second);
  return DateTime(Ticks{ticks}, kind);
}

CivilTime DateTime::civil() const {
  const std::int64_t total = ticks_.count();
  // The remainder first: the day's first tick lies below the lowest count
  // in the lowest day.
  std::int64_t day_number = total / ticks_per_day;
  std::int64_t in_day = total % ticks_per_day;
  if (in_day < 0) {
    in_day += ticks_per_day;
    --day_number;
  }

  const std::int64_t z = day_number + days_to_epoch;
  const std::int64_t era = floor_div(z, 146'097);
  const std::int64_t day_of_era = z - era * 146'097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;

  CivilTime c;
  c.year = static_cast<std::int32_t>(year_of_era + era * 400 + (month <= 2));
  c.month = static_cast<std::int32_t>(month);
  c.day = static_cast<std::int32_t>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  c.hour = static_cast<std::int32_t>(in_day / (3600 * ticks_per_second));
  in_day %= 3600 * ticks_per_second;
  c.minute = static_cast<std::int32_t>(in_day / (60 * ticks_per_second));
  in_day %= 60 * ticks_per_second;
  c.second = static_cast<std::int32_t>(in_day / ticks_per_second);
  c.fraction = static_cast<std::int32_t>(in_day % ticks_per_second);
  return c;
}

}  // namespace selvane
