#pragma once

// Helper processes of the benchmarks: copies of this executable in one of
// its helper roles (main.cpp), always ended and reaped.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace selvane::bench {

// The full path of this executable.
[[nodiscard]] std::filesystem::path own_executable();

class ChildProcess {
 public:
  // Starts this executable with `arguments`, in this process's environment.
  explicit ChildProcess(const std::vector<std::string>& arguments);
  // Ends the process if it still runs, and reaps it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// Waits up to `timeout` for `path` to exist.
bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds timeout);

// Runs `command` through the shell: its standard output, or none when it
// could not run or failed.
[[nodiscard]] bool run_command(const std::string& command, std::string& output);

}  // namespace selvane::bench
