// SPDX-License-Identifier: MIT
#pragma once

// The engine's clock: the monotonic time that playback, time shift and
// recording advance with, and the wall-clock time it stands for.
//
// It runs at the pace of the machine's steady clock until a test drives it:
// from the first advance() on it stands still between advances, so what
// depends on time is the same on every run. reset() gives it its real pace
// back. Safe to call from any thread.

#include <cstdint>

namespace selvane::sim {

// 100-nanosecond ticks, the unit of FILETIME.
inline constexpr std::int64_t ticks_per_second = 10'000'000;
inline constexpr std::int64_t ticks_per_millisecond = 10'000;

// Ticks since the engine was loaded or reset.
[[nodiscard]] std::int64_t clock_now();

// The FILETIME count (UTC) of an instant of the clock.
[[nodiscard]] std::int64_t clock_filetime(std::int64_t ticks);

// Drives the clock: it stops where it is, then moves on by `milliseconds`.
// (sim::advance_clock also lets the recorder catch up.)
void drive_clock(std::uint32_t milliseconds);

// Back to the machine's pace, from a new origin.
void reset_clock();

}  // namespace selvane::sim
