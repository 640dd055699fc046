// SPDX-License-Identifier: MIT
#pragma once

// Programs of this system that tests run as peers (ffprobe, ffmpeg, ...),
// through the shell. Posix only.

#if !defined(_WIN32)

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace selvane::testing {

struct ShellRun {
  int status = -1;
  std::string output;
};

// Runs `command`; `capture` says what its output is taken from (by default
// its standard output and error together).
inline ShellRun run_shell(const std::string& command, const char* capture = " 2>&1") {
  ShellRun result;
  FILE* pipe = popen((command + capture).c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool have_program(const char* name) { return run_shell(std::string("command -v ") + name).status == 0; }

// A path as one word of a shell command.
inline std::string shell_quoted(const std::filesystem::path& path) {
  std::string out = "'";
  for (const char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace selvane::testing

#endif
