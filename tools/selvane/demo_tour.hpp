// SPDX-License-Identifier: MIT
#pragma once

// The steps of `selvane demo` that find and keep the channels, and the
// summary: what the tour found, shared between its steps.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "selvane/devices/device.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/storage/list.hpp"
#include "sim/satellite_plans.hpp"
#include "tools/selvane/demo_output.hpp"
#include "tools/selvane/demo_plugins.hpp"
#include "tools/selvane/demo_recording.hpp"
#include "tools/selvane/xmltv.hpp"

namespace selvane::tool {

using ChFormat::ChannelList;

// What the tour found, for the summary.
struct tour_findings {
  std::size_t devices = 0;
  std::optional<sim::satellite_plan> real_plan;  // of the satellite scanned; none: the built-in plan
  std::size_t transponders = 0;
  ChannelList channels;
  std::size_t tv = 0, radio = 0, scrambled = 0;
  std::uintmax_t database_bytes = 0;
  std::size_t loaded = 0;
  std::size_t tree_ids = 0;
  std::string tuned;
  std::vector<std::string> notifications;
  SelvaneEngine::CSignalInfo signal;
  std::size_t ci_screens = 0;
  std::size_t epg_events = 0;
  bool teletext = false;
  plugin_findings plugins;
  recording_result recording;
  xmltv_counts guide;
  bool tuning_for_guide = false;  // the export's own tuning is not shown
  std::vector<std::string> failures;
};

// Text of the library's and the file system's, for the output.
[[nodiscard]] std::string utf8(const Text& t);
[[nodiscard]] std::string utf8(const std::u16string& t);
[[nodiscard]] std::string utf8(const std::filesystem::path& p);

// Reports a step that failed; the tour then ends with a non-zero code.
void fail(tour_findings& tour, demo_output& out, const std::string& what);

// Lists the engine's devices with their capabilities.
void show_devices(tour_findings& tour, demo_output& out);

// Gives the engine's satellites the real plans in `dir` and lists them.
void choose_plans(tour_findings& tour, demo_output& out, const std::filesystem::path& dir);

// Scans every transponder of the world's first satellite, real plan or
// built-in.
void scan_satellite(tour_findings& tour, demo_output& out);

// Saves the channels found with a favourites tree into `dir` and reads them
// back; the tour goes on with what came from the files.
void save_and_load(tour_findings& tour, demo_output& out, const std::filesystem::path& dir);

// Tunes the first free TV channel and reads its signal.
void tune(tour_findings& tour, demo_output& out);

// The last step: what every step found, and whether each worked.
void summary(const tour_findings& tour, demo_output& out, const std::filesystem::path& dir);

}  // namespace selvane::tool
