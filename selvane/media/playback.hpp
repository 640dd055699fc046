#pragma once

/// @file
/// The engine's player for buffered and recorded material: play, pause, stop,
/// jumps and the time-shift status.

#include <cstddef>
#include <cstdint>

#include "selvane/core/date_time.hpp"
#include "selvane/core/text.hpp"
#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// The time-shift status, 33 bytes. In file playback the bytes of EndTime and
/// ViewTime hold the signed 64-bit positions PB_End and PB_Current instead.
struct TTimeShiftStatus {
  FILETIME BeginTime;
  FILETIME EndTime;   ///< or PB_End
  FILETIME ViewTime;  ///< or PB_Current
  FILETIME RecordTime;
  std::uint8_t bIsFilePlayback;
};
#pragma pack(pop)
static_assert(sizeof(FILETIME) == 8);
static_assert(sizeof(TTimeShiftStatus) == 33);
static_assert(offsetof(TTimeShiftStatus, BeginTime) == 0);
static_assert(offsetof(TTimeShiftStatus, EndTime) == 8);
static_assert(offsetof(TTimeShiftStatus, ViewTime) == 16);
static_assert(offsetof(TTimeShiftStatus, RecordTime) == 24);
static_assert(offsetof(TTimeShiftStatus, bIsFilePlayback) == 32);

/// The player. Static members only; every call asks the engine afresh.
class CPlayback {
 public:
  CPlayback() = delete;

  /// The player's mode as the engine numbers it; other numbers (there is no
  /// 1) pass through unchanged.
  enum class EMode : std::int32_t { Stop = 0, Playback = 2, PlaybackPause = 3 };

  /// Where the player stands. The fields a status does not cover keep their
  /// defaults: zero timestamps, not file playback, zero positions.
  class CTimeShiftStatus {
   public:
    selvane::DateTime m_BeginTime;   ///< time shift only, local time
    selvane::DateTime m_EndTime;     ///< time shift only, local time
    selvane::DateTime m_ViewTime;    ///< time shift only, local time
    selvane::DateTime m_RecordTime;  ///< time shift only, local time
    bool m_bIsFilePlayback = false;
    std::int64_t m_PB_End = 0;      ///< file playback only, the engine's unit
    std::int64_t m_PB_Current = 0;  ///< file playback only, the engine's unit
  };

  /// The engine's answers, unchanged.
  [[nodiscard]] static bool IsRun();
  /// Plays what `name` names to the engine; no text hands it a null pointer.
  static bool Play(const selvane::Text& name);
  static void Pause();
  static void Stop();
  static bool NavToBegin();
  static bool NavToEnd();
  /// Moves the position by a signed number of seconds.
  static void NavChangePosition(std::int32_t SecondsShift);

  /// A new snapshot; the default status when the engine reports failure.
  [[nodiscard]] static CTimeShiftStatus NavGetTimeShiftStatus();
  [[nodiscard]] static EMode GetMode();

  /// Library-internal. The zero FILETIME gives the zero timestamp DateTime()
  /// (0001-01-01 00:00, as in a new status); any other
  /// count is that UTC instant as local wall-clock time, with the time-zone
  /// rule in force at that instant (kind Local). A count past
  /// 9999-12-31 23:59:59.9999999 UTC (the top bit set included), which no
  /// calendar time of either platform can show, also gives the zero
  /// timestamp, as does an instant the platform cannot convert.
  [[nodiscard]] static selvane::DateTime ConvertToDateTime(const FILETIME* ft);
};

}  // namespace SelvaneEngine
