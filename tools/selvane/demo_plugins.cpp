// SPDX-License-Identifier: MIT
#include "tools/selvane/demo_plugins.hpp"

#include <algorithm>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"
#include "selvane/plugins/plugin_menu.hpp"
#include "sim/sim.hpp"

namespace selvane::tool {
namespace {

using namespace SelvaneEngine;

// A missing text becomes an empty string, so captions can be joined without testing them first.
std::string utf8(const Text& text) { return text ? utf16_to_utf8(*text) : std::string(); }

constexpr std::int32_t banner_width = 360;
constexpr std::int32_t banner_height = 48;
// Given to every SetSettings call in show_osd, so switching the OSD off and on changes only the
// first argument.
constexpr std::int32_t auto_hide_time = 3000;

// A banner: a dark blue gradient with a gold stripe on the left and a
// progress bar three quarters full.
Bitmap banner() {
  Bitmap b{banner_width, banner_height, {}};
  b.pixels.reserve(static_cast<std::size_t>(banner_width * banner_height));
  // Rows are the outer loop, so pixels are stored row by row; preview() relies on that when it
  // computes y * width + x.
  for (std::int32_t y = 0; y < banner_height; ++y) {
    for (std::int32_t x = 0; x < banner_width; ++x) {
      // Only blue grows with x. At the last column, 359, it gains 359 * 96 / 360 = 95, so it ends
      // at 0x40 + 0x5F = 0x9F and never carries into green.
      std::uint32_t argb = 0xE0102040u + static_cast<std::uint32_t>(x * 0x60 / banner_width);
      if (x < 8) argb = 0xFFFFC000u;
      const bool bar_row = y >= 32 && y < 40;
      // The bar is 312 pixels wide, from 24 to 335, and 234 is three quarters of that: columns 24
      // to 257 are light and the rest grey.
      if (bar_row && x >= 24 && x < 336) argb = x < 24 + 234 ? 0xFFF0F0F0u : 0xFF505060u;
      b.pixels.push_back(argb);
    }
  }
  return b;
}

// The canvas at a glance: one character per cell of 9 by 12 pixels, by
// the brightness of the cell's first pixel.
std::vector<std::string> preview(const Bitmap& canvas) {
  // Ten characters, from dark to bright, for the indices 0 to 9 computed below.
  static constexpr char shades[] = " .:-=+*#%@";
  std::vector<std::string> rows;
  // The banner of 360 by 48 gives 4 rows of 40 characters. A canvas with no height gives no rows.
  for (std::int32_t y = 0; y < canvas.height; y += 12) {
    std::string row;
    for (std::int32_t x = 0; x < canvas.width; x += 9) {
      const std::uint32_t p = canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)];
      // The weights 3, 6 and 1 add up to 10, so the result stays within 0 to 255 and the index
      // within 0 to 9. The gold 0xFFC000 gives (765 + 1152) / 10 = 191, index 6, a '*'. Alpha is
      // ignored.
      const std::uint32_t light = ((p >> 16 & 0xFF) * 3 + (p >> 8 & 0xFF) * 6 + (p & 0xFF)) / 10;
      row += shades[light * 9 / 255];
    }
    rows.push_back(row);
  }
  return rows;
}

// Walks the tree depth first, each item before its own sub-items, and adds to the counts in `tour`
// as it goes. An item without sub-items ends the recursion; null entries are skipped and not
// counted.
void print_items(const CPluginMenuItem& item, int depth, plugin_findings& tour, demo_output& out) {
  if (!item.m_SubItems) return;
  for (const auto& sub : *item.m_SubItems) {
    if (!sub) continue;
    ++tour.menu_items;
    tour.menu_checked += sub->m_bChecked;
    // A sub-menu's items stand under its caption, their check boxes left of it.
    std::string line(2 + static_cast<std::size_t>(depth) * 6, ' ');
    // The indent is 2 spaces plus 6 for each level, so a first sub-menu starts at column 8.
    if (sub->m_bSeparator) {
      line += "    ----------------";
    } else {
      // An unchecked item gets four spaces, the width of "[x] ", so captions line up.
      line += (sub->m_bChecked ? "[x] " : "    ") + utf8(sub->m_Capttion) + (sub->m_SubItems ? "  >" : "") +
              (sub->m_bGrayed ? "  (grayed)" : "") + (sub->m_bDefault ? "  (default)" : "");
    }
    out.record("menu_item", line,
               {{"depth", json(std::int64_t{depth})},
                {"caption", json(sub->m_Capttion.value_or(u""))},
                {"id", json(std::int64_t{sub->m_ID})},
                {"separator", json(sub->m_bSeparator)},
                {"checked", json(sub->m_bChecked)},
                {"grayed", json(sub->m_bGrayed)},
                {"submenu", json(sub->m_SubItems != nullptr)}});
    print_items(*sub, depth + 1, tour, out);
  }
}

}  // namespace

// Asks for both lines and skips an empty one. The step fails only when both are empty, so a
// channel with a current programme but no next one passes.
void show_epg_lines(plugin_findings& tour, demo_output& out, const step_failure& fail) {
  const char* const labels[] = {"now ", "next"};
  for (std::int32_t line = 0; line < 2; ++line) {
    const std::u16string text = Modules::Epg_GetLine(line);
    if (text.empty()) continue;
    ++tour.epg_lines;
    out.record("epg_line", "  " + std::string(labels[line]) + "  " + utf16_to_utf8(text),
               {{"line", json(std::int64_t{line})}, {"text", json(text)}});
  }
  if (tour.epg_lines == 0) fail("the EPG module has no line for what plays");
}

// The OSD is switched on before the window is made. The window is then drawn, shown and checked,
// and destroyed before any mismatch is reported, so a failed check leaves no window behind.
void show_osd(plugin_findings& tour, demo_output& out, const step_failure& fail) {
  OSD::SetSettings(true, auto_hide_time);
  OSD::OSDWindowParams params;
  params.Left = 40;
  params.Top = 460;
  // Right and bottom follow from the banner's size, 400 and 508 here, so the window stays as large
  // as the bitmap drawn into it.
  params.Right = params.Left + banner_width;
  params.Bottom = params.Top + banner_height;
  params.Name = u"Now playing";
  params.bAutoHide = true;
  // No pixel of banner() has this value: its darkest blue is 0x40.
  params.m_TransparencyColor = Colour{0xFF000000};
  const std::int64_t id = OSD::Create(params);
  if (id == 0) return fail("the engine made no OSD window");

  // Kept in a variable because the same bitmap is compared with the engine's canvas afterwards.
  const Bitmap drawn = banner();
  OSD::Draw(id, drawn);
  OSD::Show(id, true);
  const auto window = sim::bound_engine_osd_window(static_cast<std::uint32_t>(id));
  tour.osd_width = banner_width;
  tour.osd_height = banner_height;
  tour.osd_canvas_matches = window && window->canvas == drawn;
  // Taken before the OSD is switched off below, which hides the window. Without a window, both
  // this and the canvas check are false.
  const bool shown = window && window->visible;
  out.record("osd",
             "  window " + std::to_string(id) + " \"Now playing\" " + std::to_string(banner_width) + "x" +
                 std::to_string(banner_height) + " at 40,460 (of " + std::to_string(OSD::GetMaxWindowCount()) +
                 " windows the engine keeps): " + (tour.osd_canvas_matches ? "the canvas holds every pixel drawn" : "the canvas differs") +
                 (shown ? ", shown" : ", not shown"),
             {{"window", json(std::int64_t{id})},
              {"width", json(std::int64_t{banner_width})},
              {"height", json(std::int64_t{banner_height})},
              {"canvas_matches", json(tour.osd_canvas_matches)},
              {"shown", json(shown)}});
  if (window)
    for (const std::string& row : preview(window->canvas)) out.text("  |" + row + "|");

  // Switching the OSD off hides the window; the engine says so itself.
  OSD::SetSettings(false, auto_hide_time);
  // Switched on again so that the OSD is left enabled after the step.
  OSD::SetSettings(true, auto_hide_time);
  OSD::Destroy(id);
  if (!tour.osd_canvas_matches || !shown) fail("the OSD window does not show what was drawn");
}

// Prints the whole tree first and clicks afterwards, so the checks shown are those from before the
// command ran.
void show_plugin_menu(plugin_findings& tour, demo_output& out, const step_failure& fail) {
  const auto root = CPluginMenuItem::GetPluginsMenuTree();
  if (!root || !root->m_SubItems) return fail("the engine has no plug-in menu");
  print_items(*root, 0, tour, out);
  const auto& top = *root->m_SubItems;
  // Only the top level is searched, and the first default item wins. A default inside a sub-menu
  // is marked in the printout but not chosen.
  const auto chosen = std::find_if(top.begin(), top.end(), [](const auto& item) { return item && item->m_bDefault; });
  if (chosen == top.end()) return fail("the plug-in menu has no default item");
  out.text("  > " + utf8((*chosen)->m_Capttion) + " (command " + std::to_string((*chosen)->m_ID) + ")");
  CPluginMenuItem::MenuClick((*chosen)->m_ID);
}

}  // namespace selvane::tool
