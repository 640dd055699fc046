// SPDX-License-Identifier: MIT
#include "sim/satellite_plans.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "selvane/core/utf.hpp"
#include "sim/sim.hpp"

#if defined(_WIN32)
#include "selvane/platform/win32api.hpp"
#endif

namespace selvane::sim {
namespace {

// The tolerance within which the world's tuner finds a transponder.
constexpr std::int64_t same_transponder_khz = 2000;

// A file name as text, for any bytes a posix name may hold.
std::u16string name_text(const std::filesystem::path& name) {
#if defined(_WIN32)
  const std::wstring& native = name.native();
  return std::u16string(native.begin(), native.end());
#else
  return utf8_to_utf16(name.native());
#endif
}

// The files of `folder` whose names end in "-<position>", in name order.
std::vector<std::filesystem::path> files_at(const std::filesystem::path& folder, std::int32_t position) {
  // The hyphen is part of the suffix so that one position does not match the tail of another:
  // "-9.2E" does not end "X-19.2E", while a bare "9.2E" would.
  const std::filesystem::path::string_type suffix =
      std::filesystem::path(std::string("-").append(position_name(position))).native();
  std::vector<std::filesystem::path> names;
  std::error_code error;
  // Errors go to `error` instead of being thrown: a folder that cannot be listed gives no names,
  // and a listing that fails midway keeps those found so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::filesystem::path name = it->path().filename();
    const auto& text = name.native();
    if (text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(std::move(name));
  }
  // Directory order is unspecified, so the names are sorted before the cut; the same files then
  // survive it on every run, and the same file wins when two list one transponder.
  std::sort(names.begin(), names.end());
  if (names.size() > max_plan_files) names.resize(max_plan_files);
  return names;
}

// Compares with the entries kept so far, not with those dropped. With 11,000,000 kHz taken,
// 11,001,500 is dropped as a repeat, and 11,003,000 on the same polarisation then stays, being
// 3,000 away from the one kept.
bool already_taken(const std::vector<plan_entry>& taken, const world_transponder& tr) {
  return std::any_of(taken.begin(), taken.end(), [&](const plan_entry& e) {
    return e.transponder.vertical == tr.vertical &&
           std::abs(std::int64_t{e.transponder.frequency} - tr.frequency) <= same_transponder_khz;
  });
}

}  // namespace

std::filesystem::path default_plans_directory() {
#if defined(_WIN32)
  return std::filesystem::path(u"Z:\\usr\\share\\dvb");
#else
  return std::filesystem::path(u"/usr/share/dvb");
#endif
}

std::string position_name(std::int32_t position) {
  // Widened first, because the absolute value of the lowest 32-bit number does not fit in 32 bits.
  // The letter comes from `position` itself: -8 becomes "0.8W", although its whole part, 0,
  // carries no sign.
  const std::int64_t tenths = std::abs(std::int64_t{position});
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + (position < 0 ? "W" : "E");
}

std::vector<satellite_plan> find_satellite_plans(const std::filesystem::path& dir) {
  std::vector<satellite_plan> plans;
  const std::filesystem::path folder = dir / "dvb-s";
  for (const world_satellite& satellite : world_satellites()) {
    satellite_plan plan;
    plan.position = satellite.position;
    for (const std::filesystem::path& name : files_at(folder, satellite.position)) {
      // Tested here to spare reading further files, and again in the inner loop, since one file
      // can reach the cap midway.
      if (plan.transponders.size() >= max_plan_entries) break;
      const dvbv5_plan file = read_dvbv5_plan(folder / name);
      if (file.entries.empty()) continue;
      plan.files.push_back(name_text(name));
      for (const plan_entry& entry : file.entries) {
        if (plan.transponders.size() >= max_plan_entries) break;
        if (!already_taken(plan.transponders, entry.transponder)) plan.transponders.push_back(entry);
      }
    }
    if (plan.transponders.empty()) continue;
    std::stable_sort(plan.transponders.begin(), plan.transponders.end(), [](const plan_entry& a, const plan_entry& b) {
      if (a.transponder.frequency != b.transponder.frequency) return a.transponder.frequency < b.transponder.frequency;
      return !a.transponder.vertical && b.transponder.vertical;
    });
    plans.push_back(std::move(plan));
  }
  return plans;
}

std::vector<satellite_plan> use_satellite_plans(const std::filesystem::path& dir) {
  // Must come first: reset() puts the built-in plans back and would undo plans set before it.
  reset();
  std::vector<satellite_plan> plans;
  if (!dir.empty()) plans = find_satellite_plans(dir);
  set_satellite_plans(plans);
  return plans;
}

std::optional<std::vector<satellite_plan>> bound_engine_use_satellite_plans(const std::filesystem::path& dir) {
  std::vector<satellite_plan> plans = use_satellite_plans(dir);
#if defined(_WIN32)
  const HMODULE engine = GetModuleHandleW(L"SelvaneEngine.dll");
  using use_plans = std::int32_t(const wchar_t*);
  const auto use = engine == nullptr ? nullptr
                                     : reinterpret_cast<use_plans*>(reinterpret_cast<void (*)()>(
                                           GetProcAddress(engine, "selvane_sim_use_plans")));
  // A negative count from the DLL turns into a huge std::size_t, so it cannot equal plans.size()
  // and is handled like any other mismatch.
  if (use == nullptr || static_cast<std::size_t>(use(dir.c_str())) != plans.size()) {
    (void)use_satellite_plans({});
    return std::nullopt;
  }
#endif
  return plans;
}

}  // namespace selvane::sim
