// SPDX-License-Identifier: MIT
#include "selvane/plugins/epg_stream.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "selvane/boundary/binding.hpp"
#include "selvane/boundary/trace_hooks.hpp"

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

// A sequence that grows in pieces that never move: adding never copies
// what is there, and a large stream costs no more per item than a small
// one. The first piece is small, so a short stream takes little memory;
// every later piece holds 2^piece_shift items.
template <class T, unsigned first_shift, unsigned piece_shift>
class piece_list {
 public:
  static constexpr std::size_t first_items = std::size_t{1} << first_shift;
  static constexpr std::size_t piece_items = std::size_t{1} << piece_shift;

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] const T& operator[](std::size_t i) const { return slot(i); }
  [[nodiscard]] const T& back() const { return slot(size_ - 1); }

  // Throws std::bad_alloc when a new piece cannot be had, and then holds
  // what it held.
  void push_back(const T& item) {
    if (size_ == capacity_) {
      const std::size_t items = pieces_.empty() ? first_items : piece_items;
      pieces_.push_back(std::make_unique_for_overwrite<T[]>(items));
      capacity_ += items;
    }
    slot(size_) = item;
    ++size_;
  }
  // Drops the last item; its piece stays for the next.
  void pop_back() { --size_; }

 private:
  [[nodiscard]] T& slot(std::size_t i) const {
    if (i < first_items) return pieces_[0][i];
    const std::size_t later = i - first_items;
    return pieces_[1 + (later >> piece_shift)][later & (piece_items - 1)];
  }

  std::vector<std::unique_ptr<T[]>> pieces_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// 8 KiB for the first 256 events, then 64 KiB pieces.
using event_list = piece_list<stored_event, 8, 11>;

// The texts of every event, back to back in pieces that are never moved
// once made, so adding an event copies its texts once and makes no
// allocation of its own; an event's texts never straddle two pieces. The
// first piece is smaller, so that a short stream stays small.
class text_store {
 public:
  static constexpr std::size_t longest = 257 + 2050;
  static constexpr std::size_t first_piece_units = 4 * 1024;
  static constexpr std::size_t piece_units = 32 * 1024;
  static_assert(first_piece_units >= longest, "the longest caption and description fit one piece");

  // Room for `units` more units: which piece, and where in it. Throws
  // std::bad_alloc when a new piece cannot be had.
  std::pair<std::uint32_t, std::uint32_t> place(std::size_t units) {
    if (pieces_.empty() || capacity_ - used_ < units) {
      const std::size_t size = pieces_.empty() ? first_piece_units : piece_units;
      pieces_.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
      capacity_ = size;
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
  std::size_t capacity_ = 0;
};

constexpr std::size_t not_found = std::numeric_limits<std::size_t>::max();

// Which of the events that came out of order starts at a tick: open
// addressing over a table of powers of two, at most half full. A slot holds
// 32 bits of the start's mixed value beside the event's position, 8 bytes;
// the event itself is looked at only when those bits match. The low bits of
// the same 32 pick the slot, so the table grows without looking at any
// event. Starts are mixed first, so start times a fixed step apart spread
// evenly.
class scattered_starts {
 public:
  [[nodiscard]] bool empty() const { return count_ == 0; }
  // The position of the event that starts at `start`, or not_found.
  [[nodiscard]] std::size_t find(std::int64_t start, const event_list& events) const {
    if (slots_.empty()) return not_found;
    const std::uint32_t tag = tag_of(start);
    for (std::size_t i = tag & mask();; i = (i + 1) & mask()) {
      const slot& s = slots_[i];
      if (s.position == 0) return not_found;
      if (s.tag == tag && events[s.position - 1].start == start) return s.position - 1;
    }
  }
  // Adds a start that find() does not know, of the event at `position`.
  void add(std::int64_t start, std::size_t position) {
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
    std::vector<slot> old(std::max<std::size_t>(slots_.size() * 2, 64));
    old.swap(slots_);
    for (const slot& s : old)
      if (s.position != 0) put(s.tag, s.position);
  }

  std::vector<slot> slots_;
  std::size_t count_ = 0;
};

// Which event starts at a tick. The engine sends a guide roughly in start
// order, and a repeat comes soon after the event it repeats, so the events
// whose start lies beyond every start before them form a rising run, kept
// in arrival order: adding to it writes at its end, and a repeat is found
// by searching back from its end, among what was written last and is still
// in the cache. Every other start goes to a hashed table, so that no order
// of arrival makes adding slower than a logarithm.
class start_index {
 public:
  // The position of the event that starts at `start`, or not_found.
  [[nodiscard]] std::size_t find(std::int64_t start, const event_list& events) const {
    if (!run_starts_.empty() && start <= run_starts_.back()) {
      const std::size_t at = find_in_run(start);
      if (at != not_found) return run_positions_[at];
    }
    return scattered_.empty() ? not_found : scattered_.find(start, events);
  }
  // Adds a start that find() does not know, of the event at `position`.
  void add(std::int64_t start, std::size_t position) {
    if (position >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("EPG index full");
    if (run_starts_.empty() || start > run_starts_.back()) {
      run_positions_.push_back(static_cast<std::uint32_t>(position));
      try {
        run_starts_.push_back(start);
      } catch (...) {
        run_positions_.pop_back();
        throw;
      }
    } else {
      scattered_.add(start, position);
    }
  }

 private:
  // Where in the run `start` is, for a start not beyond its last, or
  // not_found. The run rises strictly. The search steps back from the end,
  // twice as far each time, for a few steps, where a repeat usually is; then
  // it halves what it fenced in, or the whole run before it for a start
  // further back.
  [[nodiscard]] std::size_t find_in_run(std::int64_t start) const {
    constexpr std::size_t gallop_steps = 6;
    std::size_t high = run_starts_.size() - 1;
    if (run_starts_[high] <= start) return run_starts_[high] == start ? high : not_found;
    std::size_t low = 0;
    std::size_t distance = 1;
    for (std::size_t steps = 0; steps < gallop_steps && distance <= high; ++steps, distance *= 2) {
      if (run_starts_[high - distance] <= start) {
        low = high - distance;
        break;
      }
      high -= distance;
    }
    if (run_starts_[low] > start) return not_found;
    // run_starts_[low] <= start < run_starts_[high]
    while (high - low > 1) {
      const std::size_t middle = low + (high - low) / 2;
      if (run_starts_[middle] <= start)
        low = middle;
      else
        high = middle;
    }
    return run_starts_[low] == start ? low : not_found;
  }

  // 2 KiB and 1 KiB for the first 256 rising starts, then 64 KiB pieces.
  piece_list<std::int64_t, 8, 13> run_starts_;
  piece_list<std::uint32_t, 8, 14> run_positions_;
  scattered_starts scattered_;
};

// The events in arrival order with their index. The engine may call from
// its own thread: every access locks.
struct event_collection {
  std::mutex mutex;
  event_list events;
  text_store texts;
  start_index by_start;

  // Empties the collection and gives its memory back.
  void clear() {
    event_list no_events;
    text_store no_texts;
    start_index no_index;
    {
      const std::lock_guard lock(mutex);
      std::swap(events, no_events);
      std::swap(texts, no_texts);
      std::swap(by_start, no_index);
    }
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
  const std::size_t found = c.by_start.find(time.ticks().count(), c.events);
  if (found == not_found) return nullptr;
  return c.copy_of(c.events[found]);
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
    if (c.by_start.find(start, c.events) != not_found) return;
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
