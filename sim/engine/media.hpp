// SPDX-License-Identifier: MIT
#pragma once

// The media side of the simulated engine: audio and video output and its
// settings, the player of the time-shift buffer and of files, the recorder's
// settings, the video window and the diagnostics switches. engine_state holds
// one media_state; the recorder's own writer is in recorder.hpp.

#include <cstdint>
#include <filesystem>
#include <string>

#include "selvane/media/av.hpp"
#include "selvane/media/record.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::sim {

// The engine's settings of a fresh start.
[[nodiscard]] SelvaneEngine::TAVSettings default_av_settings();
[[nodiscard]] SelvaneEngine::TRecordSettings default_record_settings();

// The name of the media filter with this identity, empty for one the
// engine does not offer.
[[nodiscard]] std::u16string filter_name(GUID id);

// How long a span the time-shift buffer holds, in clock ticks, at the size
// the settings give it.
[[nodiscard]] std::int64_t time_shift_capacity();

// Where the player stands. Positions are instants of the engine's clock in
// the time-shift buffer, 100-ns ticks from the start of a played file.
struct player_state {
  enum class play_mode : std::int32_t { stop = 0, playback = 2, pause = 3 };
  play_mode mode = play_mode::stop;
  bool file = false;
  std::filesystem::path file_path;
  std::uintmax_t file_bytes = 0;   // when its span was read
  std::int64_t file_duration = 0;  // ticks, from its time stamps
  // The position at `anchor`; in Playback it moves on with the clock from
  // there, one second a second.
  std::int64_t position = 0;
  std::int64_t anchor = 0;
  // When the buffer began to fill: the last tune.
  std::int64_t buffer_start = 0;
};

struct media_state {
  SelvaneEngine::TAVSettings av = default_av_settings();
  // What is heard now; the settings keep what is to be kept.
  std::int32_t volume = av.Volume;
  bool mute = av.Mute != 0;
  bool sync_record = false;
  bool video_decoder_disabled = false;

  bool log_mpeg2 = false;
  bool log_scanner = false;
  bool log_plugins = false;
  bool media_analysis = false;

  player_state player;

  SelvaneEngine::TRecordSettings record = default_record_settings();
  std::u16string record_directory;

  HWND video_window = nullptr;
  HWND video_parent = nullptr;
  WNDPROC video_procedure = nullptr;
  RECT video_rect{};
};

// Destroys the engine's video window, when there is one.
void destroy_video_window();

// Ends what plays, records and shows, as the engine does when it stops; a
// running recording reports its end first.
void stop_media();

// A tune: a running recording ends (it recorded the service that was
// tuned), the player goes back to live and the buffer starts anew.
void media_retuned();

}  // namespace selvane::sim
