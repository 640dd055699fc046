// SPDX-License-Identifier: MIT
#include "sim/engine/clock.hpp"

#include <chrono>
#include <mutex>
#include <optional>

#include "selvane/core/date_time.hpp"

namespace selvane::sim {
namespace {

// FILETIME counts from 1601-01-01, Unix time from 1970-01-01.
constexpr std::int64_t unix_epoch_as_filetime = 116'444'736'000'000'000;

// The mutex guards the other members. Both origins are read when the instance is built, on the
// first call of clock_instance, and mark that moment on the steady and on the wall clock.
struct engine_clock {
  std::mutex mutex;
  std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
  std::int64_t origin_filetime = wall_now();
  std::optional<std::int64_t> driven;  // the reading while a test drives the clock

  static std::int64_t wall_now() {
    return unix_epoch_as_filetime +
           std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
  }

  // Expects the caller to hold the mutex, since reset_clock moves the origin.
  std::int64_t real_now() const {
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now() - origin).count();
  }
};

engine_clock& clock_instance() {
  static engine_clock instance;
  return instance;
}

}  // namespace

std::int64_t clock_now() {
  engine_clock& c = clock_instance();
  const std::lock_guard lock(c.mutex);
  return c.driven ? *c.driven : c.real_now();
}

std::int64_t clock_filetime(std::int64_t ticks) {
  engine_clock& c = clock_instance();
  const std::lock_guard lock(c.mutex);
  // Adds to the wall time noted at the origin instead of asking the system clock, so later changes
  // of the system time do not shift the result.
  return c.origin_filetime + ticks;
}

void drive_clock(std::uint32_t milliseconds) {
  engine_clock& c = clock_instance();
  const std::lock_guard lock(c.mutex);
  // The first drive takes over the real reading, so time goes on from there without a jump; later
  // ones only add.
  if (!c.driven) c.driven = c.real_now();
  *c.driven += static_cast<std::int64_t>(milliseconds) * ticks_per_millisecond;
}

void reset_clock() {
  engine_clock& c = clock_instance();
  const std::lock_guard lock(c.mutex);
  c.origin = std::chrono::steady_clock::now();
  c.origin_filetime = engine_clock::wall_now();
  c.driven.reset();
}

}  // namespace selvane::sim
