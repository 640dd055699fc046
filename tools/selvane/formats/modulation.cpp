#include "formats/modulation.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::ETunerTypes;

struct row {
  ETunerTypes device;
  modulation m;
  std::uint32_t qam;
};

constexpr row rows[] = {
    {ETunerTypes::DVB_S, modulation::automatic, 0}, {ETunerTypes::DVB_S, modulation::qpsk, 2},
    {ETunerTypes::DVB_S, modulation::psk_8, 3},     {ETunerTypes::DVB_S, modulation::apsk_16, 4},
    {ETunerTypes::DVB_S, modulation::apsk_32, 5},   {ETunerTypes::DVB_C, modulation::automatic, 0},
    {ETunerTypes::DVB_C, modulation::qam_16, 16},   {ETunerTypes::DVB_C, modulation::qam_32, 32},
    {ETunerTypes::DVB_C, modulation::qam_64, 64},   {ETunerTypes::DVB_C, modulation::qam_128, 128},
    {ETunerTypes::DVB_C, modulation::qam_256, 256}, {ETunerTypes::DVB_T, modulation::automatic, 0},
    {ETunerTypes::DVB_T, modulation::qpsk, 2},      {ETunerTypes::DVB_T, modulation::qam_16, 16},
    {ETunerTypes::DVB_T, modulation::qam_64, 64},   {ETunerTypes::DVB_T, modulation::qam_256, 256},
};

}  // namespace

std::optional<std::uint32_t> qam_value(ETunerTypes device, modulation m) {
  for (const row& r : rows)
    if (r.device == device && r.m == m) return r.qam;
  return std::nullopt;
}

std::optional<modulation> modulation_of(ETunerTypes device, std::uint32_t qam) {
  for (const row& r : rows)
    if (r.device == device && r.qam == qam) return r.m;
  return std::nullopt;
}

}  // namespace selvane::tool
