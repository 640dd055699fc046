// SPDX-License-Identifier: MIT
// The player: the time-shift buffer of what is tuned, which fills from the
// tune on and holds as long a span as its size allows, and the playback of
// files. Positions move on with the engine's clock while the player plays.
// A file's span is what its time stamps say, read again when it has grown
// (a recording still being written), so positions are times in the file.

#include "selvane/media/playback.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "sim/engine/clock.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/media.hpp"
#include "sim/engine/paths.hpp"
#include "sim/media/recorder.hpp"
#include "sim/engine/state.hpp"
#include "sim/media/transport_stream.hpp"
#include "sim/media/stream_analysis.hpp"

namespace selvane::sim::functions {
namespace {

using play_mode = player_state::play_mode;

// The span of the played file, in ticks, as its time stamps give it; zero
// for a file without any.
std::int64_t file_duration(const std::filesystem::path& path) {
  return ts::recorded_span(path) * ticks_per_second / 90'000;
}

void refresh_file() {
  player_state& p = state().media.player;
  if (!p.file) return;
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(p.file_path, error);
  if (error || bytes == p.file_bytes) return;
  p.file_bytes = bytes;
  p.file_duration = file_duration(p.file_path);
}

// The clock instant of a recording's first PCR, the latest not after `now`
// whose count the field holds (it wraps every 26.5 hours). The PCR counts
// the instant's ticks * 2.7 rounded down, so the instant is that count
// / 2.7 rounded up.
std::int64_t recording_start(const recording_status& recording, std::int64_t now) {
  const std::int64_t first_pcr = ts::first_pcr(recording.file);
  if (first_pcr < 0) return recording.started;
  constexpr std::int64_t wrap = (std::int64_t{1} << 33) * 300;
  const std::int64_t now_27mhz = now * 27 / 10;
  const std::int64_t at = now_27mhz - ((now_27mhz - first_pcr) % wrap + wrap) % wrap;
  return (at * 10 + 26) / 27;
}

bool time_shift_possible() { return state().started && state().tuned != nullptr; }

// The oldest instant the buffer still holds.
std::int64_t buffer_begin(std::int64_t now) {
  return std::max(state().media.player.buffer_start, now - time_shift_capacity());
}

// Where the player stands now: an instant of the buffer (now itself when
// live), or a byte of the file.
std::int64_t position(std::int64_t now) {
  const player_state& p = state().media.player;
  if (p.file) {
    const std::int64_t moved = p.mode == play_mode::playback ? now - p.anchor : 0;
    return std::clamp<std::int64_t>(p.position + moved, 0, p.file_duration);
  }
  if (p.mode == play_mode::stop) return now;
  const std::int64_t moved = p.mode == play_mode::playback ? now - p.anchor : 0;
  return std::clamp(p.position + moved, buffer_begin(now), now);
}

// Holds the player at `at` from now on, in `mode`.
void hold(std::int64_t at, play_mode mode, std::int64_t now) {
  player_state& p = state().media.player;
  p.position = at;
  p.anchor = now;
  p.mode = mode;
}

// A jump plays on from where it lands; a paused player stays paused.
play_mode after_jump() {
  return state().media.player.mode == play_mode::pause ? play_mode::pause : play_mode::playback;
}

FILETIME filetime_of(std::int64_t count) {
  FILETIME ft{};
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(count) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(count) >> 32);
  return ft;
}

}  // namespace

bool8 SELVANE_STDCALL Playback_IsRun() { return state().media.player.mode != play_mode::stop ? 1 : 0; }

// A name plays that file from its start; no name (or the empty one) plays
// on where the player stands, in the file or in the time-shift buffer.
bool8 SELVANE_STDCALL Playback_Play(const char16_t* file_name) {
  if (!state().started) return 0;
  player_state& p = state().media.player;
  const std::int64_t now = clock_now();
  if (file_name != nullptr && file_name[0] != 0) {
    const auto path = native_path(file_name);
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error)) return 0;
    const std::uintmax_t size = std::filesystem::file_size(*path, error);
    if (error) return 0;
    // A file without time stamps is nothing this player plays.
    const std::int64_t duration = file_duration(*path);
    if (duration <= 0) return 0;
    p.file = true;
    p.file_path = *path;
    p.file_bytes = size;
    p.file_duration = duration;
    hold(0, play_mode::playback, now);
    return 1;
  }
  if (!p.file && !time_shift_possible()) return 0;
  if (p.mode != play_mode::playback) hold(position(now), play_mode::playback, now);
  return 1;
}

void SELVANE_STDCALL Playback_Pause() {
  const player_state& p = state().media.player;
  if (!p.file && !time_shift_possible()) return;
  refresh_file();
  const std::int64_t now = clock_now();
  if (p.mode != play_mode::pause) hold(position(now), play_mode::pause, now);
}

void SELVANE_STDCALL Playback_Stop() {
  player_state& p = state().media.player;
  p.mode = play_mode::stop;
  p.file = false;
}

bool8 SELVANE_STDCALL Playback_First() {
  const player_state& p = state().media.player;
  const std::int64_t now = clock_now();
  if (p.file) {
    hold(0, after_jump(), now);
  } else if (time_shift_possible()) {
    hold(buffer_begin(now), after_jump(), now);
  } else {
    return 0;
  }
  return 1;
}

// The end of a file, or live in the time-shift buffer.
bool8 SELVANE_STDCALL Playback_Last() {
  player_state& p = state().media.player;
  refresh_file();
  const std::int64_t now = clock_now();
  if (p.file) {
    hold(p.file_duration, after_jump(), now);
  } else if (time_shift_possible()) {
    p.mode = play_mode::stop;
  } else {
    return 0;
  }
  return 1;
}

void SELVANE_STDCALL Playback_Nav_ChangePosition(std::int32_t seconds) {
  const player_state& p = state().media.player;
  refresh_file();
  const std::int64_t now = clock_now();
  if (p.file) {
    const std::int64_t at = position(now) + static_cast<std::int64_t>(seconds) * ticks_per_second;
    hold(std::clamp<std::int64_t>(at, 0, p.file_duration), after_jump(), now);
  } else if (time_shift_possible() && !(p.mode == play_mode::stop && seconds >= 0)) {
    // Live is as far forward as the buffer goes.
    const std::int64_t at = position(now) + static_cast<std::int64_t>(seconds) * ticks_per_second;
    hold(std::clamp(at, buffer_begin(now), now), after_jump(), now);
  }
}

bool8 SELVANE_STDCALL Playback_Nav_GetTimeShiftStatus(SelvaneEngine::TTimeShiftStatus* status) {
  if (status == nullptr || !state().started) return 0;
  refresh_file();
  const player_state& p = state().media.player;
  const std::int64_t now = clock_now();
  SelvaneEngine::TTimeShiftStatus out{};
  if (p.file) {
    // In file playback the two middle fields hold the positions, in 100-ns
    // ticks of the file's time.
    out.EndTime = filetime_of(p.file_duration);
    out.ViewTime = filetime_of(position(now));
    out.bIsFilePlayback = 1;
  } else if (time_shift_possible()) {
    out.BeginTime = filetime_of(clock_filetime(buffer_begin(now)));
    out.EndTime = filetime_of(clock_filetime(now));
    out.ViewTime = filetime_of(clock_filetime(position(now)));
    // The record time is when the running recording began, as its file's
    // first PCR says.
    if (const auto recording = recorder_status())
      out.RecordTime = filetime_of(clock_filetime(recording_start(*recording, now)));
  } else {
    return 0;
  }
  *status = out;
  return 1;
}

std::int32_t SELVANE_STDCALL Playback_GetStatus() { return static_cast<std::int32_t>(state().media.player.mode); }

}  // namespace selvane::sim::functions
