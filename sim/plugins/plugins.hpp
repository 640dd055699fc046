// SPDX-License-Identifier: MIT
#pragma once

// The plug-in side of the simulated engine: the modules it hosts, the EPG
// line, the teletext parser, the OSD windows and the plug-in menu, and what
// they keep between calls (engine_state::plugins).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "selvane/core/geometry.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/platform/win32api.hpp"
#include "selvane/plugins/modules.hpp"

namespace selvane::sim {

// The version of the engine's module interface, which every module of the
// simulation implements.
inline constexpr std::int32_t module_api_version = 12;

// One plug-in module the engine hosts.
struct sim_module {
  std::u16string name;
  std::u16string file_name;
  SelvaneEngine::Modules::EModuleClass module_class;
  std::int32_t version;
  std::int32_t api_version;
  bool have_osd2;
  bool have_dialog;
  bool enabled;  // a module that is switched off is not loaded
};

// One OSD window and its canvas: what was last drawn on it.
struct osd_window_state {
  std::u16string name;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t id = 0;  // the application's number for it
  bool radio_mode = false;
  bool auto_hide = false;
  std::int32_t transparency = 0;
  std::uint32_t transparency_colour = 0;  // 0x00RRGGBB
  bool visible = false;
  bool drawing = false;  // between OSD_Canvas_BeginDraw and OSD_Canvas_EndDraw
  Bitmap canvas;         // the window's size; transparent black until drawn on
};

// The first handle of an OSD window; every new window gets the next one.
// Above 2^31, so that a client that widens handles with their sign shows.
inline constexpr std::uint32_t first_osd_window = 0x8000'1000;

// The most OSD windows the engine keeps at one time.
inline constexpr std::int32_t max_osd_windows = 8;

struct plugins_state {
  // Switches of the modules are settings: a stop and a start keep them.
  std::vector<sim_module> modules;

  // The channel the application last told the plug-ins of; the EPG line
  // describes it. None: the channel that plays.
  std::optional<ChListFormat::TChannelInfoStruct> plugins_channel;

  bool teletext_parser = false;
  std::int32_t teletext_code_page = 0;  // ETeletextCodePage

  std::map<std::uint32_t, osd_window_state> osd_windows;
  std::uint32_t next_osd_window = first_osd_window;
  bool osd_enabled = true;
  std::int32_t osd_auto_hide_time = 0;

  // The plug-in menu last handed out; it lives until the next is asked for.
  HMENU menu = nullptr;
};

// The modules of a freshly installed engine, in the engine's order.
[[nodiscard]] std::vector<sim_module> hosted_modules();

// Whether the module of this class is there and switched on.
[[nodiscard]] bool module_enabled(SelvaneEngine::Modules::EModuleClass module_class);

// What the plug-ins do once a tune has been reported: the EPG line of the
// new channel (1152) and the pages of its teletext (1177).
void plugins_after_tune();

// The plug-ins' share of a stop: the parser goes off, the OSD windows and
// the menu go; the module switches stay.
void stop_plugins();

// The EPG module's line of the playing channel changed (1152).
void report_current_epg_line();

// The EPG module's line of the channel the plug-ins were told of (1134),
// to be shown when there is one and `show`, else hidden.
void report_plugins_epg_line(bool show = true);

// The teletext pages of the playing channel arrive (1177 for each), when
// the parser is on.
void report_teletext_pages();

}  // namespace selvane::sim
