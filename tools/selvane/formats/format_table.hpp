// SPDX-License-Identifier: MIT
#pragma once

// The channel list formats of `selvane convert`, one row each: its name, the
// file names it is recognised by, and its reader and writer. A format that
// the record cannot be read back from has no reader.

#include <string>
#include <string_view>
#include <vector>

#include "formats/tuning.hpp"
#include "losses.hpp"
#include "tool_support.hpp"
#include "selvane/storage/list.hpp"
#include "units.hpp"

namespace selvane::tool {

// What a conversion is told on the command line.
struct conversion {
  tool::units units;
  bool rtp = false;  // M3U: rtp:// instead of udp:// URLs
  loss_report losses;  // what the reader or the writer could not carry over
  // Beside the channels, one for each in order: what a DVB text format said
  // of its tuning beyond the record. Empty where the reader has nothing
  // beyond the record to say (the player's database, a playlist).
  std::vector<dvb_tuning> tuning;
  std::size_t written = 0;  // channels the writer put into its output
};

struct channel_format {
  std::string_view name;
  std::string_view description;
  std::vector<std::string_view> suffixes;  // matched against the end of the file name, without regard to case
  // `file` may be "-", standard input.
  ChFormat::ChannelList (*read)(const std::string& file, conversion& how);
  // Puts the bytes of the output file into `out`; counts what it holds in
  // `how.written`.
  void (*write)(const ChFormat::ChannelList& channels, conversion& how, text_sink& out);
};

[[nodiscard]] const std::vector<channel_format>& channel_formats();
// The format called `name`, without regard to case (dvb-format-convert's
// DVBV5, ZAP and VDR are ours), or null.
[[nodiscard]] const channel_format* format_named(std::string_view name);
// The format a file name suggests (a directory is a channel database), or null.
[[nodiscard]] const channel_format* format_of_file(const std::string& file);

// Rows of each format, defined beside its reader and writer.
extern const channel_format dat_format;
extern const channel_format json_format;
extern const channel_format m3u_format;
extern const channel_format dvbv5_format;
extern const channel_format vdr_format;
extern const channel_format zap_format;
extern const channel_format zap_dvbv5_format;

}  // namespace selvane::tool
