// SPDX-License-Identifier: MIT
#include "sim/dvbv5_plan.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "selvane/core/utf.hpp"
#include "sim/world/modulation.hpp"
#include "sim/engine/paths.hpp"

namespace selvane::sim {
namespace {

using SelvaneEngine::EFecValues;

enum class delivery_system { dvb_s, dvb_s2 };

// What the keys of one section said so far.
struct plan_section {
  std::u16string label;
  std::optional<delivery_system> delivery;
  std::optional<std::int32_t> frequency;    // kHz
  std::optional<std::int32_t> symbol_rate;  // kSym/s
  std::optional<bool> vertical;
  EFecValues fec = EFecValues::FEC_AUTO;
  std::optional<std::uint32_t> qam;  // none: what the delivery system implies
  bool bad = false;
};

constexpr std::string_view blanks = " \t\r\v\f";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// Decimal digits only: no sign, no spaces, no fraction; none when out of range.
std::optional<std::uint64_t> decimal(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The value a table gives a name, or none for a name it does not have.
template <class T, std::size_t N>
std::optional<T> named(const std::pair<std::string_view, T> (&table)[N], std::string_view value) {
  for (const auto& [name, meaning] : table)
    if (same_word(value, name)) return meaning;
  return std::nullopt;
}

// Cable, terrestrial and the other systems are not for a satellite tuner.
bool read_delivery(std::string_view value, plan_section& s) {
  static constexpr std::pair<std::string_view, delivery_system> systems[] = {{"DVBS", delivery_system::dvb_s},
                                                                             {"DVBS2", delivery_system::dvb_s2}};
  s.delivery = named(systems, value);
  return s.delivery.has_value();
}

bool read_frequency(std::string_view value, plan_section& s) {
  const auto khz = decimal(value);
  if (!khz || *khz == 0 || *khz > INT32_MAX) return false;
  s.frequency = static_cast<std::int32_t>(*khz);
  return true;
}

bool read_symbol_rate(std::string_view value, plan_section& s) {
  const auto symbols = decimal(value);
  if (!symbols || *symbols > std::uint64_t{INT32_MAX} * 1000) return false;
  const std::uint64_t ksym = (*symbols + 500) / 1000;
  if (ksym == 0) return false;
  s.symbol_rate = static_cast<std::int32_t>(ksym);
  return true;
}

// The record has only a vertical flag: circular polarisations take the
// linear one receivers conventionally map them to, right as vertical.
bool read_polarization(std::string_view value, plan_section& s) {
  static constexpr std::pair<std::string_view, bool> names[] = {
      {"HORIZONTAL", false}, {"H", false}, {"LEFT", false}, {"L", false},
      {"VERTICAL", true},    {"V", true},  {"RIGHT", true}, {"R", true},
  };
  s.vertical = named(names, value);
  return s.vertical.has_value();
}

bool read_fec(std::string_view value, plan_section& s) {
  static constexpr std::pair<std::string_view, EFecValues> rates[] = {
      {"AUTO", EFecValues::FEC_AUTO}, {"NONE", EFecValues::FEC_AUTO}, {"1/2", EFecValues::FEC_1_2},
      {"2/3", EFecValues::FEC_2_3},   {"3/4", EFecValues::FEC_3_4},   {"3/5", EFecValues::FEC_3_5},
      {"4/5", EFecValues::FEC_4_5},   {"5/6", EFecValues::FEC_5_6},   {"5/11", EFecValues::FEC_5_11},
      {"7/8", EFecValues::FEC_7_8},   {"8/9", EFecValues::FEC_8_9},
      // DVB-S2 rates the engine has no number for: its tuner finds them itself.
      {"1/4", EFecValues::FEC_AUTO},  {"1/3", EFecValues::FEC_AUTO},  {"2/5", EFecValues::FEC_AUTO},
      {"6/7", EFecValues::FEC_AUTO},  {"9/10", EFecValues::FEC_AUTO},
  };
  const std::optional<EFecValues> rate = named(rates, value);
  if (rate) s.fec = *rate;
  return rate.has_value();
}

bool read_modulation(std::string_view value, plan_section& s) {
  // A few files write QAM/AUTO for a satellite transponder: the delivery
  // system then decides.
  if (same_word(value, "QAM/AUTO")) {
    s.qam.reset();
    return true;
  }
  const std::optional<modulation_scheme> modulation = dvbv5_modulation(value);
  const std::uint32_t qam = modulation ? qam_number(SelvaneEngine::ETunerTypes::DVB_S, *modulation) : 0;
  if (qam == 0) return false;
  s.qam = qam;
  return true;
}

using key_reader = bool (*)(std::string_view value, plan_section& section);
constexpr std::array<std::pair<std::string_view, key_reader>, 6> keys = {{
    {"DELIVERY_SYSTEM", &read_delivery},
    {"FREQUENCY", &read_frequency},
    {"POLARIZATION", &read_polarization},
    {"SYMBOL_RATE", &read_symbol_rate},
    {"INNER_FEC", &read_fec},
    {"MODULATION", &read_modulation},
}};

// The section's transponder, or none when a key it needs is missing or it
// asks DVB-S for a modulation only DVB-S2 has.
std::optional<plan_entry> entry_of(const plan_section& s) {
  if (s.bad || !s.delivery || !s.frequency || !s.symbol_rate || !s.vertical) return std::nullopt;
  const bool s2 = *s.delivery == delivery_system::dvb_s2;
  constexpr std::uint32_t qpsk = qam_number(SelvaneEngine::ETunerTypes::DVB_S, modulation_scheme::qpsk);
  constexpr std::uint32_t psk8 = qam_number(SelvaneEngine::ETunerTypes::DVB_S, modulation_scheme::psk8);
  if (!s2 && s.qam.value_or(qpsk) != qpsk) return std::nullopt;
  plan_entry entry{};  // no field of the transponder left to chance: ids, signal and port are 0
  world_transponder& tr = entry.transponder;
  tr.network = SelvaneEngine::ETunerTypes::DVB_S;
  tr.frequency = *s.frequency;
  tr.symbol_rate = *s.symbol_rate;
  tr.vertical = *s.vertical;
  tr.dvb_s2 = s2;
  tr.fec = s.fec;
  tr.qam = s.qam.value_or(s2 ? psk8 : qpsk);
  entry.label = s.label;
  return entry;
}

// The section name, cut to the label's room without splitting a surrogate pair.
std::u16string label_of(std::string_view name) {
  std::u16string label = utf8_to_utf16(trimmed(name));
  label.resize(whole_units(label, max_plan_label));
  return label;
}

dvbv5_plan failed(plan_status status) {
  dvbv5_plan plan;
  plan.status = status;
  return plan;
}

}  // namespace

dvbv5_plan parse_dvbv5_plan(std::string_view text) {
  dvbv5_plan plan;
  std::optional<plan_section> section;
  const auto finish = [&] {
    if (!section) return;
    if (std::optional<plan_entry> entry = entry_of(*section)) {
      if (plan.entries.size() < max_plan_entries) plan.entries.push_back(std::move(*entry));
      else plan.truncated = true;
    } else {
      ++plan.rejected;
    }
    section.reset();
  };
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == text.size() ? end : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.size() > max_plan_line) {
      if (section) section->bad = true;
      continue;
    }
    if (line.front() == '[') {
      finish();
      section.emplace();
      if (line.back() == ']') section->label = label_of(line.substr(1, line.size() - 2));
      else section->bad = true;
      continue;
    }
    // Keys before the first section belong to no transponder.
    if (!section) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      section->bad = true;
      continue;
    }
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    for (const auto& [name, reader] : keys) {
      if (!same_word(key, name)) continue;
      if (!reader(value, *section)) section->bad = true;
      break;
    }
  }
  finish();
  return plan;
}

dvbv5_plan read_dvbv5_plan(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return failed(plan_status::not_found);
  if (error || !std::filesystem::is_regular_file(status)) return failed(plan_status::unreadable);
  std::ifstream in(file, std::ios::binary);
  if (!in) return failed(plan_status::unreadable);
  // One byte more than allowed tells a file at the limit from a longer one,
  // whatever its size says or becomes while it is read.
  std::string text(max_plan_bytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return failed(plan_status::unreadable);
  const auto length = static_cast<std::size_t>(in.gcount());
  if (length > max_plan_bytes) return failed(plan_status::too_large);
  text.resize(length);
  return parse_dvbv5_plan(text);
}

}  // namespace selvane::sim
