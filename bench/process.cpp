// SPDX-License-Identifier: MIT
#include "bench/process.hpp"

#include <sys/wait.h>

#include <cstdio>

namespace selvane::bench {

std::filesystem::path own_executable() { return std::filesystem::read_symlink("/proc/self/exe"); }

bool run_command(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
  // pclose waits for the command to end and gives its wait status. A command ended by a signal or
  // with a nonzero code counts as failed, though `output` keeps what it had printed.
  const int status = pclose(pipe);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace selvane::bench
