// SPDX-License-Identifier: MIT
#include "selvane/media/playback.hpp"

#include <algorithm>
#include <cstring>

#if !defined(_WIN32)
#include <ctime>
#endif

#include "selvane/boundary/binding.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {
namespace {

using selvane::DateTime;
using selvane::DateTimeKind;
using selvane::Ticks;
using selvane::packed::from_bool8;

constexpr std::int64_t ticks_per_second = 10'000'000;
// FILETIME of 9999-12-31 23:59:59.9999999 UTC, the last instant both
// platforms' calendar conversions cover.
constexpr std::uint64_t last_filetime = 2'650'467'743'999'999'999ULL;

std::int64_t signed_at(FILETIME ft) {
  std::int64_t value;
  std::memcpy(&value, &ft, sizeof value);
  return value;
}

#if defined(_WIN32)
selvane::CivilTime civil_of(const SYSTEMTIME& t) {
  return selvane::CivilTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds * 10'000};
}

// The zone's offset from UTC at the instant `count`, in ticks.
// SystemTimeToTzSpecificLocalTime applies the rule in force at that instant;
// FileTimeToLocalFileTime would apply today's daylight saving to every date.
bool zone_offset(std::uint64_t count, std::int64_t& offset) {
  const FILETIME utc_ft{static_cast<DWORD>(count), static_cast<DWORD>(count >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME wall{};
  if (!FileTimeToSystemTime(&utc_ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &wall))
    return false;
  // Both calendar times to the millisecond; their difference is the offset.
  offset = (DateTime::from_civil(civil_of(wall), DateTimeKind::Local) -
            DateTime::from_civil(civil_of(utc), DateTimeKind::Utc))
               .count();
  return true;
}
#else
// The zone's offset from UTC in seconds at `unix_seconds`. Before a zone's
// first transition tzdata keeps the local mean time of its city (Berlin
// 1601: 00:53:28 ahead); Windows has no such history and applies the zone's
// rule, standard and daylight-saving time alike (Berlin 1601: 01:00 ahead in
// January, 02:00 in July). For those instants the rule is read at the same
// instant some 400-year cycles later, beyond every transition of the table,
// where the same date falls on the same weekday under today's rule.
bool zone_offset(std::int64_t unix_seconds, std::int64_t& offset) {
  // 400 Gregorian years, 146,097 days: a whole number of weeks.
  constexpr std::int64_t cycle = 146'097LL * 86'400;
  // 2401-01-01 00:00 UTC, beyond the last year any zone table lists.
  constexpr std::int64_t beyond_tables = 13'601'088'000LL;
  const auto at = static_cast<std::time_t>(unix_seconds);
  std::tm wall{};
  if (localtime_r(&at, &wall) == nullptr) return false;
  offset = wall.tm_gmtoff;
  if (wall.tm_zone == nullptr || std::strcmp(wall.tm_zone, "LMT") != 0) return true;
  std::int64_t later = unix_seconds;
  while (later < beyond_tables) later += cycle;
  const auto today = static_cast<std::time_t>(later);
  if (static_cast<std::int64_t>(today) != later || localtime_r(&today, &wall) == nullptr) return true;
  offset = wall.tm_gmtoff;
  return true;
}
#endif

// The local wall-clock time of a UTC count, in ticks since 0001-01-01, or
// false when the platform cannot convert it.
bool local_ticks(std::uint64_t count, std::int64_t& local) {
  std::int64_t offset = 0;
#if defined(_WIN32)
  constexpr std::uint64_t ticks_per_day = 86'400ULL * ticks_per_second;
  // West of Greenwich the first hours after 1601 fall before the calendar
  // that Windows converts, east of it the last hours of 9999 after it; the
  // offset a day later, or earlier, is the same rule.
  if (!zone_offset(count, offset) && !(count < ticks_per_day && zone_offset(count + ticks_per_day, offset)) &&
      !(count > last_filetime - ticks_per_day && zone_offset(count - ticks_per_day, offset)))
    return false;
#else
  const std::int64_t unix_seconds =
      static_cast<std::int64_t>(count / ticks_per_second) -
      (DateTime::unix_origin - DateTime::filetime_origin).count() / ticks_per_second;
  // tzset first, so a changed TZ counts as it does for localtime.
  tzset();
  std::int64_t seconds = 0;
  if (!zone_offset(unix_seconds, seconds)) return false;
  offset = seconds * ticks_per_second;
#endif
  // East of Greenwich the wall clock of the last instants reads year 10000,
  // which no timestamp of the library holds.
  local = std::min(DateTime::filetime_origin.count() + static_cast<std::int64_t>(count) + offset,
                   DateTime::last_instant.count());
  return true;
}

}  // namespace

DateTime CPlayback::ConvertToDateTime(const FILETIME* ft) {
  const std::uint64_t count =
      (static_cast<std::uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
  std::int64_t local = 0;
  if (count == 0 || count > last_filetime || !local_ticks(count, local)) return DateTime();
  return DateTime(Ticks{local}, DateTimeKind::Local);
}

bool CPlayback::IsRun() { return from_bool8(selvane::engine::api().Playback_IsRun()); }

bool CPlayback::Play(const selvane::Text& name) {
  return from_bool8(selvane::engine::api().Playback_Play(name ? name->c_str() : nullptr));
}

void CPlayback::Pause() { selvane::engine::api().Playback_Pause(); }

void CPlayback::Stop() { selvane::engine::api().Playback_Stop(); }

bool CPlayback::NavToBegin() { return from_bool8(selvane::engine::api().Playback_First()); }

bool CPlayback::NavToEnd() { return from_bool8(selvane::engine::api().Playback_Last()); }

void CPlayback::NavChangePosition(std::int32_t SecondsShift) {
  selvane::engine::api().Playback_Nav_ChangePosition(SecondsShift);
}

CPlayback::CTimeShiftStatus CPlayback::NavGetTimeShiftStatus() {
  CTimeShiftStatus status;
  TTimeShiftStatus rec{};
  if (!from_bool8(selvane::engine::api().Playback_Nav_GetTimeShiftStatus(&rec))) return status;
  status.m_bIsFilePlayback = from_bool8(rec.bIsFilePlayback);
  if (status.m_bIsFilePlayback) {
    status.m_PB_End = signed_at(rec.EndTime);
    status.m_PB_Current = signed_at(rec.ViewTime);
    return status;
  }
  // Copies, never pointers into the packed record.
  const FILETIME begin = rec.BeginTime, end = rec.EndTime, view = rec.ViewTime, record = rec.RecordTime;
  status.m_BeginTime = ConvertToDateTime(&begin);
  status.m_EndTime = ConvertToDateTime(&end);
  status.m_ViewTime = ConvertToDateTime(&view);
  status.m_RecordTime = ConvertToDateTime(&record);
  return status;
}

CPlayback::EMode CPlayback::GetMode() {
  return static_cast<EMode>(selvane::engine::api().Playback_GetStatus());
}

}  // namespace SelvaneEngine
