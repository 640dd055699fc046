#include "channel_files.hpp"
#include "formats/format_table.hpp"

namespace selvane::tool {
namespace {

ChFormat::ChannelList read_dat(const std::string& file, conversion&) { return load_channels(file); }
void write_dat(const std::string& file, const ChFormat::ChannelList& channels, conversion&) {
  save_channels(file, channels);
}

}  // namespace

const channel_format dat_format = {"dat", "the player's channel database (a directory stands for its Channels.dat)",
                                   {".dat"}, read_dat, write_dat};

}  // namespace selvane::tool
