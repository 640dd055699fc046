// SPDX-License-Identifier: MIT
#pragma once

// The recorder's writer: while a recording runs, a thread of the engine's
// own writes the programme into its file as the engine's clock advances,
// frame by frame. Every call first writes what is due up to the clock's
// now, so what it reports matches the clock, driven or not. The thread is
// joined before recorder_stop() returns, and so before the engine stops or
// is reset: none outlives the recording.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "sim/media/transport_stream.hpp"

namespace selvane::sim {

struct recording_status {
  std::filesystem::path file;
  std::int64_t started = 0;  // clock instant of the first frame
  std::int64_t elapsed = 0;  // ticks recorded
  std::uint64_t bytes = 0;   // written into the file
  bool failed = false;       // a write, the flush or the close failed; the writer stopped
  std::uint32_t error = 0;   // why: the Windows error code of the call that failed
};

// Creates the file at `path` (it must not exist) and starts writing
// `program` into it from the clock's now. False when the file cannot be
// made (GetLastError() tells why) or a recording runs.
bool recorder_start(const std::filesystem::path& path, ts::program_info program);

// Brings the file up to the clock's now and answers its status; none when
// nothing is recording.
[[nodiscard]] std::optional<recording_status> recorder_status();

// Writes what is due, joins the writer, flushes the file to the disk and
// closes it. Answers the last status, failed when any of it failed; none
// when nothing was recording.
std::optional<recording_status> recorder_stop();

}  // namespace selvane::sim
