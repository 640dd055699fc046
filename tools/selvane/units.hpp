// SPDX-License-Identifier: MIT
#pragma once

// The units of a channel's frequency and symbol rate. The channel record
// does not say which units its numbers are in; the tool assumes kHz and
// kSym/s (a satellite channel of 11.778 GHz holds 11778000, a symbol rate of
// 27.5 MSym/s holds 27500), takes other units from the command line, and
// guesses from magnitude only when asked to.

#include <cstdint>
#include <string>

#include "selvane/storage/list.hpp"

namespace CLI {
class App;
}

namespace selvane::tool {

struct units {
  std::string frequency = "khz";   // hz, khz or mhz
  std::string symbol_rate = "ksym";  // sym or ksym
  bool guess = false;
};

// The help text that states the assumed units.
extern const char* const units_help;

// Adds --freq-unit, --sr-unit and --guess-units.
void add_unit_options(CLI::App& command, units& chosen);

// With --guess-units, picks the units from the magnitudes in `channels` and
// says on stderr what it picked; otherwise keeps the chosen units.
[[nodiscard]] units settle_units(const units& chosen, const ChFormat::ChannelList& channels);

// Record value <-> Hz and Sym/s in the settled units; into the record to
// the nearest unit.
[[nodiscard]] std::int64_t frequency_in_hz(std::int64_t stored, const units& u);
[[nodiscard]] std::int64_t stored_frequency(std::int64_t hz, const units& u);
[[nodiscard]] std::int64_t symbol_rate_in_sym(std::int64_t stored, const units& u);
[[nodiscard]] std::int64_t stored_symbol_rate(std::int64_t sym, const units& u);

}  // namespace selvane::tool

namespace selvane::tool {

// A satellite position in tenths of a degree east, as the record stores it
// (positions above 1800 are west: 3600 - position), as "19.2E" or "61.5W".
[[nodiscard]] std::string position_text(std::uint16_t tenths);

}  // namespace selvane::tool
