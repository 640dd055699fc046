// SPDX-License-Identifier: MIT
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

/// The first 8 bytes of every trace file.
inline constexpr std::string_view trace_magic{"SVTRACE\n", 8};
/// The layout this build writes and reads; a file of another is refused.
inline constexpr std::uint32_t trace_format_version = 1;
/// Header flag: the texts of CI answers (a PIN among them) are in the file.
inline constexpr std::uint32_t flag_secrets_kept = 1;

/// What a frame records.
enum class frame_kind : std::uint8_t {
  call = 1,          ///< an engine function called by the library
  notification = 2,  ///< the engine called CmdCallBackProc
  epg_event = 3,     ///< the engine called the EPG stream callback
  video_window = 4,  ///< the engine called the video window's procedure
  dropped = 5,       ///< frames lost because the writer fell behind
};

/// The C++ type a scalar argument or answer had.
enum class scalar_type : std::uint8_t {
  none = 0,     ///< no scalar
  int8 = 1,     ///< signed 8-bit
  uint8 = 2,    ///< unsigned 8-bit, also the engine's one-byte boolean
  int32 = 3,    ///< signed 32-bit
  uint32 = 4,   ///< unsigned 32-bit
  int64 = 5,    ///< signed 64-bit
  float64 = 6,  ///< a double: the value's bits are the double's
  handle = 7,   ///< a window, menu or device-context handle
  address = 8,  ///< a callback, scan environment or other opaque pointer
};

/// The flags of a Memory.
namespace memory_flags {
inline constexpr std::uint8_t null = 1;    ///< a null pointer: no bytes follow
inline constexpr std::uint8_t before = 2;  ///< the bytes before the call follow
inline constexpr std::uint8_t after = 4;   ///< the bytes after the call follow
inline constexpr std::uint8_t masked = 8;  ///< a secret: the bytes are replaced by '*' units
}  // namespace memory_flags

/// Bytes that a pointer argument, answer or payload reached.
struct Memory {
  std::uint8_t flags = memory_flags::null;  ///< memory_flags
  std::vector<std::uint8_t> before;         ///< as the call received them, when flagged
  std::vector<std::uint8_t> after;          ///< as the call left them, when flagged

  /// The pointer was null.
  [[nodiscard]] bool is_null() const { return (flags & memory_flags::null) != 0; }
  /// `before` was recorded.
  [[nodiscard]] bool has_before() const { return (flags & memory_flags::before) != 0; }
  /// `after` was recorded: the engine filled or changed the bytes.
  [[nodiscard]] bool has_after() const { return (flags & memory_flags::after) != 0; }
  /// The text is masked: '*' units of the length it had.
  [[nodiscard]] bool is_masked() const { return (flags & memory_flags::masked) != 0; }
  /// The bytes as the call left them: after when recorded, else before.
  [[nodiscard]] const std::vector<std::uint8_t>& final_bytes() const { return has_after() ? after : before; }
};

/// One argument or answer.
struct Value {
  /// Which of the fields holds the value.
  enum class Kind : std::uint8_t {
    none = 0,    ///< nothing: the answer of a function without one
    scalar = 1,  ///< `type` and `bits`
    memory = 2,  ///< `memory`
  };
  Kind kind = Kind::none;                ///< which field holds the value
  scalar_type type = scalar_type::none;  ///< a scalar's type
  std::uint64_t bits = 0;                ///< a scalar's value, sign-extended for signed types
  Memory memory;                         ///< the bytes behind a pointer

  /// The scalar as a signed number.
  [[nodiscard]] std::int64_t as_signed() const { return static_cast<std::int64_t>(bits); }
};

/// One frame of a trace: a call of the library into the engine, or of the
/// engine into the library.
struct Frame {
  frame_kind kind = frame_kind::call;  ///< what the frame records
  std::size_t number = 0;              ///< 1 for the file's first frame
  std::uint64_t offset = 0;            ///< of its length prefix in the file
  std::uint32_t thread = 0;            ///< 1 for the first thread the trace saw, 2 for the next, ...
  std::uint64_t begin_sequence = 0;    ///< taken when the event began
  std::uint64_t end_sequence = 0;      ///< taken when it ended; frames that began between happened during it
  std::uint64_t time_ns = 0;           ///< when it began, in nanoseconds since the trace started
  std::uint64_t duration_ns = 0;       ///< how long it took

  std::uint16_t function = 0;     ///< call: index in engine_functions
  std::vector<Value> arguments;   ///< call: in the order of the parameters
  Value result;                   ///< call: the answer

  std::uint32_t message = 0;  ///< notification, video_window: the message code
  std::uint64_t wparam = 0;   ///< notification, video_window: as passed
  std::uint64_t lparam = 0;   ///< notification, video_window: as passed
  std::uint64_t window = 0;   ///< video_window: the window handle
  Memory payload;             ///< notification, epg_event: the record the engine passed
  std::int64_t answer = 0;    ///< notification, video_window: the library's answer
  std::uint64_t dropped = 0;  ///< dropped: how many frames were lost
};

/// What a trace file says of itself.
struct Header {
  std::uint32_t version = 0;       ///< trace_format_version of the writer
  std::uint32_t flags = 0;         ///< flag_secrets_kept
  std::uint32_t pointer_bits = 0;  ///< 32 or 64: the recording build's pointers
  std::string session;             ///< what was traced, as start() was told (UTF-8)
};

/// What a trace file held. `error` is empty when every byte was read; else
/// it says what stopped the reader and where, and `frames` holds every
/// whole frame before that point.
struct Contents {
  Header header;              ///< when header_read
  std::vector<Frame> frames;  ///< every whole frame, in file order
  std::string error;          ///< empty when the file was read to its end
  bool header_read = false;   ///< the file is a trace of this build's version
  bool too_large = false;     ///< the reader stopped at expansion_budget()
};

/// The most that the frames read from a trace of `file_bytes` bytes may
/// take in memory: their records with every run of zeros written out, and
/// the frames and values that hold them. Real traces stay far below (their
/// records are texts and numbers more than zeros); a file whose frames
/// would take more is read up to that point and answered with an error,
/// so a small file cannot make the reader fill the memory.
[[nodiscard]] constexpr std::size_t expansion_budget(std::size_t file_bytes) {
  constexpr std::size_t multiple = 64;
  // A short trace may hold a CI menu or two: 27 KB of mostly zeros each.
  constexpr std::size_t allowance = std::size_t{1} << 20;
  constexpr std::size_t most = static_cast<std::size_t>(-1);
  return file_bytes > (most - allowance) / multiple ? most : file_bytes * multiple + allowance;
}

/// An engine function as engine_functions.def writes it: for the readers,
/// which name functions and arguments.
struct FunctionText {
  std::string_view name;        ///< "Engine_Start"
  std::string_view result;      ///< "bool8"
  std::string_view parameters;  ///< "(std::int32_t slot, ...)"
};

/// The text of the function at `index`, or none (empty name) past the list.
[[nodiscard]] FunctionText function_text(std::size_t index);

/// The name of parameter `i` of the function at `index`; "argument i" when
/// there is no such parameter.
[[nodiscard]] std::string parameter_name(std::size_t index, std::size_t i);

/// Reads a trace from its bytes. Never reads past them, nor lets its
/// frames take more memory than expansion_budget() of their size.
[[nodiscard]] Contents read(std::string_view bytes);

/// Reads the trace file at `path` (UTF-8); a file that cannot be opened is
/// an error with no header read.
[[nodiscard]] Contents read_file(const std::string& path);

/// The bytes of a header, as the writer puts them in a file.
[[nodiscard]] std::vector<std::uint8_t> encode_header(const Header& header);
/// The bytes of a frame with its length prefix, as the writer puts them in a
/// file. `number` and `offset` are the reader's and not written.
[[nodiscard]] std::vector<std::uint8_t> encode_frame(const Frame& frame);

}  // namespace selvane::engine::trace
