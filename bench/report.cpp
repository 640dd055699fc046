// SPDX-License-Identifier: MIT
#include "bench/report.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace selvane::bench {
namespace {

// Times arrive in nanoseconds and take the largest unit that fits: 1500 becomes "1.50 us".
// Megabytes are decimal, 1e6 bytes.
std::string readable(double value, const std::string& unit) {
  char text[32];
  if (unit == "bytes") {
    std::snprintf(text, sizeof text, "%.1f MB", value / 1e6);
  } else if (value >= 1e6) {
    std::snprintf(text, sizeof text, "%.2f ms", value / 1e6);
  } else if (value >= 1e3) {
    std::snprintf(text, sizeof text, "%.2f us", value / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f ns", value);
  }
  return text;
}

std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A missing value becomes null, so a reader can tell it from a measured 0. Six significant digits
// are kept: 1234567 is written as 1.23457e+06, which JSON accepts.
std::string json_number(const std::optional<double>& value) {
  if (!value) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", *value);
  return text;
}

}  // namespace

// Returning true lets the library go on to run the benchmarks; nothing is printed, which keeps the
// standard output for the table.
bool MedianCollector::ReportContext(const Context&) { return true; }

namespace {

// Takes a copy because nth_element reorders it, while paired_ratio relies on the samples staying
// in the order they were measured.
std::optional<double> median_of(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  // With an even count, nth_element has put the upper middle value in place and nothing larger
  // before it, so the lower one is the maximum of that front part: 4, 1, 3, 2 gives 3 and 2, hence
  // 2.5.
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

}  // namespace

// main runs each group once per round with this same collector, so the samples of a name add up
// over the rounds.
void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Benchmarks of several sizes are told apart by their argument.
    const std::string name = run.run_name.function_name +
                             (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args);
    if (run.error_occurred) {
      // Only the first error of a name is kept and printed, or a failing benchmark would repeat
      // its message in every round. A failed run adds no sample.
      if (errors_.emplace(name, run.error_message).second) std::cerr << "  " << name << ": " << run.error_message << "\n";
      continue;
    }
    // Aggregates such as a mean are computed from runs already counted here.
    if (run.run_type != Run::RT_Iteration) continue;
    // The time comes in the benchmark's own unit and the multiplier is that unit's count per
    // second: 2.5 us gives 2.5 * 1e9 / 1e6 = 2500 ns.
    samples_[name].push_back(run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit));
  }
}

std::optional<double> MedianCollector::median_ns(const std::string& name) const {
  const auto found = samples_.find(name);
  if (found == samples_.end()) return std::nullopt;
  return median_of(found->second);
}

// Divides sample by sample and takes the median of the ratios, so a slow spell of the machine that
// hits both sides of a round largely cancels out. `scale` multiplies the reference: 3 ms for
// 1,000,000 events against 20 us for 10,000, scaled by 100, is 3 / 2 = 1.5.
std::optional<double> MedianCollector::paired_ratio(const std::string& ours, const std::string& reference,
                                                    double scale) const {
  const auto a = samples_.find(ours);
  const auto b = samples_.find(reference);
  // Samples pair up by index, so unequal counts, as after a failed run, give no paired ratio;
  // Row::ratio then divides the medians.
  if (a == samples_.end() || b == samples_.end() || a->second.size() != b->second.size()) return std::nullopt;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a->second.size(); ++i)
    if (b->second[i] > 0) ratios.push_back(a->second[i] / (b->second[i] * scale));
  return median_of(std::move(ratios));
}

std::optional<std::string> MedianCollector::error(const std::string& name) const {
  const auto found = errors_.find(name);
  if (found == errors_.end()) return std::nullopt;
  return found->second;
}

int MedianCollector::repetitions(const std::string& name) const {
  const auto found = samples_.find(name);
  return found == samples_.end() ? 0 : static_cast<int>(found->second.size());
}

// Const because timed_row holds a const collector. The pairs noted by the first rows_of call,
// before anything is measured, are what groups_of builds the groups from.
void MedianCollector::note_pair(const std::string& ours, const std::string& reference) const {
  pairs_.emplace_back(ours, reference);
}

std::optional<double> Row::ratio() const {
  // The paired ratio wins where there is one; it may differ from the quotient of the two medians
  // shown beside it.
  if (paired) return paired;
  if (!ours || !reference || *reference <= 0) return std::nullopt;
  return *ours / *reference;
}

bool Row::met() const {
  const auto r = ratio();
  // A row without a ratio is not met; a ratio equal to the target is.
  return r && *r <= target;
}

bool print_table(const std::vector<Row>& rows) {
  bool all_met = true;
  std::printf("\n| %-58s | %-58s | %10s | %10s | %6s | %6s | %4s | %-13s |\n", "benchmark", "baseline", "ours",
              "baseline", "ratio", "target", "reps", "met");
  // Each run of dashes is its column's width plus the two blanks around it, 58 + 2 = 60, so a new
  // width must change here and in both row formats.
  std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(60, '-').c_str(),
              std::string(12, '-').c_str(), std::string(12, '-').c_str(), std::string(8, '-').c_str(),
              std::string(8, '-').c_str(), std::string(6, '-').c_str(), std::string(15, '-').c_str());
  for (const Row& row : rows) {
    const auto ratio = row.ratio();
    char ratio_text[16] = "-";
    if (ratio) std::snprintf(ratio_text, sizeof ratio_text, "%.2f", *ratio);
    char target_text[16];
    std::snprintf(target_text, sizeof target_text, "%.1f", row.target);
    std::string verdict = row.note;
    // The note serves as the verdict only where there is no ratio.
    if (ratio) verdict = row.floor ? "(reference)" : row.met() ? "yes" : row.by_design ? "NO, by design" : "NO";
    // A row that failed or did not run counts as a miss too, so a run narrowed by a filter
    // normally ends with exit code 1. Floor rows and those missed by design never decide it.
    if (!row.floor && !row.by_design && !row.met() && row.note != "not built yet") all_met = false;
    std::printf("| %-58s | %-58s | %10s | %10s | %6s | %6s | %4d | %-13s |\n", row.benchmark.c_str(),
                row.baseline.c_str(), row.ours ? readable(*row.ours, row.unit).c_str() : "-",
                row.reference ? readable(*row.reference, row.unit).c_str() : "-", ratio_text,
                row.floor ? "-" : target_text, row.repetitions, verdict.c_str());
  }
  std::printf("\n%s\n", all_met ? "every target met" : "a target was missed");
  return all_met;
}

bool write_json(const std::string& file, const std::vector<Row>& rows) {
  std::ofstream out(file, std::ios::trunc);
  bool all_met = true;
  out << "{\n  \"rows\": [\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    // The same condition as in print_table; the two must stay alike, or the file and the exit code
    // disagree.
    if (!row.floor && !row.by_design && !row.met() && row.note != "not built yet") all_met = false;
    // The unit goes into the key, so a row has either "ours_bytes" or "ours_median_ns".
    const std::string suffix = row.unit == "bytes" ? "_bytes" : "_median_ns";
    out << "    {\"benchmark\": " << json_string(row.benchmark) << ", \"baseline\": " << json_string(row.baseline)
        << ", \"ours" << suffix << "\": " << json_number(row.ours) << ", \"baseline" << suffix
        << "\": " << json_number(row.reference) << ", \"ratio\": " << json_number(row.ratio())
        << ", \"target\": " << json_number(row.target) << ", \"repetitions\": " << row.repetitions << ", \"met\": "
        << (row.ratio() && !row.floor ? (row.met() ? "true" : "false") : "null") << ", \"floor\": " << (row.floor ? "true" : "false")
        << ", \"by_design\": " << (row.by_design ? "true" : "false") << ", \"note\": " << json_string(row.note) << "}"
        << (i + 1 < rows.size() ? "," : "") << "\n";
  }
  out << "  ],\n  \"all_met\": " << (all_met ? "true" : "false") << "\n}\n";
  // A file that did not open leaves the stream failed through all the writes, so that case is
  // reported here as well.
  return static_cast<bool>(out);
}

}  // namespace selvane::bench
