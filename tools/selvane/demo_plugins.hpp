// SPDX-License-Identifier: MIT
#pragma once

// The plug-in steps of `selvane demo`: the EPG line, an OSD window drawn and
// shown, and the plug-in menu tree with a click.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/selvane/demo_output.hpp"

namespace selvane::tool {

// What the plug-in steps found, for the summary.
struct plugin_findings {
  std::size_t epg_lines = 0;
  std::int32_t osd_width = 0;
  std::int32_t osd_height = 0;
  bool osd_canvas_matches = false;  // the engine's canvas holds what was drawn
  std::size_t osd_hidden = 0;       // windows the engine reported hidden
  std::size_t menu_items = 0;       // separators and sub-menu items included
  std::size_t menu_checked = 0;
};

// Reports a step that failed; the demo then ends with a non-zero code.
using step_failure = std::function<void(const std::string& what)>;

// Lines 0 and 1 of the EPG module (now and next) of what plays.
void show_epg_lines(plugin_findings& tour, demo_output& out, const step_failure& fail);

// Creates an OSD window, draws a banner on it and shows it, checks the
// engine's canvas, lets the engine hide it by switching the OSD off, and
// ends it.
void show_osd(plugin_findings& tour, demo_output& out, const step_failure& fail);

// Prints the plug-in menu tree, indented, with its checks, grayed items and
// separators, and chooses its default item.
void show_plugin_menu(plugin_findings& tour, demo_output& out, const step_failure& fail);

}  // namespace selvane::tool
