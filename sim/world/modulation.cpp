// SPDX-License-Identifier: MIT
#include "sim/world/modulation.hpp"

#include <utility>

namespace selvane::sim {
namespace {

constexpr std::pair<Modulation, std::string_view> dvbv5_names[] = {
    {Modulation::Qpsk, "QPSK"},      {Modulation::Psk8, "PSK/8"},     {Modulation::Apsk16, "APSK/16"},
    {Modulation::Apsk32, "APSK/32"}, {Modulation::Qam16, "QAM/16"},   {Modulation::Qam32, "QAM/32"},
    {Modulation::Qam64, "QAM/64"},   {Modulation::Qam128, "QAM/128"}, {Modulation::Qam256, "QAM/256"},
};

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

}  // namespace

std::string_view dvbv5_modulation_name(Modulation modulation) {
  for (const auto& [m, name] : dvbv5_names)
    if (m == modulation) return name;
  return {};
}

std::optional<Modulation> dvbv5_modulation(std::string_view name) {
  for (const auto& [m, known] : dvbv5_names)
    if (same_word(name, known)) return m;
  return std::nullopt;
}

}  // namespace selvane::sim
