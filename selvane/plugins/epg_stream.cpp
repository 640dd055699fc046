#include "selvane/plugins/epg_stream.hpp"

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "selvane/engine/binding.hpp"

namespace SelvaneEngine {
namespace {

using selvane::DateTime;
using selvane::Ticks;

constexpr std::int64_t ticks_per_second = 10'000'000;
// The FILETIME of 9999-12-31 23:59:59.9999999, the last instant a timestamp
// holds; FILETIMEs below 0 are not times at all.
constexpr std::int64_t latest_filetime = 3'155'378'975'999'999'999 - DateTime::filetime_origin.count();
constexpr std::int32_t stream_mode = -1;

// The events in arrival order, with an index from start tick to position so
// that the duplicate test of each arriving event costs the same however many
// have come. The engine may call from its own thread: every access locks.
struct event_collection {
  std::mutex mutex;
  std::vector<CEPGEvent> events;
  std::unordered_map<std::int64_t, std::size_t> by_start;

  void clear() {
    const std::lock_guard lock(mutex);
    events.clear();
    by_start.clear();
  }
};

event_collection& collection() {
  static event_collection instance;
  return instance;
}

bool accepts(const EPGEventEngine* ev) {
  if (ev == nullptr || ev->Size != EPGEventEngine::record_size) return false;
  const std::int64_t time = ev->Time;
  return time >= 0 && time <= latest_filetime;
}

// The start of a record: its FILETIME on the timestamp scale. The packed
// field is copied first; a reference to it would be misaligned.
Ticks start_of(const EPGEventEngine* ev) {
  const std::int64_t filetime = ev->Time;
  return DateTime::filetime_origin + Ticks{filetime};
}

}  // namespace

CEPGEvent::CEPGEvent(const EPGEventEngine* ev)
    : m_Time(start_of(ev), selvane::DateTimeKind::Utc),
      // Integer division truncates toward zero, as whole seconds should.
      m_Duration(Ticks{ev->Duration / ticks_per_second * ticks_per_second}),
      m_Caption(ev->Caption.read()),
      m_Text(ev->Text.read()) {}

void EPGStreamManager::Enable() {
  selvane::engine::api().ModuleList_EPG_EnableStream(&EPGStreamManager_StreamCallback, stream_mode);
}

void EPGStreamManager::Disable() {
  selvane::engine::api().ModuleList_EPG_EnableStream(nullptr, stream_mode);
  collection().clear();
}

std::int32_t EPGStreamManager::GetCount() {
  event_collection& c = collection();
  const std::lock_guard lock(c.mutex);
  return static_cast<std::int32_t>(
      std::min<std::size_t>(c.events.size(), std::numeric_limits<std::int32_t>::max()));
}

std::shared_ptr<CEPGEvent> EPGStreamManager::GetItem(std::int32_t index) {
  event_collection& c = collection();
  const std::lock_guard lock(c.mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= c.events.size()) return nullptr;
  return std::make_shared<CEPGEvent>(c.events[static_cast<std::size_t>(index)]);
}

std::shared_ptr<CEPGEvent> EPGStreamManager::FindObject(const DateTime& time) {
  event_collection& c = collection();
  const std::lock_guard lock(c.mutex);
  const auto found = c.by_start.find(time.ticks().count());
  if (found == c.by_start.end()) return nullptr;
  return std::make_shared<CEPGEvent>(c.events[found->second]);
}

void SELVANE_STDCALL EPGStreamManager_StreamCallback(const EPGEventEngine* ev) {
  try {
    if (!accepts(ev)) return;
    const std::int64_t start = start_of(ev).count();
    event_collection& c = collection();
    const std::lock_guard lock(c.mutex);
    // The first event of a start time stays; later ones are dropped, even
    // when their texts differ, and are not even read.
    if (c.by_start.contains(start)) return;
    c.events.emplace_back(ev);
    try {
      c.by_start.emplace(start, c.events.size() - 1);
    } catch (...) {
      c.events.pop_back();
      throw;
    }
  } catch (...) {
    // Out of memory: the event is lost, the engine goes on.
  }
}

}  // namespace SelvaneEngine
