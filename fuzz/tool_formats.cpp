// SPDX-License-Identifier: MIT
#include "fuzz/tool_formats.hpp"

#include <cstdio>

#include "formats/format_table.hpp"
#include "fuzz/support.hpp"
#include "tool_support.hpp"

namespace selvane::fuzzing {
namespace {

// The tool's notes ("not UTF-8, read as ISO-8859-1") go to a stream of
// their own, so a run's log holds what libFuzzer and the sanitizers say
// (they write to the descriptor, not through this stream).
void quiet_notes() {
  static const bool quiet = [] {
    if (std::FILE* sink = std::fopen("/dev/null", "w")) stderr = sink;
    return true;
  }();
  (void)quiet;
}

}  // namespace

void read_then_write_every_format(std::string_view format, const std::uint8_t* data, std::size_t size) {
  quiet_notes();
  const tool::channel_format* reader = tool::format_named(format);
  if (reader == nullptr || reader->read == nullptr) __builtin_trap();
  write_scratch("input", data, size);
  const std::string file = scratch_directory() + "input";
  ChFormat::ChannelList channels;
  tool::conversion read;
  try {
    channels = reader->read(file, read);
  } catch (const tool::tool_error& refused) {
    if (refused.code != tool::exit_bad_input) __builtin_trap();
    return;
  }
  for (const tool::channel_format& writer : tool::channel_formats()) {
    // What the reader carried beside the records reaches every writer, as
    // in the tool.
    tool::conversion how;
    how.tuning = read.tuning;
    tool::text_sink out;
    try {
      writer.write(channels, how, out);
    } catch (const tool::tool_error& refused) {
      if (refused.code != tool::exit_bad_input) __builtin_trap();
      continue;
    }
    if (how.written > channels.size() || (!read.tuning.empty() && read.tuning.size() != channels.size()))
      __builtin_trap();
  }
}

}  // namespace selvane::fuzzing
