// selvane_bench: every benchmark beside its baseline, measured in one run,
// and the table of targets.
//
//   selvane_bench [--results=FILE] [--wine-ini=COMMAND] [Google Benchmark flags]
//
// COMMAND runs the win32 INI benchmark under Wine (ini_file_wine.cpp); the
// table goes to standard output and, as JSON, to FILE. The exit code is 1
// when a measured target was missed. The executable also serves as its own
// helper processes (helpers.hpp).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bench/helpers.hpp"
#include "bench/report.hpp"

namespace {

using selvane::bench::MedianCollector;
using selvane::bench::Row;

Row timed_row(const MedianCollector& medians, std::string title, std::string baseline, double target,
              const std::string& ours, const std::string& reference) {
  Row row{std::move(title), std::move(baseline), target};
  row.ours = medians.median_ns(ours);
  row.reference = medians.median_ns(reference);
  if (!row.ours || !row.reference) {
    const auto error = medians.error(ours) ? medians.error(ours) : medians.error(reference);
    row.note = error ? "failed" : "not run";
  }
  return row;
}

// A row that shows what no implementation can go below.
Row floor_row(Row row) {
  row.floor = true;
  return row;
}

std::vector<Row> rows_of(const MedianCollector& medians, const std::string& wine_command) {
  std::vector<Row> rows;
  rows.push_back(timed_row(medians, "LoadChannelList, 100,000 channels", "open and one read of the same file", 2.0,
                           "BM_LoadChannelList", "BM_ReadDatabaseFile"));
  rows.push_back(timed_row(medians, "SaveChannelList, 100,000 channels, crash-safe",
                           "the same bytes to a temporary file, flush, rename", 1.2, "BM_SaveChannelList",
                           "BM_WriteFlushRename"));
  rows.push_back(timed_row(medians, "CChannel from a record, per record", "copy 884 bytes, make the four texts",
                           1.5, "BM_ChannelFromRecord", "BM_CopyRecordAndTexts"));
  rows.push_back(timed_row(medians, "CChannel::ToEngineFormat, per record", "zero and copy 884 bytes", 3.0,
                           "BM_ToEngineFormat", "BM_ZeroAndCopyRecord"));
  rows.push_back(timed_row(medians, "message 1156, 10,000 records, one subscriber", "10,000 record constructions",
                           1.2, "BM_ReceiveChannelList", "BM_ConstructRecords"));
  rows.push_back(timed_row(medians, "an engine call, no trace running", "the same call through an untouched table",
                           1.02, "BM_CallUntraced", "BM_CallThroughPlainTable"));
  rows.push_back(timed_row(medians, "  the same call while a trace records it", "the call, no trace running", 400.0,
                           "BM_CallTraced", "BM_CallUntraced"));
  rows.push_back(timed_row(medians, "EPG stream, 100,000 events, 10% duplicates",
                           "append the same events to a plain vector", 2.0, "BM_EpgStream/100000",
                           "BM_AppendEventsToVector/100000"));
  rows.push_back(timed_row(medians, "  the same, 100,000 events over 10,000 (linear)", "10,000 events", 12.0,
                           "BM_EpgStream/100000", "BM_EpgStream/10000"));
  rows.push_back(floor_row(timed_row(medians, "  for comparison: a plain vector, 100,000 over 10,000", "10,000 events", 12.0,
                                     "BM_AppendEventsToVector/100000", "BM_AppendEventsToVector/10000")));
  rows.push_back(timed_row(medians, "LoadTree, 100 folders of 6,060 ids", "one read, the same folders made from it",
                           1.5, "BM_LoadTree", "BM_ReadTreeAndMakeFolders"));
  rows.push_back(floor_row(timed_row(medians, "  for comparison: one read of the same file",
                                     "one read, the same folders made from it", 1.5, "BM_ReadTreeFile",
                                     "BM_ReadTreeAndMakeFolders")));
  rows.push_back(timed_row(medians, "LoadTree, 10,000 folders of 6 ids", "one read, the same folders made from it",
                           1.5, "BM_LoadTreeOfSmallFolders", "BM_ReadSmallTreeAndMakeFolders"));
  rows.push_back(timed_row(medians, "LoadTreeList, 20,000 names", "a plain reader: read, walk lines, take values",
                           2.5, "BM_LoadTreeList", "BM_ParseIndexFile"));

  Row ini{"CIniFile::ReadString, 1,000 keys, a key near the end", "the same call under Wine (win32 build)", 1.0};
  ini.ours = medians.median_ns("BM_IniReadString");
  if (ini.ours) {
    std::string detail;
    ini.reference = selvane::bench::wine_ini_median_ns(wine_command, detail);
    if (!ini.reference) {
      ini.note = "no Wine run";
      std::cerr << "  CIniFile under Wine: " << detail << "\n";
    }
  } else {
    ini.note = medians.error("BM_IniReadString") ? "failed" : "not run";
  }
  rows.push_back(ini);

  rows.push_back(timed_row(medians, "SendCommandToOtherCopy to a running copy",
                           "a round trip of the same bytes, Unix socket", 3.0, "BM_SendCommandToOtherCopy",
                           "BM_SocketRoundTrip"));
  rows.push_back(floor_row(timed_row(medians, "  for comparison: three round trips, one per step",
                                     "a round trip of the same bytes, Unix socket", 3.0,
                                     "BM_ThreeSocketRoundTrips", "BM_SocketRoundTrip")));

  Row memory{"peak memory of LoadChannelList, 100,000 channels", "the file's size", 2.0};
  memory.unit = "bytes";
  if (const auto peak = selvane::bench::measure_load_peak()) {
    memory.ours = peak->added_bytes;
    memory.reference = peak->file_bytes;
  } else {
    memory.note = "failed";
  }
  rows.push_back(memory);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--running-copy") == 0) return selvane::bench::run_running_copy(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--socket-peer") == 0) return selvane::bench::run_socket_peer(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--load-peak") == 0) return selvane::bench::run_load_peak(argv[2]);

  // The allocator's thresholds stay where they are set here instead of
  // following the sizes freed so far: otherwise whether a benchmark's memory
  // is fresh from the system (every page faulted in again) or reused
  // depends on which benchmarks ran before it in the shuffled order, and a
  // ratio swings by a factor of ten between runs. Below 32 MB everything
  // comes from the heap, and freed memory stays there.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);

  std::string results = "results.json";
  std::string wine_command;
  // Each benchmark's repetitions are shuffled among the others', so a drift
  // of the machine (the disk's write-back above all) does not fall on one
  // side of a ratio. A later flag of the caller's takes precedence.
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> arguments{argv[0], interleave};
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--results=", 0) == 0) {
      results = argument.substr(10);
    } else if (argument.rfind("--wine-ini=", 0) == 0) {
      wine_command = argument.substr(11);
    } else {
      arguments.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;

  MedianCollector medians;
  benchmark::RunSpecifiedBenchmarks(&medians);
  const auto rows = rows_of(medians, wine_command);
  const bool all_met = selvane::bench::print_table(rows);
  if (!selvane::bench::write_json(results, rows)) std::cerr << "selvane_bench: cannot write " << results << "\n";
  benchmark::Shutdown();
  return all_met ? 0 : 1;
}
