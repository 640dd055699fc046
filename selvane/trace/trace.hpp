// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Tracing the engine boundary: every engine function the library calls and
/// every call the engine makes into the library (the notification callback,
/// the EPG stream callback, the video window's procedure) is written to a
/// trace file, to be read with `selvane trace dump` and played back without
/// the engine with `selvane trace replay`. trace_format.hpp gives the file's
/// layout.
///
/// A trace holds what crossed the boundary and nothing else, which includes
/// channel names, file and folder names and the texts of CI menus. The text
/// of a CI answer (Device_CI_Answer, where a PIN travels) is replaced by '*'
/// units of the same length unless SELVANE_TRACE_SECRETS=1 is in the
/// environment when the trace starts.
///
/// With SELVANE_TRACE=FILE in the environment, a trace into FILE starts at
/// the first bind() or load() and stops when the process ends.
///
/// While no trace runs, the engine table holds the engine's own functions:
/// an untraced call costs what it always did. While one runs, the table holds
/// wrappers generated from engine_functions.def that record each call and
/// pass it on.
///
/// The file is written by a thread of its own: the threads that call the
/// engine, or that the engine calls back on, only put a frame in a queue.
/// When the queue holds 64 MiB the writer has fallen that far behind the
/// disk: further frames are dropped, counted, and the count is written as a
/// frame of its own when there is room again. Until stop() the trace is
/// written to FILE.part, created exclusively beside FILE (FILE.1.part, ...
/// when a crashed trace left that one); stop() flushes it and moves it to
/// FILE, written through to the folder. After a crash the part file reads
/// up to its last whole frame. A trace SELVANE_TRACE asks for that cannot be
/// created, or cannot be finished when the process ends, says so on the
/// standard error stream.

#include <cstdint>
#include <string>
#include <string_view>

namespace selvane::engine::trace {

/// Starts tracing into `path` (UTF-16). `session` names what is traced, for
/// the readers (the tool's tour writes "demo --dir DIR", which lets replay
/// run the tour again). False, with nothing started, when a trace runs
/// already or no part file beside `path` can be created.
bool start(const std::u16string& path, std::string_view session = {});

/// Stops the trace that runs, if any: the queue is written, the file
/// flushed, closed and moved to its name, and the move written through to
/// the folder. False when the disk refused a write or the move, or the
/// folder could not be made to keep the new name (the part file then stays,
/// readable to its last whole frame, unless the move itself was done). True
/// when no trace runs.
bool stop();

/// Whether a trace runs.
[[nodiscard]] bool active();

/// Frames dropped so far by the trace that runs (the queue was full).
[[nodiscard]] std::uint64_t dropped_frames();

}  // namespace selvane::engine::trace
