// SPDX-License-Identifier: MIT
// The command-line tool on large lists, each run a child process of its
// own: its wall time and its peak resident memory, beside dvb-format-convert
// on the same file where that tool does the same work.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "bench/fixtures.hpp"
#include "bench/helpers.hpp"
#include "bench/process.hpp"

namespace selvane::bench {
namespace {

// One run of `arguments` (the program first) with its output discarded;
// none when it could not run or failed.
std::optional<ToolRun> run_once(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return std::nullopt;
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return ToolRun{elapsed.count(), static_cast<double>(usage.ru_maxrss) * 1024};
}

// A DVB-S/S2 channel file of dvb-tools: every channel on its own
// transponder values, the S2 ones with their modulation.
void write_dvbv5(const std::filesystem::path& file, std::size_t channels) {
  std::ofstream out(file, std::ios::binary);
  char line[512];
  for (std::size_t i = 0; i < channels; ++i) {
    const bool s2 = i % 3 == 0;
    std::snprintf(line, sizeof line,
                  "[Channel %06zu HD]\n\tSERVICE_ID = %zu\n\tNETWORK_ID = 1\n\tTRANSPORT_ID = %zu\n"
                  "\tVIDEO_PID = %zu\n\tAUDIO_PID = %zu %zu\n\tFREQUENCY = %zu\n\tSYMBOL_RATE = 27500000\n"
                  "\tINNER_FEC = 3/4\n\tPOLARIZATION = %s\n\tSAT_NUMBER = %zu\n\tDELIVERY_SYSTEM = %s\n%s\n",
                  i, i % 65'000 + 1, 1000 + i / 20, 511 + i % 7, 512 + i % 5, 513 + i % 5, 10'700'000 + (i % 500) * 4'000,
                  i % 2 == 0 ? "VERTICAL" : "HORIZONTAL", i % 4, s2 ? "DVBS2" : "DVBS", s2 ? "\tMODULATION = PSK/8\n" : "");
    out << line;
  }
  if (!out) throw std::runtime_error("dvbv5 fixture not written");
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

int run_measured(int argc, char** argv) {
  const auto run = run_once(std::vector<std::string>(argv, argv + argc));
  if (!run) return 1;
  std::printf("%.0f %.0f\n", run->nanoseconds, run->peak_bytes);
  return 0;
}

std::optional<ToolRun> median_run(const std::vector<std::string>& arguments, int runs) {
  // A child forked from this process starts with its resident memory, and
  // its peak would count it: each run is started from a fresh, small copy
  // of the benchmark executable instead, which reports it.
  std::string command = shell_quoted(own_executable().string()) + " --run-measured";
  for (const std::string& argument : arguments) command.append(" ").append(shell_quoted(argument));
  std::vector<ToolRun> done;
  for (int i = 0; i < runs; ++i) {
    std::string output;
    ToolRun run;
    if (!run_command(command, output) || std::sscanf(output.c_str(), "%lf %lf", &run.nanoseconds, &run.peak_bytes) != 2)
      return std::nullopt;
    done.push_back(run);
  }
  const auto middle = [&done](auto member) {
    std::vector<double> values;
    for (const ToolRun& run : done) values.push_back(run.*member);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  return ToolRun{middle(&ToolRun::nanoseconds), middle(&ToolRun::peak_bytes)};
}

const ToolFiles& tool_files() {
  static TemporaryDirectory directory;
  static const ToolFiles made = [] {
    ToolFiles files;
    files.directory = directory.path();
    files.dvbv5 = directory.path() / "satellite.conf";
    write_dvbv5(files.dvbv5, tool_convert_channels);
    // Merged: a second list whose first half the first one has already.
    // Deduplicated: one channel in ten a repeat of the one five before it.
    ChFormat::ChannelList first;
    ChFormat::ChannelList second;
    ChFormat::ChannelList repeats;
    for (std::size_t i = 0; i < tool_list_channels; ++i) {
      first.push_back(make_channel(i));
      second.push_back(make_channel(i + tool_list_channels / 2));
      repeats.push_back(make_channel(i % 10 == 9 ? i - 5 : i));
    }
    files.merge_a = directory.path() / "a";
    files.merge_b = directory.path() / "b";
    files.dedupe = directory.path() / "repeats";
    for (const auto& [path, list] : {std::pair{files.merge_a, &first}, std::pair{files.merge_b, &second},
                                     std::pair{files.dedupe, &repeats}}) {
      std::filesystem::create_directories(path);
      if (!ChFormat::List::SaveChannelList(utf16_of(path) + u"/", *list))
        throw std::runtime_error("tool fixture not saved");
    }
    return files;
  }();
  return made;
}

}  // namespace selvane::bench
