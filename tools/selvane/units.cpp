// SPDX-License-Identifier: MIT
#include "units.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "tool_support.hpp"

namespace selvane::tool {
namespace {

// Any name other than hz and mhz scales as khz; the IsMember check on the option is what turns
// away misspellings.
std::int64_t frequency_scale(const std::string& unit) { return unit == "hz" ? 1 : unit == "mhz" ? 1000000 : 1000; }
std::int64_t symbol_scale(const std::string& unit) { return unit == "sym" ? 1 : 1000; }

}  // namespace

const char* const units_help =
    "Units: the channel file does not record the units of its frequencies and symbol rates. The tool "
    "assumes the frequency in kHz (11778000 for 11.778 GHz) and the symbol rate in kSym/s (27500); "
    "--freq-unit and --sr-unit name others, --guess-units picks them from the magnitudes and says what "
    "it picked.";

// The parser stores references to the fields of chosen, so that object must outlive the parsing.
void add_unit_options(CLI::App& command, units& chosen) {
  command.add_option("--freq-unit", chosen.frequency, "unit of the stored frequencies (default khz)")
      ->check(CLI::IsMember({"hz", "khz", "mhz"}));
  command.add_option("--sr-unit", chosen.symbol_rate, "unit of the stored symbol rates (default ksym)")
      ->check(CLI::IsMember({"sym", "ksym"}));
  command.add_flag("--guess-units", chosen.guess, "pick the units from the magnitudes of the values");
}

// Broadcast frequencies run from about 47 MHz to 13 GHz (satellite
// downlinks up to 21.4 GHz in the Ka band): a unit that puts a stored value
// far outside is most likely the wrong one.
void warn_of_implausible_frequencies(const units& u, const ChFormat::ChannelList& channels) {
  constexpr std::int64_t lowest_hz = 30'000'000;
  constexpr std::int64_t highest_hz = 22'000'000'000;
  std::size_t implausible = 0;
  std::int64_t first = 0;
  for (const auto& channel : channels) {
    const std::int64_t stored = channel->m_ID.m_Frequency;
    // Zero is skipped as no frequency at all, and IPTV channels are not tuned to a broadcast
    // frequency.
    if (stored == 0 || channel->m_ID.m_DevID.m_Type == SelvaneEngine::ETunerTypes::IPTV) continue;
    // A stored 11778000 is 11.778 GHz as khz and passes; as hz it is about 11.8 MHz, below the
    // range, and as mhz it is far above.
    const std::int64_t hz = frequency_in_hz(stored, u);
    if (hz >= lowest_hz && hz <= highest_hz) continue;
    if (implausible++ == 0) first = stored;
  }
  if (implausible == 0) return;
  note("warning: " + std::to_string(implausible) + " frequencies are implausible as " + u.frequency + " (first " +
       std::to_string(first) + " " + u.frequency + " = " + std::to_string(frequency_in_hz(first, u) / 1'000'000) +
       " MHz); --freq-unit names the unit they are in, --guess-units picks it");
}

// The largest value in the list decides for all channels. If all values are zero, there is nothing
// to judge by and the chosen unit stays.
units settle_units(const units& chosen, const ChFormat::ChannelList& channels) {
  if (!chosen.guess) {
    warn_of_implausible_frequencies(chosen, channels);
    return chosen;
  }
  std::int64_t largest_frequency = 0;
  std::int64_t largest_rate = 0;
  for (const auto& channel : channels) {
    // Widening to 64 bits before abs keeps the lowest 32-bit value from overflowing.
    largest_frequency = std::max<std::int64_t>(largest_frequency, std::abs(std::int64_t{channel->m_ID.m_Frequency}));
    largest_rate = std::max<std::int64_t>(largest_rate, std::abs(std::int64_t{channel->m_SymbolRate}));
  }
  units guessed = chosen;
  // Broadcast frequencies run from about 47 MHz to 13 GHz, symbol rates from
  // about 1 to 45 MSym/s; each unit gives values of its own magnitude.
  guessed.frequency = largest_frequency == 0       ? chosen.frequency
                      : largest_frequency < 100000 ? "mhz"
                      : largest_frequency < 100000000 ? "khz"
                                                     : "hz";
  // 27500 is taken as ksym, 27500000 as sym. By the thresholds above, 11778 reads as mhz, 11778000
  // as khz and 11778000000 as hz.
  guessed.symbol_rate = largest_rate == 0 ? chosen.symbol_rate : largest_rate < 1000000 ? "ksym" : "sym";
  note("guessed units: frequency " + guessed.frequency + " (largest value " + std::to_string(largest_frequency) +
       "), symbol rate " + guessed.symbol_rate + " (largest value " + std::to_string(largest_rate) + ")");
  return guessed;
}

std::int64_t frequency_in_hz(std::int64_t stored, const units& u) { return stored * frequency_scale(u.frequency); }
namespace {
// To the nearest unit, halves away from zero, as a user reads 11493.75 MHz
// in whole MHz; a caller that needs the exact value compares it back.
std::int64_t nearest(std::int64_t value, std::int64_t scale) {
  return value < 0 ? -((-value + scale / 2) / scale) : (value + scale / 2) / scale;
}
}  // namespace

std::int64_t stored_frequency(std::int64_t hz, const units& u) { return nearest(hz, frequency_scale(u.frequency)); }
std::int64_t symbol_rate_in_sym(std::int64_t stored, const units& u) { return stored * symbol_scale(u.symbol_rate); }
std::int64_t stored_symbol_rate(std::int64_t sym, const units& u) { return nearest(sym, symbol_scale(u.symbol_rate)); }

}  // namespace selvane::tool

namespace selvane::tool {

// Takes tenths of a degree counted eastward, and words those above 180.0 as west: 192 gives
// "19.2E", 1800 gives "180.0E", and 3300 gives 3600 - 3300 = 300, "30.0W".
std::string position_text(std::uint16_t tenths) {
  const bool west = tenths > 1800;
  const unsigned value = west ? 3600u - (tenths % 3600u) : tenths;
  return std::to_string(value / 10) + "." + std::to_string(value % 10) + (west ? "W" : "E");
}

}  // namespace selvane::tool
