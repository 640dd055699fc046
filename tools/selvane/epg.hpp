// SPDX-License-Identifier: MIT
#pragma once

// The programme guide of a channel database, as the engine's EPG stream
// sends it, collected for `selvane epg` and the demo.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "losses.hpp"
#include "selvane/storage/list.hpp"
#include "tool_support.hpp"
#include "xmltv.hpp"

namespace selvane::tool {

// How long the stream of one channel is listened to: at most `longest`,
// and no more once nothing new has come for `quiet`. The simulated engine
// sends a channel's whole guide before switching its stream on returns;
// then nothing is listened to.
struct listening {
  double longest_seconds = 10;
  double quiet_seconds = 1;
};

// Called before each channel is tuned: its place in the list (from 0), the
// count, and the channel.
using guide_progress = std::function<void(std::size_t done, std::size_t total, const SelvaneEngine::CChannel&)>;

// Tunes each channel of `channels` in turn on the started engine and
// collects the events its EPG stream sends; a channel the engine cannot
// tune is listed in `losses` and has no events.
[[nodiscard]] std::vector<guide_channel> collect_guide(const ChFormat::ChannelList& channels, const listening& how,
                                                       const guide_progress& progress, loss_report& losses);

// Minutes east of UTC of this computer's time zone at the instant `utc`.
[[nodiscard]] std::int32_t local_utc_offset(const selvane::DateTime& utc);

// Writes the guide as XMLTV to `file` ("-" for standard output), times in
// local time (or UTC) with their offset; what XMLTV cannot hold goes into
// `losses`. Nothing is written, and false answered, when no programme
// would be written.
bool write_guide(const std::string& file, const std::vector<guide_channel>& guide, bool utc, loss_report& losses,
                 xmltv_counts& counts);

}  // namespace selvane::tool
