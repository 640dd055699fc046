// SPDX-License-Identifier: MIT
// selvane channels list: one aligned line per channel, or the whole records
// as JSON.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "channel_files.hpp"
#include "commands.hpp"
#include "display_text.hpp"
#include "formats/json_format.hpp"
#include "selvane/core/utf.hpp"
#include "tool_support.hpp"
#include "units.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::CChannel;
using SelvaneEngine::ETunerTypes;

// CLI11 writes into these fields while it parses, and list() reads them once the parse is done, so
// an instance has to live at least as long as the parser.
struct list_options {
  std::string source;
  bool json = false;
  units chosen;
};

// Columns are aligned by terminal cells, so names in any script line up.
std::size_t width_of(const std::string& utf8) { return display_width(utf8); }

// An absent text becomes an empty cell rather than a dash; a present one goes through displayed()
// first, and the result is what gets measured for alignment.
std::string shown(const selvane::Text& text) { return text ? displayed(*text) : std::string(); }

// Fixed-point division without floating point, cut off and not rounded, so 11719500999 over
// 1000000 gives "11719.500". The scale must not be zero.
std::string decimal3(std::int64_t value, std::int64_t scale) {
  const std::int64_t whole = value / scale;
  std::int64_t part = (value % scale) * 1000 / scale;
  if (part < 0) part = -part;
  std::string frac = std::to_string(part);
  // The remainder is below 1000 and so has one to three digits, which keeps 3 - size from
  // wrapping. A part of 5 becomes "005"; without the zeros 12.005 would read as 12.5.
  frac.insert(0, 3 - frac.size(), '0');
  return std::to_string(whole) + "." + frac;
}

// The order of these twelve cells must match the header row and the alignment flags in list(),
// which pair with them by index alone.
std::vector<std::string> row_of(const CChannel& c, const units& u) {
  const auto type = c.m_ID.m_DevID.m_Type;
  // A multicast group is enough to count as IPTV, even when the tuner type says otherwise; the
  // frequency cell then holds address and port.
  const bool iptv = type == ETunerTypes::IPTV || c.m_ID.m_MulticastGroup.m_Value != 0;
  const bool satellite = type == ETunerTypes::DVB_S;
  std::string frequency = "-";
  if (iptv) {
    // The mask keeps the low 16 bits, so a port held as a negative number still prints as 0 to
    // 65535: -15536 gives 50000.
    frequency = utf16_to_utf8(c.m_ID.m_MulticastGroup.IpToString()) + ":" + std::to_string(c.m_Port & 0xFFFF);
  } else if (c.m_ID.m_Frequency != 0) {
    frequency = decimal3(frequency_in_hz(c.m_ID.m_Frequency, u), 1000000);
  }
  return {std::to_string(c.m_ChannelNumber),
          shown(c.m_Caption),
          kind_name(c.GetChannelType()),
          c.IsScrambled() ? "yes" : "no",
          shown(c.m_ProviderLabel),
          satellite || c.m_ID.m_SatPosition != 0 ? position_text(c.m_ID.m_SatPosition) : "-",
          frequency,
          satellite ? (c.m_IsVertPol ? "V" : "H") : "-",
          c.m_SymbolRate != 0 ? decimal3(symbol_rate_in_sym(c.m_SymbolRate, u), 1000) : "-",
          std::to_string(c.m_ID.m_SID),
          std::to_string(c.m_ID.m_TID),
          std::to_string(c.m_ID.m_NID)};
}

void list(const list_options& options) {
  const ChFormat::ChannelList channels = load_channels(options.source);
  // JSON leaves before the units are settled, so the unit options have no effect on it.
  if (options.json) {
    text_sink json;
    write_channels_json(channels, json);
    print(json.text());
    return;
  }
  const units u = settle_units(options.chosen, channels);
  std::vector<std::vector<std::string>> rows = {
      {"NUM", "NAME", "KIND", "SCR", "PROVIDER", "POS", "FREQ(MHz)", "POL", "SR(kSym/s)", "SID", "TID", "NID"}};
  for (const auto& c : channels) rows.push_back(row_of(*c, u));
  // The header is row 0 and takes part in the widths, so an empty list still prints a header line.
  std::vector<std::size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], width_of(row[i]));
  // Numbers right-aligned, texts left-aligned.
  const std::vector<bool> right = {true, false, false, false, false, true, true, false, true, true, true, true};
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // widths[i] is the largest width in the column, so this unsigned subtraction cannot go below
      // zero.
      const std::string pad(widths[i] - width_of(row[i]), ' ');
      if (i > 0) line += "  ";
      line += right[i] ? pad + row[i] : row[i] + (i + 1 < row.size() ? pad : "");
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  print(out);
}

}  // namespace

void add_channels_list_command(CLI::App& channels) {
  // The callback runs after this function has returned, while CLI11 holds references into the
  // options; the shared pointer captured by the callback keeps them alive.
  auto options = std::make_shared<list_options>();
  auto* command = channels.add_subcommand("list", "one line per channel, or every field as JSON with --json");
  command->add_option("DIR|FILE", options->source, "a directory with Channels.dat, or a channel database file")
      ->required();
  command->add_flag("--json", options->json, "every field of every channel as a JSON array (schema in the README)");
  add_unit_options(*command, options->chosen);
  command->footer(std::string(units_help) +
                  "\nExample:\n  selvane channels list ~/player/\n  selvane channels list --json Channels.dat");
  command->callback([options] { list(*options); });
}

}  // namespace selvane::tool
