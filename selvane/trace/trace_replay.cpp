// SPDX-License-Identifier: MIT
#include "selvane/trace/trace_replay.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

#include "selvane/boundary/notification_codes.hpp"
#include "selvane/boundary/trace_hooks.hpp"
#include "selvane/engine/notification.hpp"
#include "selvane/media/video_window.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "selvane/trace/trace_capture.hpp"

namespace selvane::engine::trace {

using detail::extent_kind;
using detail::function_id;

namespace {

// Bytes of a record that hold what only one run knows: the callback's
// address and the main window in the start record.
struct byte_range {
  std::size_t begin;
  std::size_t end;
};

std::vector<byte_range> run_specific_bytes(function_id function, std::size_t argument) {
  if (function == function_id::Engine_SetStartParams && argument == 0) {
    using SelvaneEngine::TStartParams;
    // Both fields are 4 bytes wide in the record. compare() skips these ranges, and put() leaves
    // them as the library set them.
    return {{offsetof(TStartParams, CmdCallBack), offsetof(TStartParams, CmdCallBack) + 4},
            {offsetof(TStartParams, MainWindow), offsetof(TStartParams, MainWindow) + 4}};
  }
  return {};
}

bool run_specific(const std::vector<byte_range>& ranges, std::size_t offset) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const byte_range& r) { return offset >= r.begin && offset < r.end; });
}

std::string function_name(std::size_t index) { return std::string(function_text(index).name); }

std::string frame_title(const Frame& f) {
  switch (f.kind) {
    case frame_kind::call: return function_name(f.function);
    case frame_kind::notification: return "notification " + std::to_string(f.message);
    case frame_kind::epg_event: return "EPG event";
    case frame_kind::video_window: return "video window message " + std::to_string(f.message);
    case frame_kind::dropped: return "dropped frames";
  }
  return "frame";
}

// The first offset at which `now` and `recorded` differ, outside `skip`;
// npos when they agree.
std::size_t first_difference(const std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& recorded,
                             const std::vector<byte_range>& skip) {
  // The shorter length is compared first; if the bytes agree there, a longer record differs at the
  // first byte the other lacks. 3 bytes against 5 with the same start give 3.
  const std::size_t common = std::min(now.size(), recorded.size());
  for (std::size_t i = 0; i < common; ++i)
    if (now[i] != recorded[i] && !run_specific(skip, i)) return i;
  return now.size() == recorded.size() ? std::string::npos : common;
}

std::string bytes_difference(const std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& recorded,
                             std::size_t at) {
  std::string what = "differs at byte " + std::to_string(at);
  if (at < now.size() && at < recorded.size()) {
    what.append(" (").append(std::to_string(now[at])).append(", the trace has ");
    what.append(std::to_string(recorded[at])).append(")");
  } else {
    what.append(" (").append(std::to_string(now.size())).append(" bytes, the trace has ");
    what.append(std::to_string(recorded.size())).append(")");
  }
  return what;
}

}  // namespace

// The steps of a replay. `cursor_` walks `order_`, the frames sorted by when they began;
// `enclosing_` holds the end sequences of the events in progress, innermost last. An engine call
// by the library takes its recorded frame in take_call(); what the engine did of its own accord is
// delivered to the library by replay_frame(). Deliveries can lead to engine calls and those to
// deliveries, so the functions here re-enter one another through the library.
struct Replay::Access {
  // The functions in the engine's table are plain functions with no object passed in; this is how
  // they find their Replay. The last one made is the active one.
  static inline Replay* active = nullptr;

  static const Frame& at(const Replay& r, std::size_t k) { return r.trace_.frames[r.order_[k]]; }
  static bool inside(const Replay& r, const Frame& f) {
    // If the innermost event ended at 9, a frame that began at 7 is inside it and one that began
    // at 11 is not. With no event in progress, whatever is left is inside.
    return r.enclosing_.empty() || f.begin_sequence < r.enclosing_.back();
  }
  static void differ(Replay& r, std::size_t frame, std::string what) {
    r.differences_.push_back(Difference{frame, std::move(what)});
  }

  // Notifications that come before the next call, at this depth.
  static void deliver_pending(Replay& r) {
    while (r.cursor_ < r.order_.size()) {
      const Frame& f = at(r, r.cursor_);
      if (!inside(r, f)) return;
      // A call at the cursor waits for the library to make it; going past it would deliver later
      // notifications too early.
      if (f.kind == frame_kind::call && !r.without_application_) return;
      // Moved on before the delivery: the library may call the engine from inside it, and that
      // call looks for its frame at the cursor.
      ++r.cursor_;
      replay_frame(r, f);
    }
  }

  // What began during `f` and is still to come: notifications are
  // delivered, calls the library did not make are differences.
  static void drain(Replay& r, const Frame& f) {
    // For an event from 4 to 9 the loop takes frames that began at 5 to 8. Without the push, the
    // end of the event around `f` would be the limit, and frames after `f` would be taken too.
    r.enclosing_.push_back(f.end_sequence);
    while (r.cursor_ < r.order_.size() && inside(r, at(r, r.cursor_))) {
      const Frame& next = at(r, r.cursor_++);
      if (next.kind == frame_kind::call && !r.without_application_) {
        differ(r, next.number, "the library did not call " + function_name(next.function) + " here");
      } else {
        replay_frame(r, next);
      }
    }
    r.enclosing_.pop_back();
  }

  static void replay_frame(Replay& r, const Frame& f) {
    switch (f.kind) {
      case frame_kind::call:
        // Without an application, a call is taken as made: what it did
        // inside, the notifications among it, still comes.
        ++r.calls_answered_;
        drain(r, f);
        return;
      case frame_kind::notification: notification(r, f); return;
      case frame_kind::epg_event: epg_event(r, f); return;
      case frame_kind::video_window: video_window(r, f); return;
      case frame_kind::dropped:
        differ(r, f.number, std::to_string(f.dropped) + " frames were lost while recording: the trace has a gap");
        return;
    }
  }

  static void notification(Replay& r, const Frame& f) {
    ++r.notifications_delivered_;
    const detail::payload_argument place = detail::payload_of(f.message, f.wparam);
    std::vector<std::uint8_t> payload = f.payload.before;
    // Room for what the library writes: twice the recorded answer's
    // records, and for a channel list no less than 4096 records, so a
    // library that writes more is seen rather than let out of the buffer.
    // The fetch carries no room of its own, with a real engine either.
    const std::size_t written = f.payload.after.size();
    const std::size_t fetch_room =
        f.message == engine::notification_codes::CMD_GET_CHANNEL_LIST && place == detail::payload_argument::lparam ? 4096 * sizeof(ChListFormat::TChannelInfoStruct) : 0;
    // A recorded answer of 500 bytes gives at least 500 * 2 + 1024 = 2024 bytes. The added room is
    // zeros, and the buffer is never empty, so there is an address to hand over.
    payload.resize(std::max({payload.size(), written * 2 + 1024, fetch_room}), 0);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(payload.data());
    WPARAM wparam = static_cast<WPARAM>(f.wparam);
    LPARAM lparam = static_cast<LPARAM>(f.lparam);
    // A recorded address means nothing in this run, so the parameter that carried it gets the
    // buffer's address. With a null payload both parameters go as recorded.
    if (!f.payload.is_null()) {
      if (place == detail::payload_argument::wparam) wparam = static_cast<WPARAM>(address);
      if (place == detail::payload_argument::lparam) lparam = static_cast<LPARAM>(address);
    }
    // Engine calls the library makes while it answers are matched to frames that began before this
    // event ended. The entry is taken off again before drain(), which puts on its own.
    r.enclosing_.push_back(f.end_sequence);
    const std::int32_t answer = SelvaneEngine::CmdCallBackProc(f.message, wparam, lparam);
    r.enclosing_.pop_back();
    const std::string what = "notification " + std::to_string(f.message);
    if (answer != f.answer)
      differ(r, f.number, what + ": the library answered " + std::to_string(answer) + ", the trace has " +
                              std::to_string(f.answer));
    if (f.payload.has_after()) {
      const std::vector<std::uint8_t> now(payload.begin(),
                                          payload.begin() + static_cast<std::ptrdiff_t>(written));
      if (const std::size_t d = first_difference(now, f.payload.after, {}); d != std::string::npos)
        differ(r, f.number, what + ": the record the library wrote " + bytes_difference(now, f.payload.after, d));
    }
    drain(r, f);
  }

  static void epg_event(Replay& r, const Frame& f) {
    ++r.notifications_delivered_;
    // The callback the library gave when it enabled the stream, as note_callback() kept it;
    // without one, the library's own function.
    const auto callback = r.epg_callback_ != 0 ? reinterpret_cast<epg_stream_callback>(r.epg_callback_)
                                               : &SelvaneEngine::EPGStreamManager_StreamCallback;
    // A record of the wrong size is read no further than its Size field;
    // the rest of the room is there all the same, as in the engine.
    std::vector<std::uint8_t> record = f.payload.before;
    record.resize(std::max<std::size_t>(record.size(), sizeof(SelvaneEngine::EPGEventEngine)), 0);
    r.enclosing_.push_back(f.end_sequence);
    callback(f.payload.is_null() ? nullptr : reinterpret_cast<const SelvaneEngine::EPGEventEngine*>(record.data()));
    r.enclosing_.pop_back();
    drain(r, f);
  }

  static void video_window(Replay& r, const Frame& f) {
    ++r.notifications_delivered_;
    const auto procedure = r.window_procedure_ != 0 ? reinterpret_cast<WNDPROC>(r.window_procedure_)
                                                    : &SelvaneEngine::VideoWindowEventCallBackProc;
    r.enclosing_.push_back(f.end_sequence);
    const LRESULT answer =
        procedure(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(f.window)), static_cast<UINT>(f.message),
                  static_cast<WPARAM>(f.wparam), static_cast<LPARAM>(f.lparam));
    r.enclosing_.pop_back();
    if (answer != f.answer)
      differ(r, f.number, "video window message " + std::to_string(f.message) + ": the library answered " +
                              std::to_string(answer) + ", the trace has " + std::to_string(f.answer));
    drain(r, f);
  }

  // The recorded call that the library's call `id` is, or null.
  static const Frame* take_call(Replay& r, function_id id) {
    const auto wanted = static_cast<std::uint16_t>(id);
    // In step: the frame at the cursor is the call. The caller has run deliver_pending() first, so
    // notifications due before it are already out of the way.
    if (r.cursor_ < r.order_.size()) {
      const Frame& f = at(r, r.cursor_);
      if (f.kind == frame_kind::call && inside(r, f) && f.function == wanted) {
        ++r.cursor_;
        ++r.calls_answered_;
        return &f;
      }
    }
    // Out of step. A call the trace has a little later is taken, and what
    // was passed over is reported; otherwise the library made a call the
    // trace does not have.
    constexpr std::size_t look_ahead = 32;
    // Example: the trace has calls A, B, C and the library calls C. A and B are reported and the
    // cursor lands after C. Frames passed over are not delivered later.
    for (std::size_t k = r.cursor_; k < r.order_.size() && k < r.cursor_ + look_ahead; ++k) {
      const Frame& f = at(r, k);
      if (!inside(r, f)) break;
      if (f.kind != frame_kind::call || f.function != wanted) continue;
      for (std::size_t skipped = r.cursor_; skipped < k; ++skipped) {
        const Frame& s = at(r, skipped);
        differ(r, s.number,
               s.kind == frame_kind::call ? "the library did not call " + function_name(s.function) + " here"
                                          : frame_title(s) + " was passed over: the calls came in another order");
      }
      r.cursor_ = k + 1;
      ++r.calls_answered_;
      return &f;
    }
    const std::size_t number = r.cursor_ < r.order_.size() ? at(r, r.cursor_).number : 0;
    std::string what = "the library called " + function_name(static_cast<std::size_t>(id)) + ", the trace has ";
    what.append(number == 0 ? std::string("no more calls") : frame_title(at(r, r.cursor_)));
    what.append(" here");
    differ(r, number, std::move(what));
    // The cursor has not moved, so the library's next call can still find its place.
    return nullptr;
  }

  // Checks one live argument against the recorded one from the outside in: whether it is there,
  // whether it is of the same kind, then the value, or for a record whether both are null or
  // neither, and its bytes. The first mismatch is reported and ends the check, since later steps
  // rest on the earlier ones.
  template <class A>
  static void compare(Replay& r, const Frame& f, function_id id, std::size_t i, A live,
                      const detail::call_arguments& call) {
    const std::string where = function_name(f.function) + " " + parameter_name(f.function, i);
    if (i >= f.arguments.size()) {
      differ(r, f.number, where + ": the trace has no such argument");
      return;
    }
    const Value& recorded = f.arguments[i];
    const Value now = detail::capture_before<A>(id, i, live, call, true);
    if (now.kind != recorded.kind) {
      differ(r, f.number, where + ": of another kind than in the trace");
      return;
    }
    if (now.kind == Value::Kind::scalar) {
      const bool run_specific_value = now.type == scalar_type::handle || now.type == scalar_type::address;
      // Handles and addresses differ from run to run, so just null against not null is compared:
      // 0x1234 agrees with 0x5678 but not with 0.
      const bool same = run_specific_value ? (now.bits == 0) == (recorded.bits == 0) : now.bits == recorded.bits;
      if (!same)
        differ(r, f.number, where + " is " + std::to_string(now.as_signed()) + ", the trace has " +
                                std::to_string(recorded.as_signed()));
      return;
    }
    if (now.memory.is_null() != recorded.memory.is_null()) {
      differ(r, f.number, where + (now.memory.is_null() ? " is null, the trace has a record" : " is a record, the trace has null"));
      return;
    }
    if (!recorded.memory.has_before() || now.memory.is_null()) return;
    if (recorded.memory.is_masked()) {
      if (now.memory.before.size() != recorded.memory.before.size())
        differ(r, f.number, where + ": a text of another length than the masked one in the trace");
      return;
    }
    const auto skip = run_specific_bytes(id, i);
    if (const std::size_t d = first_difference(now.memory.before, recorded.memory.before, skip);
        d != std::string::npos)
      differ(r, f.number, where + " " + bytes_difference(now.memory.before, recorded.memory.before, d));
  }

  static void put(void* to, std::size_t room, const std::vector<std::uint8_t>& bytes,
                  const std::vector<byte_range>& skip) {
    auto* out = static_cast<std::uint8_t*>(to);
    // The lesser of the two, so a recorded result longer than the library's buffer is cut, not
    // written past its end.
    const std::size_t n = std::min(room, bytes.size());
    for (std::size_t k = 0; k < n; ++k)
      if (!run_specific(skip, k)) out[k] = bytes[k];
  }

  template <class A>
  static void fill(Replay& r, const Frame& f, function_id id, std::size_t i, A live,
                   const detail::call_arguments& call) {
    if constexpr (!detail::is_scalar_argument_v<A> && !std::is_const_v<std::remove_pointer_t<A>>) {
      if (live == nullptr || i >= f.arguments.size()) return;
      const Value& recorded = f.arguments[i];
      if (recorded.kind != Value::Kind::memory) return;
      const detail::extent e = detail::argument_extent(id, i);
      const std::int64_t answer = f.result.kind == Value::Kind::scalar ? f.result.as_signed() : 0;
      if constexpr (std::is_pointer_v<std::remove_pointer_t<A>>) {
        // Scan results: records of the engine's own, here of the replay's.
        if (!recorded.memory.has_after()) {
          *live = nullptr;
          return;
        }
        // The pointer goes to the library, so the bytes are copied into `storage_`: they outlast
        // this call, and a write to them leaves the trace as it was.
        r.storage_.push_back(recorded.memory.after);
        *live = reinterpret_cast<std::remove_pointer_t<A>>(r.storage_.back().data());
      } else {
        if (!recorded.memory.has_after()) return;
        using Element = std::remove_pointer_t<A>;
        // One element unless the function's extent says otherwise: a count argument, a fixed room
        // or a capacity argument. put() cuts the recorded bytes to this.
        std::size_t room = sizeof(Element);
        if constexpr (detail::is_character_pointer_v<A>) {
          room = detail::extent_elements(e, call.scalars, answer) * sizeof(Element);
        } else {
          if (e.kind == extent_kind::count_argument)
            room = detail::extent_elements(e, call.scalars, answer) * sizeof(Element);
          if (e.kind == extent_kind::filled_by_answer)
            room = std::size_t{e.room} * sizeof(Element);
          // The room is what the library offered, not how much the engine filled, so the capacity
          // argument is read as a plain count and the answer is left out.
          if (e.kind == extent_kind::filled_to_capacity)
            room = detail::extent_elements(detail::extent{extent_kind::count_argument, e.argument, 0}, call.scalars, 0) *
                   sizeof(Element);
        }
        put(live, room, recorded.memory.after, run_specific_bytes(id, i));
        // The recorded bytes are the record and, when long enough, the extension behind it. put()
        // has just copied the recorded run's pointer into pExt, so pExt must be set after it, to
        // this run's copy of the extension.
        if constexpr (std::is_same_v<Element, SelvaneEngine::TAboutEngine>) {
          using Ext = SelvaneEngine::TAboutEngine::TExt;
          if (recorded.memory.after.size() >= sizeof(Element) + sizeof(Ext)) {
            r.storage_.emplace_back(recorded.memory.after.begin() + sizeof(Element), recorded.memory.after.end());
            live->pExt = platform::address32(reinterpret_cast<const Ext*>(r.storage_.back().data()));
          }
        }
      }
    } else {
      (void)r, (void)f, (void)id, (void)i, (void)live, (void)call;
    }
  }

  template <class R>
  static R answer(Replay& r, const Frame& f) {
    if constexpr (std::is_same_v<R, HMENU>) {
      if (f.result.kind != Value::Kind::memory || !f.result.memory.has_after()) return nullptr;
      std::vector<HMENU> made;
      // The recorded bytes are the menu's entries, so a real menu is built from them; `menus_`
      // keeps the handles for the destructor.
      const HMENU menu = detail::make_menu(detail::menu_entries(f.result.memory.after), made);
      for (const HMENU m : made) r.menus_.push_back(static_cast<void*>(m));
      return menu;
    } else if constexpr (std::is_same_v<R, ChListFormat::TChannelInfoStruct*>) {
      if (!f.result.memory.has_after()) return nullptr;
      r.storage_.push_back(f.result.memory.after);
      // At least one whole record, so the library can read the struct to its end even when fewer
      // bytes were recorded.
      r.storage_.back().resize(std::max(r.storage_.back().size(), sizeof(ChListFormat::TChannelInfoStruct)), 0);
      return reinterpret_cast<R>(r.storage_.back().data());
    } else if constexpr (std::is_pointer_v<R>) {
      (void)r;
      return reinterpret_cast<R>(static_cast<std::uintptr_t>(f.result.bits));
    } else {
      (void)r;
      // Signed answers were widened with their sign, so narrowing brings them back: 64 one-bits
      // become -1 in an int32.
      return static_cast<R>(f.result.bits);
    }
  }

  // Callbacks the library hands over, to deliver to the ones it gave.
  template <class A>
  static void note_callback(Replay& r, function_id id, A live) {
    // Both the pointer type and the function must match, so a callback of the same type passed to
    // another function does not take this place. A null one is kept as 0, and the library's own
    // function is used.
    if constexpr (std::is_same_v<A, epg_stream_callback>) {
      if (id == function_id::ModuleList_EPG_EnableStream) r.epg_callback_ = reinterpret_cast<std::uintptr_t>(live);
    } else if constexpr (std::is_same_v<A, WNDPROC>) {
      if (id == function_id::VideoWindow_Create) r.window_procedure_ = reinterpret_cast<std::uintptr_t>(live);
    } else {
      (void)r, (void)id, (void)live;
    }
  }
};

namespace {

template <function_id Id, class Function>
struct replayed;

// One function per entry of the engine's table, with that entry's signature. It brings the trace
// up to this call, takes the recorded frame, checks and fills the arguments, replays what happened
// inside the call and gives the recorded answer. With no active replay or no matching frame, it
// answers the type's zero value and leaves the arguments alone.
template <function_id Id, class R, class... A>
struct replayed<Id, R(SELVANE_STDCALL*)(A...)> {
  static R SELVANE_STDCALL call(A... args) {
    Replay* replay = Replay::Access::active;
    if (replay == nullptr) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    Replay& r = *replay;
    // Must come before take_call(): notifications recorded ahead of this call would otherwise
    // stand at the cursor in its place and be reported as passed over.
    Replay::Access::deliver_pending(r);
    const Frame* f = Replay::Access::take_call(r, Id);
    if (f == nullptr) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    const detail::call_arguments call = detail::arguments_of(args...);
    if (f->arguments.size() != sizeof...(A))
      Replay::Access::differ(r, f->number, "the trace's " + function_name(f->function) + " has " +
                                               std::to_string(f->arguments.size()) + " arguments");
    // The fold over the comma runs from left to right, so `i` is the argument's index. compare()
    // comes before fill() because fill() overwrites bytes that compare() reads.
    std::size_t i = 0;
    ((Replay::Access::compare<A>(r, *f, Id, i, args, call), Replay::Access::fill<A>(r, *f, Id, i, args, call),
      Replay::Access::note_callback<A>(r, Id, args), ++i),
     ...);
    (void)i, (void)call;
    // Notifications from inside the call reach the library before it gets the answer, as they did
    // when recorded.
    Replay::Access::drain(r, *f);
    if constexpr (!std::is_void_v<R>) return Replay::Access::answer<R>(r, *f);
  }
};

constexpr EngineApi make_replaying_table() {
  EngineApi table;
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  table.Name = &replayed<function_id::Name, decltype(table.Name)>::call;
#include "selvane/boundary/engine_functions.def"
  return table;
}

constexpr EngineApi replaying_table = make_replaying_table();

}  // namespace

Replay::Replay(Contents trace) : trace_(std::move(trace)) {
  order_.resize(trace_.frames.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  // The file has frames in the order they ended, so a call from 1 to 4 comes after a notification
  // from 2 to 3 inside it. Sorted by beginning, the call comes first and the notification is found
  // inside it.
  std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    return trace_.frames[a].begin_sequence < trace_.frames[b].begin_sequence;
  });
  Access::active = this;
  bind(replaying_table);
}

Replay::~Replay() {
  // Comes first, so that the engine's table no longer leads here while the rest is taken down.
  unbind();
  for (void* menu : menus_) DestroyMenu(static_cast<HMENU>(menu));
  if (Access::active == this) Access::active = nullptr;
}

void Replay::finish() {
  // No event is in progress any more, so what is left counts as inside, whatever its sequence.
  enclosing_.clear();
  while (cursor_ < order_.size()) {
    const Frame& f = Access::at(*this, cursor_++);
    if (f.kind == frame_kind::call && !without_application_) {
      Access::differ(*this, f.number, "the library did not call " + function_name(f.function));
    } else {
      Access::replay_frame(*this, f);
    }
  }
}

void Replay::run_without_application() {
  // With the flag set, recorded calls go to replay_frame() instead of being reported as missing,
  // from the cursor to the end of the trace. It is not reset.
  without_application_ = true;
  finish();
}

}  // namespace selvane::engine::trace
