// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Timestamps and durations in 100-nanosecond ticks.

#include <chrono>
#include <compare>
#include <cstdint>
#include <ratio>

namespace selvane {

/// A duration in 100-nanosecond ticks, 10,000,000 to the second.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

/// The clock a DateTime counts on: `Utc`, Coordinated Universal Time, or
/// `Local`, the wall-clock time of the computer's time zone.
enum class DateTimeKind : std::uint8_t { Utc, Local };

/// The calendar fields of a DateTime (proleptic Gregorian calendar).
struct CivilTime {
  std::int32_t year = 1;  ///< 1 is the first year; earlier years count 0 and below
  std::int32_t month = 1;   ///< 1..12
  std::int32_t day = 1;     ///< 1..31
  std::int32_t hour = 0;    ///< 0..23
  std::int32_t minute = 0;  ///< 0..59
  std::int32_t second = 0;  ///< 0..59
  std::int32_t fraction = 0;  ///< 100-ns ticks within the second, 0..9,999,999

  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

/// A timestamp: signed 64-bit 100-ns ticks since 0001-01-01 00:00 of its kind
/// (UTC or local wall-clock time). The zero timestamp is 0001-01-01 00:00.
class DateTime {
 public:
  /// The zero timestamp, 0001-01-01 00:00 UTC.
  constexpr DateTime() = default;
  /// The timestamp `since_epoch` ticks after 0001-01-01 00:00 on the clock `kind`.
  constexpr DateTime(Ticks since_epoch, DateTimeKind kind) : ticks_(since_epoch), kind_(kind) {}

  /// The timestamp of the given calendar fields; fields out of range carry
  /// over as in arithmetic (month 13 is January of the next year). Fields
  /// that name an instant beyond what the ticks hold give the nearest one
  /// they hold, the lowest or the highest count.
  [[nodiscard]] static DateTime from_civil(const CivilTime& civil, DateTimeKind kind);

  /// The calendar fields of this timestamp on its own clock; no time-zone
  /// conversion.
  [[nodiscard]] CivilTime civil() const;
  /// Ticks since 0001-01-01 00:00, negative before it.
  [[nodiscard]] constexpr Ticks ticks() const { return ticks_; }
  /// The clock this timestamp counts on.
  [[nodiscard]] constexpr DateTimeKind kind() const { return kind_; }

  /// Ticks between 0001-01-01 and 1601-01-01, the origin of Windows FILETIME.
  static constexpr Ticks filetime_origin{504'911'232'000'000'000};
  /// Ticks between 0001-01-01 and 1970-01-01, the origin of Unix time.
  static constexpr Ticks unix_origin{621'355'968'000'000'000};
  /// Ticks of 9999-12-31 23:59:59.9999999, the last instant the library's
  /// conversions from the platform's times give; a later one is this one.
  static constexpr Ticks last_instant{3'155'378'975'999'999'999};

  friend constexpr DateTime operator+(DateTime t, Ticks d) { return {t.ticks_ + d, t.kind_}; }
  friend constexpr DateTime operator-(DateTime t, Ticks d) { return {t.ticks_ - d, t.kind_}; }
  friend constexpr Ticks operator-(DateTime a, DateTime b) { return a.ticks_ - b.ticks_; }
  friend constexpr bool operator==(const DateTime&, const DateTime&) = default;

 private:
  Ticks ticks_{0};
  DateTimeKind kind_ = DateTimeKind::Utc;
};

}  // namespace selvane
