#pragma once

/// @file
/// The trace file: what crossed the engine boundary during a trace, frame by
/// frame, and its reader.
///
/// Layout, all numbers little-endian:
///
///     header   8 bytes  magic "SVTRACE\n"
///              4        format version (trace_format_version)
///              4        flags: bit 0 the CI answers' texts are kept (not masked)
///              4        pointer width of the recording build in bits (32 or 64)
///              4        length of the session label, then its UTF-8 bytes
///     frames   4        length L of the frame body
///              L        body:
///                1      kind (frame_kind)
///                4      thread: 1 for the first thread seen, 2 for the next, ...
///                8      sequence number taken when the frame's event began
///                8      sequence number taken when it ended: every frame that
///                       began in between happened during this one
///                8      nanoseconds since the trace started, at the beginning
///                8      nanoseconds the event took
///                then by kind:
///                call          2 function (index in engine_functions.def),
///                              1 argument count, the arguments, the answer
///                notification  4 message, 8 wParam, 8 lParam, payload
///                              (memory), 8 the library's answer (signed)
///                epg_event     the record (memory)
///                video_window  8 window, 4 message, 8 wParam, 8 lParam,
///                              8 the library's answer (signed)
///                dropped       8 number of frames lost to a full queue
///
/// A value is 1 byte of kind (0 none, 1 scalar, 2 memory). A scalar is 1
/// byte of type (scalar_type) and 8 bytes of value. Memory is 1 byte of flags
/// (memory_flags), then, when flagged, the bytes as they were before the
/// call, then the bytes as they were after it (only when they changed, or
/// when the engine filled them). Bytes are 4 bytes of length, then runs
/// until that length is reached: 4 bytes counting zeros, which are not
/// written, 4 bytes counting the bytes that follow as they are.
///
/// Frames are written whole and in the order their events ended. A file
/// cut anywhere (a crash, a full disk) reads up to its last whole frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selvane::engine::trace {

inline constexpr std::string_view trace_magic{"SVTRACE\n", 8};
inline constexpr std::uint32_t trace_format_version = 1;
/// Header flag: the texts of CI answers (a PIN among them) are in the file.
inline constexpr std::uint32_t flag_secrets_kept = 1;

enum class frame_kind : std::uint8_t {
  call = 1,          ///< an engine function called by the library
  notification = 2,  ///< the engine called CmdCallBackProc
  epg_event = 3,     ///< the engine called the EPG stream callback
  video_window = 4,  ///< the engine called the video window's procedure
  dropped = 5,       ///< frames lost because the writer fell behind
};

enum class scalar_type : std::uint8_t {
  none = 0,
  int8 = 1,
  uint8 = 2,  ///< also the engine's one-byte boolean
  int32 = 3,
  uint32 = 4,
  int64 = 5,
  float64 = 6,  ///< the value's bits are the double's
  handle = 7,   ///< a window, menu or device-context handle
  address = 8,  ///< a callback, scan environment or other opaque pointer
};

namespace memory_flags {
inline constexpr std::uint8_t null = 1;    ///< a null pointer: no bytes follow
inline constexpr std::uint8_t before = 2;  ///< the bytes before the call follow
inline constexpr std::uint8_t after = 4;   ///< the bytes after the call follow
inline constexpr std::uint8_t masked = 8;  ///< a secret: the bytes are replaced by '*' units
}  // namespace memory_flags

/// Bytes that a pointer argument, answer or payload reached.
struct Memory {
  std::uint8_t flags = memory_flags::null;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;

  [[nodiscard]] bool is_null() const { return (flags & memory_flags::null) != 0; }
  [[nodiscard]] bool has_before() const { return (flags & memory_flags::before) != 0; }
  [[nodiscard]] bool has_after() const { return (flags & memory_flags::after) != 0; }
  [[nodiscard]] bool is_masked() const { return (flags & memory_flags::masked) != 0; }
  /// The bytes as the call left them: after when recorded, else before.
  [[nodiscard]] const std::vector<std::uint8_t>& final_bytes() const { return has_after() ? after : before; }
};

/// One argument or answer.
struct Value {
  enum class Kind : std::uint8_t { none = 0, scalar = 1, memory = 2 };
  Kind kind = Kind::none;
  scalar_type type = scalar_type::none;
  std::uint64_t bits = 0;  ///< a scalar's value, sign-extended for signed types
  Memory memory;

  [[nodiscard]] std::int64_t as_signed() const { return static_cast<std::int64_t>(bits); }
};

struct Frame {
  frame_kind kind = frame_kind::call;
  std::size_t number = 0;     ///< 1 for the file's first frame
  std::uint64_t offset = 0;   ///< of its length prefix in the file
  std::uint32_t thread = 0;
  std::uint64_t begin_sequence = 0;
  std::uint64_t end_sequence = 0;
  std::uint64_t time_ns = 0;
  std::uint64_t duration_ns = 0;

  std::uint16_t function = 0;  ///< call: index in engine_functions
  std::vector<Value> arguments;
  Value result;

  std::uint32_t message = 0;  ///< notification, video_window
  std::uint64_t wparam = 0;
  std::uint64_t lparam = 0;
  std::uint64_t window = 0;  ///< video_window
  Memory payload;            ///< notification, epg_event
  std::int64_t answer = 0;   ///< notification, video_window
  std::uint64_t dropped = 0;
};

struct Header {
  std::uint32_t version = 0;
  std::uint32_t flags = 0;
  std::uint32_t pointer_bits = 0;
  std::string session;
};

/// What a trace file held. `error` is empty when every byte was read; else
/// it says what stopped the reader and where, and `frames` holds every
/// whole frame before that point.
struct Contents {
  Header header;
  std::vector<Frame> frames;
  std::string error;
  bool header_read = false;
};

/// An engine function as engine_functions.def writes it: for the readers,
/// which name functions and arguments.
struct FunctionText {
  std::string_view name;
  std::string_view result;
  std::string_view parameters;  ///< "(std::int32_t slot, ...)"
};

/// The text of the function at `index`, or none (empty name) past the list.
[[nodiscard]] FunctionText function_text(std::size_t index);

/// The name of parameter `i` of the function at `index`; "argument i" when
/// there is no such parameter.
[[nodiscard]] std::string parameter_name(std::size_t index, std::size_t i);

/// Reads a trace from its bytes. Never reads past them.
[[nodiscard]] Contents read(std::string_view bytes);

/// Reads the trace file at `path` (UTF-8); a file that cannot be opened is
/// an error with no header read.
[[nodiscard]] Contents read_file(const std::string& path);

/// The bytes of a header and of frames, as the writer puts them in a file.
[[nodiscard]] std::vector<std::uint8_t> encode_header(const Header& header);
[[nodiscard]] std::vector<std::uint8_t> encode_frame(const Frame& frame);

}  // namespace selvane::engine::trace
