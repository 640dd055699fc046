// SPDX-License-Identifier: MIT
#pragma once

// The table of targets: each row our median over its baseline's, measured
// in the same run, against the row's target.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace selvane::bench {

// Keeps every benchmark's time of each round, in nanoseconds: a round runs
// each benchmark once, those compared with each other side by side.
class MedianCollector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;

  [[nodiscard]] std::optional<double> median_ns(const std::string& name) const;
  // The median over the rounds of ours / (reference * scale), each round's
  // pair measured side by side: a drift of the machine between rounds
  // falls on both sides of each ratio.
  [[nodiscard]] std::optional<double> paired_ratio(const std::string& ours, const std::string& reference,
                                                   double scale) const;
  [[nodiscard]] std::optional<std::string> error(const std::string& name) const;
  // How many rounds the median was taken over; 0 when not run.
  [[nodiscard]] int repetitions(const std::string& name) const;

  // Every pair of benchmarks a row has compared, asked or not yet run.
  void note_pair(const std::string& ours, const std::string& reference) const;
  [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

 private:
  std::map<std::string, std::vector<double>> samples_;
  std::map<std::string, std::string> errors_;
  mutable std::vector<std::pair<std::string, std::string>> pairs_;
};

struct Row {
  Row(std::string benchmark_, std::string baseline_, double target_)
      : benchmark(std::move(benchmark_)), baseline(std::move(baseline_)), target(target_) {}

  std::string benchmark;
  std::string baseline;
  double target = 0;
  std::optional<double> ours;      // medians in nanoseconds (bytes for memory)
  std::optional<double> reference;
  std::optional<double> paired;    // the median of the rounds' ratios, where the two ran side by side
  std::string unit = "time";       // "time" or "bytes"
  std::string note;                // why there is no ratio
  bool floor = false;              // where a floor's time goes, or for reference; no target of its own
  // A target the library's own rules forbid meeting: shown, and missed,
  // without failing the run.
  bool by_design = false;
  int repetitions = 0;             // of the fewer-repeated side
  [[nodiscard]] std::optional<double> ratio() const;
  [[nodiscard]] bool met() const;
};

// Prints the table; false when a measured row misses its target.
bool print_table(const std::vector<Row>& rows);
// Writes the rows as JSON.
bool write_json(const std::string& file, const std::vector<Row>& rows);

}  // namespace selvane::bench
