// The EPG stream: while the stream is on, the engine's EPG module delivers
// the schedule of what is tuned through the application's callback, from a
// thread of the engine's own. The simulation delivers it when the stream is
// switched on and is done before the switch returns, so no thread of the
// engine outlives the call.

#include <string>
#include <thread>

#include "selvane/core/date_time.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "sim/functions.hpp"
#include "sim/state.hpp"

namespace selvane::sim::functions {
namespace {

constexpr int schedule_length = 24;       // half-hour programmes: twelve hours
constexpr std::int64_t half_hour = 30LL * 60 * 10'000'000;

const char16_t* const titles[] = {
    u"Morning news", u"Weather", u"Documentary", u"Cooking", u"Quiz show", u"Film",
    u"Sports round-up", u"Children's hour", u"Travel", u"Evening news", u"Late show", u"Night music",
};

void deliver(engine::epg_stream_callback callback, std::u16string channel) {
  // The schedule starts at 06:00 UTC on a fixed day, so every run sees the
  // same events.
  const DateTime first = DateTime::from_civil(CivilTime{2026, 12, 22, 6, 0, 0, 0}, DateTimeKind::Utc);
  const std::int64_t first_filetime = (first.ticks() - DateTime::filetime_origin).count();
  SelvaneEngine::EPGEventEngine record{};
  record.Size = SelvaneEngine::EPGEventEngine::record_size;
  record.Duration = half_hour;
  for (int i = 0; i < schedule_length; ++i) {
    record.Time = first_filetime + i * half_hour;
    const std::u16string title = titles[i % std::size(titles)];
    record.Caption.write(title);
    record.Text.write(title + u" on " + channel + u".");
    callback(&record);
    // The module sends an event again now and then, as a broadcaster repeats
    // its tables; the application keeps the first.
    if (i % 8 == 7) callback(&record);
  }
}

}  // namespace

void SELVANE_STDCALL ModuleList_EPG_EnableStream(engine::epg_stream_callback callback, std::int32_t) {
  const EngineState& s = state();
  if (callback == nullptr || !s.started || !s.channel) return;
  std::u16string channel = s.channel->Caption.read();
  std::thread module(deliver, callback, std::move(channel));
  module.join();
}

}  // namespace selvane::sim::functions
