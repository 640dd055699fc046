#pragma once

// Extended M3U playlists of IPTV channels: "#EXTM3U", then per channel an
// "#EXTINF:-1" line with tvg-chno, tvg-name, group-title (and radio="true")
// attributes and the title after the comma, and a udp:// or rtp:// URL of
// its multicast group and port.

#include <string>
#include <vector>

#include "selvane/model/channel.hpp"

namespace selvane::tool {

struct m3u_entry {
  const SelvaneEngine::CChannel* channel;
  std::string group;  // group-title
};

// The playlist, UTF-8 without BOM. Channels without a multicast group have
// no URL and are left out; `left_out` counts them.
[[nodiscard]] std::string m3u_text(const std::vector<m3u_entry>& entries, bool rtp, std::size_t& left_out);

}  // namespace selvane::tool
