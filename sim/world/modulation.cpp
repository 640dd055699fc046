// SPDX-License-Identifier: MIT
#include "sim/world/modulation.hpp"

#include <utility>

namespace selvane::sim {
namespace {

// Translates modulation schemes to the names dvbv5 files use and back. Both directions search this
// one table, so a name written out reads back as the same scheme; a new scheme needs a row here to
// have a name at all.
constexpr std::pair<modulation_scheme, std::string_view> dvbv5_names[] = {
    {modulation_scheme::qpsk, "QPSK"},      {modulation_scheme::psk8, "PSK/8"},
    {modulation_scheme::apsk16, "APSK/16"}, {modulation_scheme::apsk32, "APSK/32"},
    {modulation_scheme::qam16, "QAM/16"},   {modulation_scheme::qam32, "QAM/32"},
    {modulation_scheme::qam64, "QAM/64"},   {modulation_scheme::qam128, "QAM/128"},
    {modulation_scheme::qam256, "QAM/256"},
};

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Folds only ASCII a to z, whatever the locale, so "psk/8" matches "PSK/8" while digits and the
  // slash must match exactly.
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

}  // namespace

std::string_view dvbv5_modulation_name(modulation_scheme modulation) {
  for (const auto& [m, name] : dvbv5_names)
    if (m == modulation) return name;
  return {};
}

std::optional<modulation_scheme> dvbv5_modulation(std::string_view name) {
  for (const auto& [m, known] : dvbv5_names)
    if (same_word(name, known)) return m;
  return std::nullopt;
}

}  // namespace selvane::sim
