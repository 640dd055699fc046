// SPDX-License-Identifier: MIT
#pragma once

// Runs the built selvane tool as a process, as a user's shell would, and
// collects its exit status, stdout and stderr. On win32 the tool is
// selvane.exe, started under the same Wine as the tests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"

namespace selvane::testing {

struct tool_run {
  int status = -1;
  std::string out;
  std::string err;
};

// One file given to a `check` command: its bytes, the exit status and the
// line after "FILE: " that the command prints.
struct check_case {
  const char* name;
  std::string bytes;
  int status;
  std::string message;
};

// Writes a little-endian 32-bit value into a fixture file's bytes.
void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value);

[[nodiscard]] tool_run run_tool(const std::vector<std::string>& args);

// tv_validate_file of Debian's xmltv-util on `file`, against the DTD that
// package installs (it would fetch one from the web otherwise). Empty when
// it is not installed, and on Windows, where it does not run; otherwise its
// exit status and what it printed.
[[nodiscard]] std::optional<tool_run> tv_validate_file(const std::string& file);
// The same with `input` as its standard input.
[[nodiscard]] tool_run run_tool(const std::vector<std::string>& args, const std::string& input);

// The same with its standard output sent to `output` (a file or a device
// such as /dev/full) instead of being collected.
[[nodiscard]] tool_run run_tool_writing_to(const std::vector<std::string>& args, const std::string& output);

// A file name in `dir` as the tool takes it (UTF-8).
[[nodiscard]] std::string name_in(const TempDir& dir, const std::string& name);
// The directory itself, as the tool takes it.
[[nodiscard]] std::string dir_name(const TempDir& dir);

// Fixture channels: a satellite TV channel, an IPTV radio channel whose name
// has a comma, a scrambled IPTV TV channel with a non-ASCII name
// and an AC-3 stream.
[[nodiscard]] std::shared_ptr<SelvaneEngine::CChannel> satellite_tv();
[[nodiscard]] std::shared_ptr<SelvaneEngine::CChannel> iptv_radio();
[[nodiscard]] std::shared_ptr<SelvaneEngine::CChannel> iptv_tv();
[[nodiscard]] ChFormat::ChannelList three_channels();

}  // namespace selvane::testing
