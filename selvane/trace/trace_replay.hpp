// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Playing a trace back without the engine. A Replay binds an engine table
/// of its own: each engine call the library makes is matched with the next
/// recorded call and answered from the trace (the recorded answer, and the
/// recorded bytes written into the records and buffers the engine filled).
/// The recorded notifications, EPG events and video-window messages are
/// delivered to the library in their recorded order, each at the point of
/// the session where it came: inside the call during which the engine made
/// it, or between calls. They are all delivered on the thread that makes the
/// calls; the thread they came on is in the trace but not reproduced.
///
/// What the library does is compared with the trace, and every difference
/// is kept with the number of the frame it concerns: a call in another
/// order or with other arguments, a call the trace lacks or one it has and
/// the library did not make, another answer to a notification, other bytes
/// written into a notification's record.
///
/// Not compared: handles and callback or environment addresses (only
/// whether they are null), which every run has its own of, the callback
/// address and window handle in the start record, and the characters of a
/// masked CI answer (only its length). The plug-in menu is in the trace as
/// its entries and handed over as a menu made of them; other Windows
/// objects behind handles (subtitle bitmaps, device contexts) are not in a
/// trace, and their handles name nothing in the replaying process.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/trace/trace_format.hpp"

namespace selvane::engine::trace {

/// Where the library did otherwise than the trace says.
struct Difference {
  std::size_t frame = 0;  ///< number of the frame in the file; 0 past its end
  std::string what;       ///< what differs, in words
};

/// A trace played back: the engine's side answered from it, the library's
/// side compared with it.
class Replay {
 public:
  /// Binds the replaying table. One Replay at a time.
  explicit Replay(Contents trace);
  /// Unbinds: every function a stub again.
  ~Replay();
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  /// Delivers what is left of the trace: notifications still to come are
  /// delivered, recorded calls not yet made are differences.
  void finish();

  /// Without an application that makes the calls: every recorded call is
  /// taken as made, and only what the library answers to the engine is
  /// compared. Runs the whole trace.
  void run_without_application();

  /// The differences so far, in the order they were found.
  [[nodiscard]] const std::vector<Difference>& differences() const { return differences_; }
  /// Recorded calls answered so far.
  [[nodiscard]] std::size_t calls_answered() const { return calls_answered_; }
  /// Notifications, EPG events and video-window messages delivered so far.
  [[nodiscard]] std::size_t notifications_delivered() const { return notifications_delivered_; }

  /// Library-internal: the replaying table's way in.
  struct Access;

 private:
  friend struct Access;
  Contents trace_;
  std::vector<std::size_t> order_;  // frames by the sequence their events began at
  std::size_t cursor_ = 0;
  std::vector<std::uint64_t> enclosing_;  // end sequences of the frames being replayed
  std::vector<Difference> differences_;
  std::vector<std::vector<std::uint8_t>> storage_;  // records handed to the library
  std::vector<void*> menus_;  // menus made from the trace, for the library to read
  std::size_t calls_answered_ = 0;
  std::size_t notifications_delivered_ = 0;
  bool without_application_ = false;
  std::uintptr_t epg_callback_ = 0;      // as the library handed them over
  std::uintptr_t window_procedure_ = 0;
};

}  // namespace selvane::engine::trace
