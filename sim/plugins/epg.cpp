// SPDX-License-Identifier: MIT
// The EPG module: the schedule of what is tuned, as a stream of events and
// as the lines of its information bar.
//
// While the stream is on, the module delivers the schedule through the
// application's callback from a thread of the engine's own. The simulation
// delivers it when the stream is switched on and is done before the switch
// returns, so no thread of the engine outlives the call.
//
// Line 0 is the programme on air, line 1 the next, and so on. The lines
// describe the channel that plays, or the one the application last told the
// plug-ins of; each change is announced: 1152 for the playing channel, 1134
// for the other.

#include <algorithm>
#include <string>
#include <thread>

#include "selvane/plugins/epg_stream.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/notifications.hpp"
#include "sim/engine/paths.hpp"
#include "sim/world/schedule.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim {
namespace {

using engine::notification_codes::CMD_EPG_CURRENT_LINE_UPDATE;
using engine::notification_codes::CMD_EPG_LINE_UPDATE;
using SelvaneEngine::Modules;

// The module sends an event again now and then, as a broadcaster repeats
// its tables; the application keeps the first.
constexpr int repeat_every = 8;

void deliver(engine::epg_stream_callback callback, std::vector<scheduled_programme> programmes) {
  SelvaneEngine::EPGEventEngine record{};
  record.Size = SelvaneEngine::EPGEventEngine::record_size;
  for (std::size_t i = 0; i < programmes.size(); ++i) {
    record.Time = programmes[i].start;
    record.Duration = programmes[i].duration;
    record.Caption.write(programmes[i].title);
    record.Text.write(programmes[i].description);
    callback(&record);
    if (i % repeat_every == repeat_every - 1) callback(&record);
  }
}

const world_service* playing_service() {
  const engine_state& s = state();
  if (!s.started || s.tuned == nullptr || !s.channel) return nullptr;
  return find_service(*s.tuned, s.channel->SID);
}

// The service the lines describe; null when there are no lines.
const world_service* described_service() {
  const engine_state& s = state();
  if (!s.started || !module_enabled(Modules::EModuleClass::EPG)) return nullptr;
  return s.plugins.plugins_channel ? world_service_of(*s.plugins.plugins_channel) : playing_service();
}

WPARAM flag(bool value) { return value ? 1 : 0; }

}  // namespace

void report_current_epg_line() {
  state().plugins.plugins_channel.reset();
  notify(CMD_EPG_CURRENT_LINE_UPDATE, flag(described_service() != nullptr), 0);
}

void report_plugins_epg_line(bool show) {
  const world_service* described = described_service();
  const bool current = described != nullptr && described == playing_service();
  notify(CMD_EPG_LINE_UPDATE, flag(show && described != nullptr), current ? 1 : 0);
}

namespace functions {

void SELVANE_STDCALL ModuleList_EPG_EnableStream(engine::epg_stream_callback callback, std::int32_t) {
  if (callback == nullptr || !module_enabled(Modules::EModuleClass::EPG)) return;
  const world_service* service = playing_service();
  if (service == nullptr) return;
  std::thread module(deliver, callback, schedule(*service));
  module.join();
}

bool8 SELVANE_STDCALL ModuleList_Epg_GetLine(std::int32_t line, char16_t* buffer, std::int32_t capacity) {
  const world_service* service = described_service();
  if (service == nullptr || buffer == nullptr || capacity <= 0 || line < 0) return 0;
  const std::vector<scheduled_programme> programmes = schedule(*service);
  if (static_cast<std::size_t>(line) >= programmes.size()) return 0;
  const std::u16string text = epg_line(programmes[static_cast<std::size_t>(line)]);
  copy_text(text, buffer, capacity);
  return 1;
}

}  // namespace functions
}  // namespace selvane::sim
