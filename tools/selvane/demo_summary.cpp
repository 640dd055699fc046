// SPDX-License-Identifier: MIT
// The summary of `selvane demo`: what every step of the tour found, as one
// block for a person and one record in JSON.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "sim/satellite_plans.hpp"
#include "sim/world.hpp"
#include "tools/selvane/demo_tour.hpp"

namespace selvane::tool {

// Prints the tour's closing report from the findings the earlier steps gathered, which it only
// reads. The same values go two ways: into one text block made with snprintf, and into a list of
// named values, and out.record gets both under the name "summary". The named values leave out what
// the block alone shows: the database's size, the favourites, the signal and the size of the OSD
// window. An empty failures list decides both the block's last line and "ok", so the two agree on
// the result.
void summary(const tour_findings& tour, demo_output& out, const std::filesystem::path& dir) {
  out.step("Summary");
  // The findings count in std::size_t; this makes each count the signed 64-bit value that json()
  // is given.
  const auto n = [](std::size_t v) { return static_cast<std::int64_t>(v); };
  // snprintf stops at this size and still ends the text with a null, so a very long directory or
  // channel name costs the end of the block, the result line first. The named values are read from
  // the tour itself and are not cut.
  char line[1024];
  // The arguments match the format by position alone, so a line added to one needs its values at
  // the same place in the other. The packet count is a std::uint64_t and is cast because %ju takes
  // a std::uintmax_t. The strings behind the c_str() calls on temporaries live until the call has
  // returned.
  std::snprintf(line, sizeof line,
                "  devices        %zu\n"
                "  scanned        %zu transponders of %s (%s)\n"
                "  channels       %zu (%zu TV, %zu radio, %zu scrambled)\n"
                "  files          %s (Channels.dat %ju bytes, %zu loaded back, %zu favourites)\n"
                "  tuned          %s, level %d, quality %d\n"
                "  notifications  %zu\n"
                "  EPG events     %zu, %zu lines of the guide\n"
                "  EPG export     %zu channels, %zu programmes as XMLTV\n"
                "  OSD            %dx%d window %s, hidden by the engine %zu time(s)\n"
                "  plug-in menu   %zu items, %zu checked\n"
                "  CI screens     %zu\n"
                "  recording      %s (%ju bytes, %ju packets, %zu streams, %.3f s, %s)\n"
                "  result         %s",
                tour.devices, tour.transponders, sim::position_name(sim::first_satellite().position).c_str(),
                tour.real_plan ? "real plan" : "built-in plan", tour.channels.size(),
                tour.tv, tour.radio, tour.scrambled,
                utf8(dir).c_str(), tour.database_bytes, tour.loaded, tour.tree_ids, tour.tuned.c_str(),
                tour.signal.m_Level, tour.signal.m_Quality, tour.notifications.size(), tour.epg_events,
                tour.plugins.epg_lines, tour.guide.channels, tour.guide.programmes, tour.plugins.osd_width,
                tour.plugins.osd_height,
                tour.plugins.osd_canvas_matches ? "drawn and shown" : "NOT drawn", tour.plugins.osd_hidden,
                tour.plugins.menu_items, tour.plugins.menu_checked, tour.ci_screens,
                tour.recording.file.empty() ? "none" : tour.recording.file.c_str(), tour.recording.bytes,
                static_cast<std::uintmax_t>(tour.recording.packets), tour.recording.streams, tour.recording.duration,
                tour.recording.valid ? "every check passed" : "checks FAILED",
                tour.failures.empty() ? "every step worked" : "some steps FAILED");
  // The duration is handed over as number text with six decimals: 4.9996 seconds is 4.999600 here
  // and 5.000 in the block. A missing recording keeps its empty file name here, where the block
  // says "none".
  out.record("summary", line,
             {{"devices", json(n(tour.devices))},
              {"transponders", json(n(tour.transponders))},
              {"real_plan", json(tour.real_plan.has_value())},
              {"channels", json(n(tour.channels.size()))},
              {"tv", json(n(tour.tv))},
              {"radio", json(n(tour.radio))},
              {"scrambled", json(n(tour.scrambled))},
              {"dir", json(std::string_view(utf8(dir)))},
              {"loaded", json(n(tour.loaded))},
              {"tuned", json(std::string_view(tour.tuned))},
              {"notifications", json(n(tour.notifications.size()))},
              {"epg_events", json(n(tour.epg_events))},
              {"epg_lines", json(n(tour.plugins.epg_lines))},
              {"epg_export_channels", json(n(tour.guide.channels))},
              {"epg_export_programmes", json(n(tour.guide.programmes))},
              {"osd_drawn", json(tour.plugins.osd_canvas_matches)},
              {"osd_hidden", json(n(tour.plugins.osd_hidden))},
              {"menu_items", json(n(tour.plugins.menu_items))},
              {"menu_checked", json(n(tour.plugins.menu_checked))},
              {"ci_screens", json(n(tour.ci_screens))},
              {"recording", json(std::string_view(tour.recording.file))},
              {"recording_bytes", json(static_cast<std::int64_t>(tour.recording.bytes))},
              {"recording_packets", json(static_cast<std::int64_t>(tour.recording.packets))},
              {"recording_streams", json(n(tour.recording.streams))},
              {"recording_duration", json_value{std::to_string(tour.recording.duration)}},
              {"recording_valid", json(tour.recording.valid)},
              {"ok", json(tour.failures.empty())}});
}

}  // namespace selvane::tool
