// SPDX-License-Identifier: MIT
#pragma once

// Extended M3U playlists of IPTV channels: "#EXTM3U", then per channel an
// "#EXTINF:-1" line with tvg-chno (for a channel with a number), tvg-name,
// group-title (and radio="true")
// attributes and the title after the comma, and a udp:// or rtp:// URL of
// its multicast group and port.

#include <cstdint>
#include <string>
#include <vector>

#include "losses.hpp"
#include "tool_support.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/storage/list.hpp"

namespace selvane::tool {

struct m3u_entry {
  const SelvaneEngine::CChannel* channel;
  std::string group;  // group-title
};

// The record cannot tell rtp:// from udp://, so the reader marks a channel
// of an rtp:// URL in m_Tag, the application's own field, which no record
// carries: a playlist written from the same run keeps the scheme, and the
// writers of record formats report it as lost.
inline constexpr std::int32_t rtp_tag = 0x72747000;  // "rtp"
[[nodiscard]] inline bool read_from_rtp(const SelvaneEngine::CChannel& c) { return c.m_Tag == rtp_tag; }
// Reports every channel read from an rtp:// URL: for the writers of formats
// that hold no more than the record.
void report_rtp_schemes(const ChFormat::ChannelList& channels, loss_report& losses);

// The playlist, UTF-8 without BOM; rtp:// URLs for every channel when `rtp`
// says so, and for those read from one. Channels without a multicast group
// have no URL and are left out; `left_out` counts them.
void write_m3u_entries(const std::vector<m3u_entry>& entries, bool rtp, std::size_t& left_out, text_sink& out);

}  // namespace selvane::tool
