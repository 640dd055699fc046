// SPDX-License-Identifier: MIT
#include "selvane/trace/trace.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "selvane/boundary/channel_records.hpp"
#include "selvane/boundary/ci_records.hpp"
#include "selvane/boundary/notification_codes.hpp"
#include "selvane/boundary/notification_records.hpp"
#include "selvane/boundary/trace_hooks.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/platform/file_replace.hpp"
#include "selvane/trace/trace_capture.hpp"

namespace selvane::engine::trace {
namespace {

using namespace selvane::engine::notification_codes;
using detail::extent_kind;
using detail::function_id;

constexpr std::size_t queue_limit = 64u << 20;
// The writer is woken only when this much waits, and otherwise looks every
// few milliseconds: a call pays no wake-up of another thread.
constexpr std::size_t wake_at = 1u << 20;
constexpr std::chrono::milliseconds writer_period{10};

// The file and its queue. Never destroyed: a thread of the engine may still
// be inside a wrapper when the process ends.
struct Writer {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::vector<std::uint8_t>> queue;
  std::size_t queued_bytes = 0;
  std::uint64_t dropped = 0;
  std::uint64_t dropped_unreported = 0;
  bool open = false;
  bool stopping = false;
  bool failed = false;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::thread thread;
  std::u16string path;
  std::u16string part_path;
};

Writer& writer() {
  static auto* w = new Writer;
  return *w;
}

std::mutex& start_stop_mutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::atomic<bool> recording_now{false};
std::atomic<std::uint64_t> sequence{0};
std::atomic<std::uint32_t> threads_seen{0};
std::chrono::steady_clock::time_point started_at;
bool keep_secrets = false;

std::uint32_t this_thread_number() {
  thread_local std::uint32_t number = 0;
  if (number == 0) number = ++threads_seen;
  return number;
}

std::uint64_t now_ns() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started_at).count());
}

void enqueue(const Frame& frame) {
  std::vector<std::uint8_t> bytes = encode_frame(frame);
  Writer& w = writer();
  bool wake = false;
  {
    const std::lock_guard lock(w.mutex);
    if (!w.open) return;
    if (w.queued_bytes + bytes.size() > queue_limit) {
      ++w.dropped;
      ++w.dropped_unreported;
      return;
    }
    if (w.dropped_unreported != 0) {
      Frame lost;
      lost.kind = frame_kind::dropped;
      lost.thread = frame.thread;
      lost.begin_sequence = lost.end_sequence = frame.begin_sequence;
      lost.time_ns = frame.time_ns;
      lost.dropped = w.dropped_unreported;
      w.dropped_unreported = 0;
      std::vector<std::uint8_t> note = encode_frame(lost);
      w.queued_bytes += note.size();
      w.queue.push_back(std::move(note));
    }
    w.queued_bytes += bytes.size();
    w.queue.push_back(std::move(bytes));
    wake = w.queued_bytes >= wake_at && w.queued_bytes - w.queue.back().size() < wake_at;
  }
  if (wake) w.wake.notify_one();
}

void write_loop() {
  Writer& w = writer();
  std::unique_lock lock(w.mutex);
  for (;;) {
    w.wake.wait_for(lock, writer_period, [&] { return w.queued_bytes >= wake_at || w.stopping; });
    if (w.queue.empty() && w.stopping) return;
    std::deque<std::vector<std::uint8_t>> batch;
    batch.swap(w.queue);
    w.queued_bytes = 0;
    lock.unlock();
    for (const auto& bytes : batch)
      if (!w.failed && !platform::write_all(w.file, bytes.data(), bytes.size())) w.failed = true;
    lock.lock();
  }
}

template <function_id Id, class Function>
struct traced;

template <function_id Id, class R, class... A>
struct traced<Id, R(SELVANE_STDCALL*)(A...)> {
  using pointer = R(SELVANE_STDCALL*)(A...);

  template <pointer EngineApi::*Member>
  static R SELVANE_STDCALL call(A... args) {
    const pointer inner = engine::detail::bound_table().*Member;
    // Acquire: what start() set up before it let the wrappers record.
    if (!recording_now.load(std::memory_order_acquire)) return inner(args...);
    Frame frame;
    frame.kind = frame_kind::call;
    frame.function = static_cast<std::uint16_t>(Id);
    frame.thread = this_thread_number();
    frame.begin_sequence = ++sequence;
    frame.time_ns = now_ns();
    const detail::call_arguments call = detail::arguments_of(args...);
    frame.arguments.reserve(sizeof...(A));
    std::size_t i = 0;
    (frame.arguments.push_back(detail::capture_before<A>(Id, i++, args, call, keep_secrets)), ...);
    (void)i;
    const auto finish = [&](std::int64_t answer) {
      std::size_t at = 0;
      ((detail::capture_after<A>(Id, at, args, call, answer, frame.arguments[at]), ++at), ...);
      (void)answer;
      frame.end_sequence = ++sequence;
      frame.duration_ns = now_ns() - frame.time_ns;
    };
    if constexpr (std::is_void_v<R>) {
      inner(args...);
      finish(0);
      enqueue(frame);
    } else {
      R answer = inner(args...);
      finish(detail::scalar_of(answer));
      frame.result = detail::capture_result<R>(answer);
      enqueue(frame);
      return answer;
    }
  }
};

constexpr EngineApi make_wrappers() {
  EngineApi table;
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  table.Name = &traced<function_id::Name, decltype(table.Name)>::template call<&EngineApi::Name>;
#include "selvane/boundary/engine_functions.def"
  return table;
}

constexpr EngineApi wrappers = make_wrappers();

bool environment_flag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::string_view(value) == "1";
}

std::u16string environment_path(const char* name) {
#if defined(_WIN32)
  std::wstring wide_name(name, name + std::strlen(name));
  const wchar_t* value = _wgetenv(wide_name.c_str());
  if (value == nullptr) return {};
  return std::u16string(value, value + std::wcslen(value));
#else
  const char* value = std::getenv(name);
  return value == nullptr ? std::u16string() : utf8_to_utf16(value);
#endif
}

// Plain frames for the callbacks.
Frame callback_frame(frame_kind kind) {
  Frame frame;
  frame.kind = kind;
  frame.thread = this_thread_number();
  frame.begin_sequence = ++sequence;
  frame.time_ns = now_ns();
  return frame;
}

void finish_callback(Frame& frame) {
  frame.end_sequence = ++sequence;
  frame.duration_ns = now_ns() - frame.time_ns;
  enqueue(frame);
}

// The path of the trace SELVANE_TRACE started, while it runs.
std::u16string* environment_trace = nullptr;

void stop_at_exit() {
  const bool whole = stop();
  // Whoever set the variable expects the trace under its name: the one place
  // it can learn that the last of it was not kept, or not moved there.
  if (!whole && environment_trace != nullptr)
    std::fprintf(stderr,
                 "selvane: SELVANE_TRACE=%s: the trace was not finished (error %lu); what was written stays in "
                 "its part file\n",
                 utf16_to_utf8(*environment_trace).c_str(), static_cast<unsigned long>(GetLastError()));
}

// UTF-16 units up to and with the first zero one, at most `room`; read a
// byte pair at a time, as the record need not be aligned.
std::size_t wide_units(const unsigned char* text, std::size_t room) {
  std::size_t units = 0;
  while (units < room && (text[units * 2] | text[units * 2 + 1]) != 0) ++units;
  return units < room ? units + 1 : units;
}

}  // namespace

bool start(const std::u16string& path, std::string_view session) {
  const std::lock_guard guard(start_stop_mutex());
  Writer& w = writer();
  if (w.open) return false;
  // A part file a crash left is somebody's evidence: the next trace takes
  // the next free name beside it rather than failing or writing over it.
  std::u16string part;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    part = path;
    if (attempt > 0) part.append(u".").append(utf8_to_utf16(std::to_string(attempt)));
    part.append(u".part");
    file = CreateFileW(platform::wide(part), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  keep_secrets = environment_flag("SELVANE_TRACE_SECRETS");
  Header header;
  header.version = trace_format_version;
  header.flags = keep_secrets ? flag_secrets_kept : 0;
  header.pointer_bits = sizeof(void*) * 8;
  header.session = std::string(session);
  const std::vector<std::uint8_t> head = encode_header(header);
  if (!platform::write_all(file, head.data(), head.size())) {
    CloseHandle(file);
    DeleteFileW(platform::wide(part));
    return false;
  }
  {
    const std::lock_guard lock(w.mutex);
    w.file = file;
    w.path = path;
    w.part_path = part;
    w.open = true;
    w.stopping = false;
    w.failed = false;
    w.dropped = w.dropped_unreported = 0;
  }
  started_at = std::chrono::steady_clock::now();
  sequence = 0;
  w.thread = std::thread(write_loop);
  static const bool registered = (std::atexit(stop_at_exit), true);
  (void)registered;
  recording_now.store(true, std::memory_order_release);
  engine::detail::install_trace_wrappers(&wrappers);
  return true;
}

bool stop() {
  const std::lock_guard guard(start_stop_mutex());
  Writer& w = writer();
  if (!w.open) return true;
  engine::detail::install_trace_wrappers(nullptr);
  recording_now = false;
  {
    const std::lock_guard lock(w.mutex);
    w.stopping = true;
  }
  w.wake.notify_one();
  w.thread.join();
  bool whole = false;
  {
    const std::lock_guard lock(w.mutex);
    w.open = false;
    if (w.dropped_unreported != 0 && !w.failed) {
      // Frames lost after the last one written: the gap is said at the end.
      Frame lost;
      lost.kind = frame_kind::dropped;
      lost.begin_sequence = lost.end_sequence = ++sequence;
      lost.time_ns = now_ns();
      lost.dropped = w.dropped_unreported;
      const std::vector<std::uint8_t> note = encode_frame(lost);
      w.failed = !platform::write_all(w.file, note.data(), note.size());
      w.dropped_unreported = 0;
    }
    whole = !w.failed;
  }
  whole = FlushFileBuffers(w.file) && whole;
  CloseHandle(w.file);
  w.file = INVALID_HANDLE_VALUE;
  if (!whole) return false;
  // Write-through: the move returns once the folder holds the new name, so
  // a power cut after stop() leaves the trace under its name, not a part
  // file; a folder that cannot be made to keep it fails the move.
  return MoveFileExW(platform::wide(w.part_path), platform::wide(w.path),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool active() { return recording_now.load(std::memory_order_acquire); }

std::uint64_t dropped_frames() {
  Writer& w = writer();
  const std::lock_guard lock(w.mutex);
  return w.dropped;
}

namespace detail {

bool recording() noexcept { return recording_now.load(std::memory_order_acquire); }

void start_from_environment() {
  static const bool started = [] {
    const std::u16string path = environment_path("SELVANE_TRACE");
    if (path.empty()) return false;
    if (start(path, "SELVANE_TRACE")) {
      environment_trace = new std::u16string(path);
      return true;
    }
    // Whoever set the variable expects a trace: the one place it can learn
    // that none is written.
    const DWORD error = GetLastError();
    std::fprintf(stderr, "selvane: SELVANE_TRACE=%s: no trace is written (the file cannot be created, error %lu)\n",
                 utf16_to_utf8(path).c_str(), static_cast<unsigned long>(error));
    return false;
  }();
  (void)started;
}

payload_argument payload_of(std::uint32_t message, std::uint64_t wparam) {
  switch (message) {
    case CMD_AFTER_CHANNEL_CHANGE:
    case CMD_RECEIVE_CHANNEL_LIST:
    case CMD_CHANNEL_CHANGE:
    case CMD_BITMAP_SUBTITLE:
    case CMD_STRING_SUBTITLE:
    case CMD_CI_MENU:
    case CMD_CI_STATUS_TEXT:
    case CMD_CI_REQUEST_INPUT: return payload_argument::wparam;
    case CMD_ACTION_LIST:
      return static_cast<std::uint32_t>(wparam) >= 1 && static_cast<std::uint32_t>(wparam) <= 3
                 ? payload_argument::lparam
                 : payload_argument::none;
    case CMD_GET_CHANNEL_LIST: {
      const auto kind = static_cast<std::uint32_t>(wparam);
      return kind == 1 || kind == 2 || kind == 4 ? payload_argument::lparam : payload_argument::none;
    }
    default: return payload_argument::none;
  }
}

std::size_t payload_read_bytes(std::uint32_t message, std::uint64_t wparam, const unsigned char* at) {
  constexpr std::size_t channel = sizeof(ChListFormat::TChannelInfoStruct);
  // As far as the dispatcher reads, never a record type's size: the engine
  // sizes the records whose last field is a text, and may end one at that
  // text's terminator.
  switch (message) {
    case CMD_AFTER_CHANNEL_CHANGE: return channel;
    case CMD_RECEIVE_CHANNEL_LIST: {
      // Records up to the first whose Length is not above 0, and that
      // record's Length.
      // A sequence without its end stops at a length no engine sends.
      constexpr std::size_t most_records = 1u << 16;
      std::size_t records = 0;
      for (; records < most_records; ++records) {
        std::int16_t length;
        std::memcpy(&length, at + records * channel, sizeof length);
        if (length <= 0) break;
      }
      return records * channel + sizeof(std::int16_t);
    }
    case CMD_CHANNEL_CHANGE: return sizeof(ChListFormat::TChannelIdEx2);
    case CMD_BITMAP_SUBTITLE: return sizeof(SelvaneEngine::TBitmapSubtitle);
    case CMD_STRING_SUBTITLE: {
      // The first two lines have their rooms; the third ends at its
      // terminator.
      constexpr std::size_t third = offsetof(SelvaneEngine::TStringSubtitle, Line3);
      return third + wide_units(at + third, sizeof(SelvaneEngine::TStringSubtitle::Line3) / 2) * 2;
    }
    case CMD_CI_MENU: return sizeof(SelvaneEngine::SCIMenu);
    case CMD_CI_REQUEST_INPUT: return offsetof(SelvaneEngine::TCIStatus, Blind) + 1;
    case CMD_CI_STATUS_TEXT: {
      constexpr std::size_t text = offsetof(SelvaneEngine::TCIStatus, Text);
      return text + wide_units(at + text, sizeof(SelvaneEngine::TCIStatus::Text) / 2) * 2;
    }
    case CMD_ACTION_LIST:
      // An entry: only its Index is read; the library writes the rest.
      if (static_cast<std::uint32_t>(wparam) == 1)
        return offsetof(SelvaneEngine::TActionListItem, Index) + sizeof(SelvaneEngine::TActionListItem::Index);
      return detail::terminated_units(reinterpret_cast<const char*>(at), SelvaneEngine::longest_action_argument);
    default: return 0;  // a channel list fetched: nothing read
  }
}

std::size_t payload_written_bytes(std::uint32_t message, std::uint64_t wparam, std::int64_t answer,
                                  const unsigned char* at) {
  if (message == CMD_ACTION_LIST && static_cast<std::uint32_t>(wparam) == 1) {
    // Answered 1, the entry is written up to its hint's terminator, which
    // is not padded: the engine's record may end there.
    if (answer != 1) return 0;
    constexpr std::size_t hint = offsetof(SelvaneEngine::TActionListItem, ParamHint);
    return hint + detail::terminated_units(reinterpret_cast<const char*>(at + hint),
                                           sizeof(SelvaneEngine::TActionListItem::ParamHint));
  }
  if (message == CMD_GET_CHANNEL_LIST && payload_of(message, wparam) == payload_argument::lparam)
    return static_cast<std::size_t>(std::max<std::int64_t>(answer, 0)) * sizeof(ChListFormat::TChannelInfoStruct);
  return 0;
}

std::size_t epg_read_bytes(const unsigned char* record) {
  std::uint32_t size;
  std::memcpy(&size, record, sizeof size);
  return size == SelvaneEngine::EPGEventEngine::record_size ? size : sizeof size;
}

std::int32_t record_notification(std::uint32_t message, WPARAM wparam, LPARAM lparam, command_handler handler) {
  Frame frame = callback_frame(frame_kind::notification);
  frame.message = message;
  frame.wparam = static_cast<std::uint64_t>(wparam);
  frame.lparam = static_cast<std::uint64_t>(lparam);
  const payload_argument place = payload_of(message, frame.wparam);
  const auto* at = reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(
      place == payload_argument::wparam ? frame.wparam : place == payload_argument::lparam ? frame.lparam : 0));
  frame.payload.flags = at == nullptr ? memory_flags::null : memory_flags::before;
  if (at != nullptr) frame.payload.before.assign(at, at + payload_read_bytes(message, frame.wparam, at));
  const std::int32_t answer = handler(message, wparam, lparam);
  frame.answer = answer;
  if (at != nullptr) {
    if (const std::size_t written = payload_written_bytes(message, frame.wparam, answer, at); written != 0) {
      frame.payload.after.assign(at, at + written);
      frame.payload.flags |= memory_flags::after;
    }
  }
  finish_callback(frame);
  return answer;
}

void record_epg_event(const SelvaneEngine::EPGEventEngine* event, epg_handler handler) {
  Frame frame = callback_frame(frame_kind::epg_event);
  const auto* at = reinterpret_cast<const unsigned char*>(event);
  frame.payload.flags = at == nullptr ? memory_flags::null : memory_flags::before;
  if (at != nullptr) frame.payload.before.assign(at, at + epg_read_bytes(at));
  handler(event);
  finish_callback(frame);
}

LRESULT record_video_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam, window_handler handler) {
  Frame frame = callback_frame(frame_kind::video_window);
  frame.window = reinterpret_cast<std::uintptr_t>(window);
  frame.message = message;
  frame.wparam = static_cast<std::uint64_t>(wparam);
  frame.lparam = static_cast<std::uint64_t>(lparam);
  const LRESULT answer = handler(window, message, wparam, lparam);
  frame.answer = answer;
  finish_callback(frame);
  return answer;
}

}  // namespace detail
}  // namespace selvane::engine::trace
