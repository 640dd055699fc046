#include "selvane/plugins/epg_stream.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "selvane/engine/binding.hpp"
#include "selvane/engine/trace_hooks.hpp"

namespace SelvaneEngine {
namespace {

using selvane::DateTime;
using selvane::Ticks;

constexpr std::int64_t ticks_per_second = 10'000'000;
// The FILETIME of 9999-12-31 23:59:59.9999999, the last instant a timestamp
// holds; FILETIMEs below 0 are not times at all.
constexpr std::int64_t latest_filetime = 3'155'378'975'999'999'999 - DateTime::filetime_origin.count();
constexpr std::int32_t stream_mode = -1;

// An event as the collection keeps it: its times and where its two texts
// lie in the text store, the caption followed by the description.
struct stored_event {
  std::int64_t start = 0;     // ticks of the timestamp
  std::int64_t duration = 0;  // ticks, whole seconds
  std::uint32_t piece = 0;    // which piece of the text store
  std::uint32_t offset = 0;   // the first unit of the caption in that piece
  std::uint16_t caption_length = 0;
  std::uint16_t text_length = 0;
};

// The texts of every event, back to back in pieces of a fixed size that are
// never moved once made, so adding an event copies its texts once and makes
// no allocation of its own; an event's texts never straddle two pieces.
class text_store {
 public:
  static constexpr std::size_t piece_units = 32 * 1024;
  static_assert(piece_units >= 257 + 2050, "the longest caption and description fit one piece");

  // Room for `units` more units: which piece, and where in it. Throws
  // std::bad_alloc when a new piece cannot be had.
  std::pair<std::uint32_t, std::uint32_t> place(std::size_t units) {
    if (pieces_.empty() || piece_units - used_ < units) {
      pieces_.push_back(std::make_unique_for_overwrite<char16_t[]>(piece_units));
      used_ = 0;
    }
    const auto where = std::pair{static_cast<std::uint32_t>(pieces_.size() - 1), static_cast<std::uint32_t>(used_)};
    used_ += units;
    return where;
  }
  [[nodiscard]] char16_t* at(std::uint32_t piece, std::uint32_t offset) const { return pieces_[piece].get() + offset; }
  // Gives back the room the last place() took, when what filled it failed.
  void give_back(std::size_t units) { used_ -= units; }

 private:
  std::vector<std::unique_ptr<char16_t[]>> pieces_;
  std::size_t used_ = 0;
};

// Which event starts at a tick: open addressing over a table of powers of
// two, at most half full. A slot holds 32 bits of the start's mixed value
// beside the event's position, 8 bytes, so the table of a large stream
// stays small enough to keep in the cache; the event itself is looked at
// only when those bits match. The low bits of the same 32 pick the slot, so
// the table grows without looking at any event. Starts are mixed first, so
// start times a fixed step apart spread evenly.
class start_index {
 public:
  // The position in `events` of the event that starts at `start`, or none.
  [[nodiscard]] std::optional<std::size_t> find(std::int64_t start, const std::vector<stored_event>& events) const {
    if (slots_.empty()) return std::nullopt;
    const std::uint32_t tag = tag_of(start);
    for (std::size_t i = tag & mask();; i = (i + 1) & mask()) {
      const slot& s = slots_[i];
      if (s.position == 0) return std::nullopt;
      if (s.tag == tag && events[s.position - 1].start == start) return s.position - 1;
    }
  }
  // Adds a start that find() does not know, of the event at `position`.
  void add(std::int64_t start, std::size_t position) {
    if (position >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("EPG index full");
    if ((count_ + 1) * 2 > slots_.size()) grow();
    put(tag_of(start), static_cast<std::uint32_t>(position + 1));
    ++count_;
  }

 private:
  struct slot {
    std::uint32_t tag = 0;
    std::uint32_t position = 0;  // 1 + the event's position; 0: empty
  };

  static std::uint32_t tag_of(std::int64_t start) {
    // The finaliser of SplitMix64, its high half.
    auto x = static_cast<std::uint64_t>(start);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>((x ^ (x >> 31)) >> 32);
  }
  [[nodiscard]] std::size_t mask() const { return slots_.size() - 1; }
  void put(std::uint32_t tag, std::uint32_t position) {
    std::size_t i = tag & mask();
    while (slots_[i].position != 0) i = (i + 1) & mask();
    slots_[i] = slot{tag, position};
  }
  void grow() {
    // Past 2^32 slots the tag no longer picks every slot; the positions
    // stop at 2^32 events long before.
    std::vector<slot> old(std::max<std::size_t>(slots_.size() * 2, 1024));
    old.swap(slots_);
    for (const slot& s : old)
      if (s.position != 0) put(s.tag, s.position);
  }

  std::vector<slot> slots_;
  std::size_t count_ = 0;
};

// The events in arrival order with their index. The engine may call from
// its own thread: every access locks.
struct event_collection {
  std::mutex mutex;
  std::vector<stored_event> events;
  text_store texts;
  start_index by_start;

  // Empties the collection and gives its memory back.
  void clear() {
    std::vector<stored_event> no_events;
    text_store no_texts;
    start_index no_index;
    const std::lock_guard lock(mutex);
    events.swap(no_events);
    std::swap(texts, no_texts);
    std::swap(by_start, no_index);
  }

  [[nodiscard]] std::shared_ptr<CEPGEvent> copy_of(const stored_event& e) const {
    auto event = std::make_shared<CEPGEvent>();
    event->m_Time = DateTime(Ticks{e.start}, selvane::DateTimeKind::Utc);
    event->m_Duration = Ticks{e.duration};
    const char16_t* units = texts.at(e.piece, e.offset);
    event->m_Caption = std::u16string(units, e.caption_length);
    event->m_Text = std::u16string(units + e.caption_length, e.text_length);
    return event;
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

// The duration in whole seconds; integer division truncates toward zero, as
// whole seconds should.
Ticks duration_of(const EPGEventEngine* ev) { return Ticks{ev->Duration / ticks_per_second * ticks_per_second}; }

}  // namespace

CEPGEvent::CEPGEvent(const EPGEventEngine* ev) {
  // What the stream would not take is no event: everything stays empty.
  if (!accepts(ev)) return;
  m_Time = DateTime(start_of(ev), selvane::DateTimeKind::Utc);
  m_Duration = duration_of(ev);
  m_Caption = ev->Caption.read();
  m_Text = ev->Text.read();
}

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
  return c.copy_of(c.events[static_cast<std::size_t>(index)]);
}

std::shared_ptr<CEPGEvent> EPGStreamManager::FindObject(const DateTime& time) {
  event_collection& c = collection();
  const std::lock_guard lock(c.mutex);
  const auto found = c.by_start.find(time.ticks().count(), c.events);
  if (!found) return nullptr;
  return c.copy_of(c.events[*found]);
}

// The callback itself; EPGStreamManager_StreamCallback hands it to the trace
// recorder while a trace runs.
static void receive_event(const EPGEventEngine* ev) {
  try {
    if (!accepts(ev)) return;
    const std::int64_t start = start_of(ev).count();
    event_collection& c = collection();
    const std::lock_guard lock(c.mutex);
    // The first event of a start time stays; later ones are dropped, even
    // when their texts differ, and are not even read.
    if (c.by_start.find(start, c.events)) return;
    stored_event e;
    e.start = start;
    e.duration = duration_of(ev).count();
    const std::size_t caption = ev->Caption.length();
    const std::size_t text = ev->Text.length();
    std::tie(e.piece, e.offset) = c.texts.place(caption + text);
    e.caption_length = static_cast<std::uint16_t>(caption);
    e.text_length = static_cast<std::uint16_t>(text);
    // The fields are little-endian UTF-16, as the host's code units are.
    char16_t* units = c.texts.at(e.piece, e.offset);
    std::memcpy(units, ev->Caption.bytes, caption * sizeof(char16_t));
    std::memcpy(units + caption, ev->Text.bytes, text * sizeof(char16_t));
    try {
      c.events.push_back(e);
      try {
        c.by_start.add(start, c.events.size() - 1);
      } catch (...) {
        c.events.pop_back();
        throw;
      }
    } catch (...) {
      c.texts.give_back(caption + text);
      throw;
    }
  } catch (...) {
    // Out of memory: the event is lost, the engine goes on.
  }
}

void SELVANE_STDCALL EPGStreamManager_StreamCallback(const EPGEventEngine* ev) {
  if (selvane::engine::trace::detail::recording()) {
    selvane::engine::trace::detail::record_epg_event(ev, &receive_event);
    return;
  }
  receive_event(ev);
}

}  // namespace SelvaneEngine
