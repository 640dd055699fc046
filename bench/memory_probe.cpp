// SPDX-License-Identifier: MIT
// Measurements in other processes: the first load of a player that starts
// (its time and peak memory, and its floor's), and the INI
// read under Wine.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench/fixtures.hpp"
#include "bench/helpers.hpp"
#include "bench/load_floor.hpp"
#include "bench/process.hpp"

namespace selvane::bench {
namespace {

// A field of /proc/self/status in bytes: VmHWM the peak resident memory,
// VmRSS the resident memory now; 0 when unknown.
double status_bytes(const std::string& field) {
  // The value follows the field's name in kB, after blanks that the stream skips: "VmRSS:   2048
  // kB" gives 2048 * 1024 = 2097152 bytes. The colon belongs to `field`, so a longer name with the
  // same start does not match.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) != 0) continue;
    std::istringstream fields(line.substr(field.size()));
    double kib = 0;
    fields >> kib;
    return kib * 1024;
  }
  return 0;
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped quote
  // added and the text opened again: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The path as Wine's drive Z: shows the root.
std::string wine_path(const std::filesystem::path& path) {
  std::string name = "Z:" + path.string();
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

// Each UTF-16 unit becomes one char, so only ASCII text comes through unchanged.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

}  // namespace

int run_load_peak(const std::string& directory, bool floor) {
  // The peak is a high-water mark that does not fall when memory is freed, so the load has to run
  // in a fresh process: an earlier, larger peak would hide it. Both readings come before the clock
  // starts, to keep their cost out of the time.
  const double peak_before = status_bytes("VmHWM:");
  const double resident_before = status_bytes("VmRSS:");
  const auto started = std::chrono::steady_clock::now();
  const auto channels = floor ? floor_load_in_blocks(std::filesystem::path(directory) / "Channels.dat")
                              : ChFormat::List::LoadChannelList(utf16_of(directory) + u"/");
  const auto took = std::chrono::steady_clock::now() - started;
  // `channels` is still alive here, so the growth of the resident memory is what the list itself
  // keeps, while the growth of the peak also holds the load's temporary buffers.
  const double peak_after = status_bytes("VmHWM:");
  const double resident_after = status_bytes("VmRSS:");
  // The exit code 1 makes run_command return false in the parent, so an empty list counts as a
  // failed measurement, not as a very fast one.
  if (!channels || channels->empty()) return 1;
  std::printf("%.0f %.0f %.0f\n", peak_after - peak_before, resident_after - resident_before,
              static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
  return 0;
}

std::optional<LoadPeak> measure_load_peak(std::size_t channels, bool floor) {
  const Database& db = database(channels);
  std::string output;
  // The child gets the directory and appends the file name Channels.dat itself.
  if (!run_command(shell_quoted(own_executable().string()) + (floor ? " --load-peak-floor " : " --load-peak ") +
                       shell_quoted(db.file.parent_path().string()),
                   output))
    return std::nullopt;
  LoadPeak peak;
  // The order is that of the printf in run_load_peak: added peak, list, nanoseconds. Both must
  // change together.
  if (std::sscanf(output.c_str(), "%lf %lf %lf", &peak.added_bytes, &peak.list_bytes, &peak.nanoseconds) != 3)
    return std::nullopt;
  peak.file_bytes = static_cast<double>(std::filesystem::file_size(db.file));
  return peak;
}

std::optional<double> wine_ini_median_ns(const std::string& command, std::string& detail) {
  if (command.empty()) {
    detail = "no win32 benchmark given";
    return std::nullopt;
  }
  const Fixtures& f = fixtures();
  std::string output;
  // `command` stays unquoted, so it may hold several words, such as a launcher and a program; only
  // the three arguments are quoted.
  const std::string line = command + " " + shell_quoted(wine_path(f.ini_file)) + " " +
                           shell_quoted(narrow(f.ini_section)) + " " + shell_quoted(narrow(f.ini_key));
  if (!run_command(line + " 2>/dev/null", output)) {
    detail = "the win32 benchmark failed under Wine";
    return std::nullopt;
  }
  double median = 0;
  // The last "median_ns " counts, so whatever the command prints before it does no harm.
  const auto at = output.rfind("median_ns ");
  if (at == std::string::npos || std::sscanf(output.c_str() + at, "median_ns %lf", &median) != 1) {
    detail = "the win32 benchmark gave no median";
    return std::nullopt;
  }
  return median;
}

}  // namespace selvane::bench
