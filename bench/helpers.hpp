#pragma once

// The roles in which the benchmark executable runs as a helper process, and
// the measurements made outside Google Benchmark.

#include <optional>
#include <string>

namespace selvane::bench {

// The running copy of the player: a main window with a command window; it
// writes `ready_file` and then answers hand-overs until it is ended.
int run_running_copy(const std::string& ready_file);
// The other end of the socket round trip: answers every request it
// receives on the Unix-domain socket `path` until it is ended.
int run_socket_peer(const std::string& path);
// Loads the channel database in `directory` and prints the peak resident
// memory before and after, in bytes.
int run_load_peak(const std::string& directory);

// The peak memory of loading the channel database, measured in a child
// process: what the load added to its peak, and the file's size.
struct LoadPeak {
  double added_bytes = 0;
  double file_bytes = 0;
};
[[nodiscard]] std::optional<LoadPeak> measure_load_peak();

// The median of the INI read under Wine, in nanoseconds, from the win32
// benchmark that `command` runs (wine and its executable); none when it did
// not run. `detail` tells why.
[[nodiscard]] std::optional<double> wine_ini_median_ns(const std::string& command, std::string& detail);

}  // namespace selvane::bench
