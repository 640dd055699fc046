#pragma once

// The table of targets: each row our median over its baseline's, measured
// in the same run, against the row's target.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace selvane::bench {

// Keeps the median of every benchmark, in nanoseconds, and shows progress.
class MedianCollector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;

  [[nodiscard]] std::optional<double> median_ns(const std::string& name) const;
  [[nodiscard]] std::optional<std::string> error(const std::string& name) const;
  // How many repetitions the median was taken over; 0 when not run.
  [[nodiscard]] int repetitions(const std::string& name) const;

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, int> repetitions_;
  std::map<std::string, std::string> errors_;
};

struct Row {
  Row(std::string benchmark_, std::string baseline_, double target_)
      : benchmark(std::move(benchmark_)), baseline(std::move(baseline_)), target(target_) {}

  std::string benchmark;
  std::string baseline;
  double target = 0;
  std::optional<double> ours;      // medians in nanoseconds (bytes for memory)
  std::optional<double> reference;
  std::string unit = "time";       // "time" or "bytes"
  std::string note;                // why there is no ratio
  bool floor = false;              // where a floor's time goes, or for reference; no target of its own
  int repetitions = 0;             // of the fewer-repeated side
  [[nodiscard]] std::optional<double> ratio() const;
  [[nodiscard]] bool met() const;
};

// Prints the table; false when a measured row misses its target.
bool print_table(const std::vector<Row>& rows);
// Writes the rows as JSON.
bool write_json(const std::string& file, const std::vector<Row>& rows);

}  // namespace selvane::bench
