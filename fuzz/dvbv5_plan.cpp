// SPDX-License-Identifier: MIT
// The dvbv5 plan reader on any text: whatever it is given, every entry it
// keeps is a usable satellite transponder and nothing grows past its bounds.

#include <string_view>

#include "sim/dvbv5_plan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace selvane::sim;
  const dvbv5_plan plan = parse_dvbv5_plan(std::string_view(reinterpret_cast<const char*>(data), size));
  if (plan.entries.size() > max_plan_entries) __builtin_trap();
  for (const plan_entry& entry : plan.entries) {
    const world_transponder& tr = entry.transponder;
    if (entry.label.size() > max_plan_label || tr.frequency <= 0 || tr.symbol_rate <= 0) __builtin_trap();
    if (tr.qam < 2 || tr.qam > 5 || (!tr.dvb_s2 && tr.qam != 2)) __builtin_trap();
  }
  return 0;
}
