// SPDX-License-Identifier: MIT
#pragma once

// A process a test starts and always ends: the destructor kills it if it
// still runs and reaps it, so no test leaves one behind or hangs on one.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane::testing {

class ChildProcess {
 public:
  // Starts `program` with `arguments` and this process's environment.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] bool started() const { return started_; }
  // Waits up to `timeout` for the process to end: its exit code, or none
  // when it still runs (or never started).
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);
  // Ends the process at once, as a crash would, and reaps it.
  void kill();

 private:
  bool started_ = false;
  bool reaped_ = false;
  int exit_code_ = 0;
#if defined(_WIN32)
  void* process_ = nullptr;
#else
  int pid_ = 0;
#endif
};

// The path of a program built beside the running test executable.
[[nodiscard]] std::filesystem::path program_beside_tests(const std::string& name);

// Waits up to `timeout` for `path` to exist.
bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds timeout);

}  // namespace selvane::testing
