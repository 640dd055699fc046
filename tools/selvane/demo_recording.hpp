#pragma once

// The demo's recording step: records a few seconds of what is tuned into
// the demo's directory and reads the file back as a transport stream.

#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/selvane/demo_output.hpp"

namespace selvane::tool {

struct RecordingResult {
  std::string file;  // the file's name, in the directory
  std::uintmax_t bytes = 0;
  std::uint64_t packets = 0;
  bool valid = false;  // whole synced packets, the PAT and the PMT found
  std::string failure;  // what went wrong, empty when nothing did
};

// Records `seconds` seconds of the tuned channel into `dir` and shows the
// file. The engine must be started with a channel tuned.
[[nodiscard]] RecordingResult record_a_few_seconds(DemoOutput& out, const std::filesystem::path& dir, int seconds);

}  // namespace selvane::tool
