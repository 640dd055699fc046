// SPDX-License-Identifier: MIT
#pragma once

// The demo's recording step: records a few seconds of what is tuned into
// the demo's directory and reads the file back as a player's demultiplexer
// would, reporting it as ffprobe does (the programme, each stream with its
// codec and PID, the duration) with the checks of a stream analyser.

#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/selvane/demo_output.hpp"

namespace selvane::tool {

struct recording_result {
  std::string file;  // the file's name, in the directory
  std::uintmax_t bytes = 0;
  std::uint64_t packets = 0;
  std::size_t streams = 0;
  double duration = 0;  // seconds, from the time stamps
  // Whole synced packets, the PAT, PMT and SDT found, every check passed.
  bool valid = false;
  std::string failure;  // what went wrong, empty when nothing did
};

// Records `seconds` seconds of the tuned channel, telling the engine to
// record into `told`, and shows the file of that name in `dir` (the same
// folder, but for a replay, whose engine writes nothing). The engine must
// be started with a channel tuned.
[[nodiscard]] recording_result record_a_few_seconds(demo_output& out, const std::filesystem::path& dir,
                                                   const std::filesystem::path& told, int seconds);

}  // namespace selvane::tool
