// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The engine's player for buffered and recorded material: play, pause, stop,
/// jumps and the time-shift status.

#include <cstddef>
#include <cstdint>

#include "selvane/boundary/playback_records.hpp"
#include "selvane/core/date_time.hpp"
#include "selvane/core/handles.hpp"
#include "selvane/core/text.hpp"

namespace SelvaneEngine {

/// The player. Static members only; every call asks the engine afresh.
class CPlayback {
 public:
  CPlayback() = delete;

  /// The player's mode as the engine numbers it; other numbers (there is no
  /// 1) pass through unchanged.
  enum class EMode : std::int32_t {
    Stop = 0,          ///< nothing is played
    Playback = 2,      ///< playing
    PlaybackPause = 3  ///< paused
  };

  /// Where the player stands. The fields a status does not cover keep their
  /// defaults: zero timestamps, not file playback, zero positions.
  class CTimeShiftStatus {
   public:
    selvane::DateTime m_BeginTime;   ///< begin of the buffered span; time shift only, local time
    selvane::DateTime m_EndTime;     ///< end of the buffered span; time shift only, local time
    selvane::DateTime m_ViewTime;    ///< the moment viewed; time shift only, local time
    selvane::DateTime m_RecordTime;  ///< the engine's record time; time shift only, local time
    bool m_bIsFilePlayback = false;  ///< a file is played rather than the time-shift buffer
    std::int64_t m_PB_End = 0;      ///< end position of the file; file playback only, the engine's unit
    std::int64_t m_PB_Current = 0;  ///< current position in the file; file playback only, the engine's unit
  };

  /// Whether the engine's player runs, unchanged (false from an engine that
  /// lacks the function).
  [[nodiscard]] static bool IsRun();
  /// Plays what `name` names to the engine; no text hands it a null pointer.
  /// The engine's answer, unchanged.
  static bool Play(const selvane::Text& name);
  /// Pauses the player.
  static void Pause();
  /// Stops the player.
  static void Stop();
  /// Jumps to the beginning; the engine's answer, unchanged.
  static bool NavToBegin();
  /// Jumps to the end; the engine's answer, unchanged.
  static bool NavToEnd();
  /// Moves the position by a signed number of seconds.
  static void NavChangePosition(std::int32_t SecondsShift);

  /// A new snapshot; the default status when the engine reports failure.
  [[nodiscard]] static CTimeShiftStatus NavGetTimeShiftStatus();
  /// The player's mode as the engine reports it, its number unchanged.
  [[nodiscard]] static EMode GetMode();

  /// Library-internal. The zero FILETIME gives the zero timestamp DateTime()
  /// (0001-01-01 00:00, as in a new status); any other
  /// count is that UTC instant as local wall-clock time, with the time-zone
  /// rule in force at that instant (kind Local). Before a zone's first
  /// transition, where tzdata has the local mean time of the zone's city,
  /// posix applies the zone's rule of today, daylight saving included, as
  /// Windows does (Berlin 1601: one hour ahead in January, two in July);
  /// later dates follow tzdata's history on posix, which Windows does not
  /// know. A count past
  /// 9999-12-31 23:59:59.9999999 UTC (the top bit set included), which no
  /// calendar time of either platform can show, also gives the zero
  /// timestamp, as does an instant the platform cannot convert.
  [[nodiscard]] static selvane::DateTime ConvertToDateTime(const selvane::packed_file_time* ft);
};

}  // namespace SelvaneEngine
