// SPDX-License-Identifier: MIT
#pragma once

// The programme guide as XMLTV: channels with their display names, and
// their programmes with start, stop, title and description, in a file that
// tv_validate_file accepts. What the engine's EPG stream gives and such a
// file cannot hold goes into a loss report.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "losses.hpp"
#include "selvane/core/date_time.hpp"
#include "tool_support.hpp"

namespace SelvaneEngine {
class CChannel;
}

namespace selvane::tool {

// One event as the EPG stream gives it.
struct guide_event {
  selvane::DateTime start;  // UTC
  selvane::Ticks duration{0};
  std::u16string title;
  std::u16string description;
};

// One channel of the guide and the events that arrived while it was tuned,
// in arrival order.
struct guide_channel {
  std::string id;  // an XMLTV channel id, as xmltv_channel_id() makes them
  std::u16string name;
  std::string language;  // of its titles and descriptions; empty when not known
  std::vector<guide_event> events;
};

// Minutes east of UTC that the wall clock of the guide's reader is at the
// instant given (UTC). A clock is less than a day off UTC: an offset of a
// day or more is taken as 23:59 that way.
using utc_offset_at = std::function<std::int32_t(const selvane::DateTime& utc)>;

struct xmltv_counts {
  std::size_t channels = 0;    // written, each with at least one programme
  std::size_t programmes = 0;  // written
  std::size_t silent = 0;      // channels with no programme, not written
};

// Writes `guide` as XMLTV into `out`: every channel that has a programme
// (XMLTV lists none without one), then the programmes of each channel in
// start order. For each channel, events that share a start time are written
// once, the first that came; an event without a title, of no length or
// outside the years 1 to 9999 is not written; a programme that overlaps the next one ends where that one
// starts. Characters XML 1.0 cannot hold and C1 controls are removed (the
// DVB line break U+008A becomes a line feed). A channel whose id came before
// is written once. Each of these goes into `losses`. `generator` names the
// program in the <tv> element ("selvane/1.4.0").
xmltv_counts write_xmltv(const std::vector<guide_channel>& guide, const utc_offset_at& offset,
                         std::string_view generator, loss_report& losses, text_sink& out);

// "YYYYMMDDhhmmss +hhmm": the UTC instant `utc` on a clock `offset_minutes`
// east of UTC (fractions of a second cut toward the past; offsets within a
// day, as above). Any timestamp has its text: a year past 9999 has more
// digits, one before year 1 a '-' (year 0 is 1 BC).
[[nodiscard]] std::string xmltv_time(const selvane::DateTime& utc, std::int32_t offset_minutes);

// The channel's XMLTV id, built from its channel id and the same on every
// run and every device: "SID-TID-NID.19-2E.dvb-s" for a satellite channel,
// "SID-TID-NID.239-1-1-1-1234.iptv" for IPTV (group and port),
// "SID-TID-NID.dvb-c" (dvb-t, mpeg2, other) for the rest. Letters, digits and
// hyphens between dots, as XMLTV wants.
[[nodiscard]] std::string xmltv_channel_id(const SelvaneEngine::CChannel& channel);

// The language of a channel's texts as an XMLTV lang: the two-letter code
// of its first audio stream's ISO 639-2 code where there is one ("deu" and
// "ger" give "de"), the three letters in lower case otherwise; empty when
// the channel names no language.
[[nodiscard]] std::string xmltv_language(const SelvaneEngine::CChannel& channel);
[[nodiscard]] std::string xmltv_language_of_code(std::u16string_view iso639);

}  // namespace selvane::tool
