// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The EPG module's event stream: every programme event the engine decodes,
/// collected once per start time.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "selvane/boundary/epg_records.hpp"
#include "selvane/core/date_time.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/core/stdcall.hpp"

namespace SelvaneEngine {

/// One programme event.
class CEPGEvent {
 public:
  selvane::DateTime m_Time;  ///< start, UTC
  selvane::Ticks m_Duration{0};  ///< whole seconds
  selvane::Text m_Caption;  ///< title
  selvane::Text m_Text;  ///< description

  CEPGEvent() = default;
  /// Library-internal: reads `ev`. The duration is cut toward zero to whole
  /// seconds. A null record, one whose Size is not record_size (read no
  /// further) and one whose start lies outside the timestamps' range give an
  /// empty event, as made without arguments.
  explicit CEPGEvent(const EPGEventEngine* ev);
};

/// Switches the engine's EPG stream on and off and keeps what arrives: one
/// event per start time, the first that came, in arrival order. Static
/// members only.
///
/// The engine may deliver the stream on a thread of its own: the collection
/// is guarded, so reading it while events arrive is safe.
class EPGStreamManager {
 public:
  EPGStreamManager() = delete;

  /// Starts the stream. Events collected before stay, also when the stream
  /// was on already.
  static void Enable();
  /// Stops the stream, then empties the collection.
  static void Disable();

  /// Number of events collected.
  [[nodiscard]] static std::int32_t GetCount();
  /// A new copy of the event at `index`, counted from 0 in arrival order;
  /// none when `index` is negative or not below GetCount().
  [[nodiscard]] static std::shared_ptr<CEPGEvent> GetItem(std::int32_t index);

  /// Library-internal: a new copy of the collected event that starts at
  /// exactly `time` (the same tick, whatever its kind), or none.
  [[nodiscard]] static std::shared_ptr<CEPGEvent> FindObject(const selvane::DateTime& time);
};

/// The entry point the engine calls with each event of the stream, on the
/// thread it streams on (its own, or the application's). Adds the
/// event unless one with the same start time is collected already. Drops,
/// without a trace, a null record, one whose Size is not 4642 (reading no
/// more than its Size) and one whose Time lies before 1601-01-01 or after
/// the end of the year 9999. Never lets anything unwind into the engine.
void SELVANE_STDCALL EPGStreamManager_StreamCallback(const EPGEventEngine* ev);

}  // namespace SelvaneEngine
