// SPDX-License-Identifier: MIT
// How the media side follows the engine's start, stop and tunes, and the
// driven clock of tests.

#include "sim/engine/media.hpp"

#include "sim/engine/clock.hpp"
#include "sim/engine/functions.hpp"
#include "sim/media/recorder.hpp"
#include "sim/sim.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim {

void stop_media() {
  (void)functions::Record_Stop();
  functions::Playback_Stop();
  destroy_video_window();
}

void media_retuned() {
  (void)functions::Record_Stop();
  functions::Playback_Stop();
  state().media.player.buffer_start = clock_now();
}

void advance_clock(std::uint32_t milliseconds) {
  drive_clock(milliseconds);
  // The recorder writes what the new time makes due; it reports nothing of
  // its own, so its status stays the same whoever asks next.
  (void)recorder_status();
}

}  // namespace selvane::sim
