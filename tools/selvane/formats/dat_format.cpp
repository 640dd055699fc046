// SPDX-License-Identifier: MIT
#include "channel_files.hpp"
#include "formats/format_table.hpp"
#include "formats/m3u_format.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

ChFormat::ChannelList read_dat(const std::string& file, conversion&) {
  if (!is_standard_stream(file)) return load_channels(file);
  const scratch_directory scratch;
  const std::string copy = scratch.file("Channels.dat");
  write_file(copy, read_bytes(file));
  return load_channels(copy);
}

void write_dat(const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
  report_unsaved(channels, how.losses);
  report_rtp_schemes(channels, how.losses);
  how.written = channels.size();
  out.append(database_bytes(channels));
}

}  // namespace

const channel_format dat_format = {"dat", "the player's channel database (a directory stands for its Channels.dat)",
                                   {".dat"}, read_dat, write_dat};

}  // namespace selvane::tool
