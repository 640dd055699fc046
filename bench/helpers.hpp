// SPDX-License-Identifier: MIT
#pragma once

// The roles in which the benchmark executable runs as a helper process, and
// the measurements made outside Google Benchmark.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane::bench {

// The running copy of the player: a main window with a command window; it
// writes `ready_file` and then answers hand-overs until it is ended.
int run_running_copy(const std::string& ready_file);
// The other end of the socket round trip: answers every request it
// receives on the Unix-domain socket `path` until it is ended.
int run_socket_peer(const std::string& path);
// Runs the program and arguments in argv, its output discarded, and prints
// its wall time in nanoseconds and its peak resident memory in bytes.
int run_measured(int argc, char** argv);
// Loads the channel database in `directory`, by the library or, with
// `floor`, by the block floor (load_floor.hpp), and prints what the load
// added to the peak resident memory and what stays resident after it (the
// list), in bytes, and its wall time in nanoseconds.
int run_load_peak(const std::string& directory, bool floor);

// The first load of the channel database of `channels` in a fresh process,
// as a player starts, by the library or the block floor: what the load
// added to its peak memory, what stayed (the list), the file's size and
// the load's time.
struct LoadPeak {
  double added_bytes = 0;
  double list_bytes = 0;
  double file_bytes = 0;
  double nanoseconds = 0;
};
[[nodiscard]] std::optional<LoadPeak> measure_load_peak(std::size_t channels, bool floor);

// The median of the INI read under Wine, in nanoseconds, from the win32
// benchmark that `command` runs (wine and its executable); none when it did
// not run. `detail` tells why.
[[nodiscard]] std::optional<double> wine_ini_median_ns(const std::string& command, std::string& detail);

// A child process's wall time and peak resident memory.
struct ToolRun {
  double nanoseconds = 0;
  double peak_bytes = 0;
};
// The medians of `runs` runs of `arguments` (the program first), each
// waited for; none when a run could not start or failed.
[[nodiscard]] std::optional<ToolRun> median_run(const std::vector<std::string>& arguments, int runs);

constexpr std::size_t tool_convert_channels = 50'000;
constexpr std::size_t tool_list_channels = 100'000;
// The tool's inputs, made once: a dvbv5 file of tool_convert_channels
// DVB-S/S2 channels, two databases to merge and one with repeats, each
// tool_list_channels long.
struct ToolFiles {
  std::filesystem::path directory;
  std::filesystem::path dvbv5;
  std::filesystem::path merge_a;
  std::filesystem::path merge_b;
  std::filesystem::path dedupe;
};
[[nodiscard]] const ToolFiles& tool_files();

}  // namespace selvane::bench
