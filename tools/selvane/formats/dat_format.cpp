// SPDX-License-Identifier: MIT
#include "channel_files.hpp"
#include "formats/format_table.hpp"
#include "formats/m3u_format.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

// Loading takes a path, so a database from standard input is first copied byte for byte into a
// scratch directory, which stays in scope until the load returns.
ChFormat::ChannelList read_dat(const std::string& file, conversion&) {
  if (!is_standard_stream(file)) return load_channels(file);
  const scratch_directory scratch;
  const std::string copy = scratch.file("Channels.dat");
  write_file(copy, read_bytes(file));
  return load_channels(copy);
}

void write_dat(const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
  // A DVB-T2 or DVB-C2 channel is one the record's tuner cannot lock.
  ChFormat::ChannelList kept;
  kept.reserve(channels.size());
  // The index pairs each channel with its entry in how.tuning, so it runs over the full input;
  // positions in kept shift after the first skipped channel.
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const dvb_tuning* tuning = tuning_at(how.tuning, i);
    if (second_generation_terrestrial_or_cable(tuning)) {
      how.losses.add("DVB-T2 and DVB-C2 channels not written, the channel record tunes DVB-T and DVB-C only",
                     channel_place(channels[i]->m_Caption));
      continue;
    }
    if (tuning) report_beyond_record(*channels[i], *tuning, how.units, "the channel record", how.losses);
    kept.push_back(channels[i]);
  }
  // Works on kept, so channels dropped above get no further reports here.
  report_unsaved(kept, how.losses);
  report_rtp_schemes(kept, how.losses);
  // Five channels with two DVB-T2 among them count as 3; with none kept the count is 0 and out is
  // left untouched.
  how.written = kept.size();
  if (kept.empty()) return;
  out.append(database_bytes(kept));
}

}  // namespace

const channel_format dat_format = {"dat", "the player's channel database (a directory stands for its Channels.dat)",
                                   {".dat"}, read_dat, write_dat};

}  // namespace selvane::tool
