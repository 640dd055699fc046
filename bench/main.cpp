// SPDX-License-Identifier: MIT
// selvane_bench: every benchmark beside its baseline, measured in one run,
// and the table of targets.
//
//   selvane_bench [--results=FILE] [--wine-ini=COMMAND] [--selvane-tool=PATH] [--rounds=N]
//                 [Google Benchmark flags]
//
// COMMAND runs the win32 INI benchmark under Wine (ini_file_wine.cpp), PATH
// is the command-line tool whose runs on large lists are timed; N rounds
// (15) give each row's median; the
// table goes to standard output and, as JSON, to FILE. The exit code is 1
// when a measured target was missed. The executable also serves as its own
// helper processes (helpers.hpp).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "bench/helpers.hpp"
#include "bench/report.hpp"
#include "tests/support/temporary_directory.hpp"

namespace {

using selvane::bench::MedianCollector;
using selvane::bench::Row;

Row timed_row(const MedianCollector& medians, std::string title, std::string baseline, double target,
              const std::string& ours, const std::string& reference, double reference_scale = 1) {
  Row row{std::move(title), std::move(baseline), target};
  medians.note_pair(ours, reference);
  row.ours = medians.median_ns(ours);
  row.reference = medians.median_ns(reference);
  if (row.reference) *row.reference *= reference_scale;
  row.paired = medians.paired_ratio(ours, reference, reference_scale);
  row.repetitions = std::min(medians.repetitions(ours), medians.repetitions(reference));
  if (!row.ours || !row.reference) {
    const auto error = medians.error(ours) ? medians.error(ours) : medians.error(reference);
    row.note = error ? "failed" : "not run";
  }
  return row;
}

// A row that shows where a floor's time goes, or a measurement kept for
// reference; it has no target of its own.
Row floor_row(Row row) {
  row.floor = true;
  return row;
}

struct Size {
  const char* arg;
  const char* text;
  std::size_t count;
};
constexpr Size sizes[] = {{"10000", "10,000", 10'000}, {"100000", "100,000", 100'000}, {"1000000", "1,000,000", 1'000'000}};

std::string sized(const std::string& benchmark, const Size& size) { return benchmark + "/" + size.arg; }

constexpr int tool_runs = 5;

// The tool's rows: `selvane convert` beside dvb-format-convert on the same
// file, time and peak memory; merge and dedupe for reference.
void add_tool_rows(std::vector<Row>& rows, const std::string& tool) {
  Row time{"selvane convert, 50,000 DVB-S/S2 channels, dvbv5 to dvbv5", "dvb-format-convert of the same file", 1.0};
  Row memory{"  its peak memory", "dvb-format-convert's", 0.5};
  memory.unit = "bytes";
  Row merge{"selvane channels merge, 100,000 and 100,000 (half new)", "dedupe, 100,000 (one in ten a repeat)", 1.0};
  merge.floor = true;
  Row merge_memory{"  their peak memory", "dedupe's", 1.0};
  merge_memory.unit = "bytes";
  merge_memory.floor = true;
  if (tool.empty()) {
    for (Row* row : {&time, &memory, &merge, &merge_memory}) row->note = "no tool given";
  } else {
    const auto& files = selvane::bench::tool_files();
    const auto out = files.directory / "out";
    std::filesystem::create_directories(out);
    const auto ours = selvane::bench::median_run(
        {tool, "convert", "--from", "dvbv5", "--to", "dvbv5", files.dvbv5.string(), (out / "ours.conf").string()},
        tool_runs);
    const auto peer = selvane::bench::median_run(
        {"dvb-format-convert", "-I", "DVBV5", "-O", "DVBV5", files.dvbv5.string(), (out / "peer.conf").string()},
        tool_runs);
    const auto merged = selvane::bench::median_run(
        {tool, "channels", "merge", files.merge_a.string(), files.merge_b.string(), "-o", (out / "merged").string() + "/"},
        tool_runs);
    const auto deduped = selvane::bench::median_run(
        {tool, "channels", "dedupe", files.dedupe.string(), "-o", (out / "deduped").string() + "/"}, tool_runs);
    if (ours) {
      time.ours = ours->nanoseconds;
      memory.ours = ours->peak_bytes;
    }
    if (peer) {
      time.reference = peer->nanoseconds;
      memory.reference = peer->peak_bytes;
    }
    if (merged) {
      merge.ours = merged->nanoseconds;
      merge_memory.ours = merged->peak_bytes;
    }
    if (deduped) {
      merge.reference = deduped->nanoseconds;
      merge_memory.reference = deduped->peak_bytes;
    }
    for (Row* row : {&time, &memory, &merge, &merge_memory}) {
      row->repetitions = tool_runs;
      if (!row->ratio()) row->note = "failed";
    }
  }
  rows.insert(rows.end(), {time, memory, merge, merge_memory});
}

constexpr const char* block_floor = "512 records at a time into one reused buffer, decoded";

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The first load of a player that starts: each run a process of its own,
// without the allocator settings of this one, the library's and the block
// floor's runs in pairs, in turns first.
constexpr int fresh_load_runs = 5;

void add_fresh_load_rows(std::vector<Row>& rows, const Size& size) {
  Row time{std::string("first load of a fresh process, ") + size.text + " channels", block_floor, 1.2};
  Row memory{std::string("peak memory of LoadChannelList, ") + size.text + " channels", "the list alone", 1.15};
  Row floor_memory{"  the block floor's peak memory", "the list alone", 1.15};
  memory.unit = floor_memory.unit = "bytes";
  floor_memory.floor = true;
  std::vector<double> ours_ns, floor_ns, ratios, ours_bytes, floor_bytes, list_bytes;
  for (int run = 0; run < fresh_load_runs; ++run) {
    std::optional<selvane::bench::LoadPeak> ours, floor;
    if (run % 2 == 0) {
      ours = selvane::bench::measure_load_peak(size.count, false);
      floor = selvane::bench::measure_load_peak(size.count, true);
    } else {
      floor = selvane::bench::measure_load_peak(size.count, true);
      ours = selvane::bench::measure_load_peak(size.count, false);
    }
    if (!ours || !floor || floor->nanoseconds <= 0) continue;
    ours_ns.push_back(ours->nanoseconds);
    floor_ns.push_back(floor->nanoseconds);
    ratios.push_back(ours->nanoseconds / floor->nanoseconds);
    ours_bytes.push_back(ours->added_bytes);
    floor_bytes.push_back(floor->added_bytes);
    list_bytes.push_back(ours->list_bytes);
  }
  if (ratios.empty()) {
    time.note = memory.note = floor_memory.note = "failed";
  } else {
    time.ours = median(ours_ns);
    time.reference = median(floor_ns);
    time.paired = median(ratios);
    memory.ours = median(ours_bytes);
    floor_memory.ours = median(floor_bytes);
    memory.reference = floor_memory.reference = median(list_bytes);
    time.repetitions = memory.repetitions = floor_memory.repetitions = static_cast<int>(ratios.size());
  }
  rows.insert(rows.end(), {time, memory, floor_memory});
}

// What the table needs besides the benchmarks; none while the rows are
// only asked which benchmarks they compare.
struct Extras {
  std::string wine_command;
  std::string tool;
};

std::vector<Row> rows_of(const MedianCollector& medians, const Extras* extras) {
  std::vector<Row> rows;
  for (const Size& size : sizes) {
    rows.push_back(timed_row(medians, std::string("LoadChannelList, ") + size.text + " channels", block_floor, 1.2,
                             sized("BM_LoadChannelList", size), sized("BM_ReadBlocksAndDecodeDatabase", size)));
    rows.push_back(floor_row(timed_row(medians, "  for reference: one read into a fresh buffer, decoded", block_floor,
                                       1.2, sized("BM_ReadAndDecodeDatabase", size),
                                       sized("BM_ReadBlocksAndDecodeDatabase", size))));
    rows.push_back(floor_row(timed_row(medians, "  for reference: the read alone", block_floor, 1.2,
                                       sized("BM_ReadDatabaseFile", size), sized("BM_ReadBlocksAndDecodeDatabase", size))));
  }
  for (const Size& size : sizes)
    rows.push_back(timed_row(medians, std::string("SaveChannelList, ") + size.text + " channels, memory file system",
                             "the same bytes to a temporary file, flush, rename", 1.1,
                             sized("BM_SaveChannelListInMemory", size), sized("BM_WriteFlushRenameInMemory", size)));
  rows.push_back(floor_row(timed_row(medians, "  the same, 100,000 channels, on the disk",
                                     "the same bytes to a temporary file, flush, rename", 1.1,
                                     "BM_SaveChannelList/100000", "BM_WriteFlushRename/100000")));
  rows.push_back(timed_row(medians, "CChannel from a record, per record", "copy 884 bytes, make the texts and streams",
                           1.2, "BM_ChannelFromRecord", "BM_CopyRecordAndTexts"));
  rows.push_back(timed_row(medians, "CChannel::ToEngineFormat, per record", "zero and copy 884 bytes", 1.2,
                           "BM_ToEngineFormat", "BM_ZeroAndCopyRecord"));
  rows.push_back(timed_row(medians, "message 1156, 10,000 records, one subscriber", "10,000 record constructions",
                           1.2, "BM_ReceiveChannelList", "BM_ConstructRecords"));
  rows.push_back(timed_row(medians, "an engine call, no trace running", "the same call through an untouched table",
                           1.02, "BM_CallUntraced", "BM_CallThroughPlainTable"));
  rows.push_back(timed_row(medians, "  the same call while a trace records it", "the call, no trace running", 400.0,
                           "BM_CallTraced", "BM_CallUntraced"));
  for (const Size& size : sizes)
    rows.push_back(timed_row(medians, std::string("EPG stream, ") + size.text + " events, 10% repeats",
                             "copy fields and texts into a reserved vector", 2.0, sized("BM_EpgStream", size),
                             sized("BM_CopyEventsToReservedVector", size)));
  rows.push_back(timed_row(medians, "  per event at 1,000,000 events", "per event at 10,000 events", 1.5,
                           "BM_EpgStream/1000000", "BM_EpgStream/10000", 100));
  rows.push_back(floor_row(timed_row(medians, "  the floor's, per event at 1,000,000 events",
                                     "per event at 10,000 events", 1.5, "BM_CopyEventsToReservedVector/1000000",
                                     "BM_CopyEventsToReservedVector/10000", 100)));
  rows.push_back(timed_row(medians, "LoadTree, 100 folders of 6,060 ids", "one read, the same folders filled from it",
                           1.3, "BM_LoadTree", "BM_ReadTreeAndMakeFolders"));
  rows.push_back(floor_row(timed_row(medians, "  of the floor: the read alone",
                                     "one read, the same folders filled from it", 1.3, "BM_ReadTreeFile",
                                     "BM_ReadTreeAndMakeFolders")));
  rows.push_back(timed_row(medians, "LoadTree, 10,000 folders of 6 ids", "one read, the same folders filled from it",
                           1.3, "BM_LoadTreeOfSmallFolders", "BM_ReadSmallTreeAndMakeFolders"));
  rows.push_back(timed_row(medians, "LoadTreeList, 20,000 names", "a plain reader: read, walk lines, take values",
                           2.5, "BM_LoadTreeList", "BM_ParseIndexFile"));

  rows.push_back(timed_row(medians, "CIniFile::ReadString, 1,000 keys, a key near the end",
                           "a plain reader: read, find section and key", 1.0, "BM_IniReadString",
                           "BM_NativeIniLookup"));
  if (extras) {
    Row ini{"  the same call under Wine (win32 build)", "the library's call, native", 1.0};
    ini.floor = true;
    ini.reference = medians.median_ns("BM_IniReadString");
    ini.repetitions = medians.repetitions("BM_IniReadString");
    if (ini.reference) {
      std::string detail;
      ini.ours = selvane::bench::wine_ini_median_ns(extras->wine_command, detail);
      if (!ini.ours) {
        ini.note = "no Wine run";
        std::cerr << "  CIniFile under Wine: " << detail << "\n";
      }
    } else {
      ini.note = medians.error("BM_IniReadString") ? "failed" : "not run";
    }
    rows.push_back(ini);
  }
  // Every read must show another process's change at once, so it makes
  // one system call, which alone costs some thirty times what the parse
  // spends on a key; the row below has the floor that leaves.
  Row every_key = timed_row(medians, "CIniFile::ReadString of every key, 10,000 keys",
                            "one plain parse of the file: read, split every line", 1.0, "BM_IniReadEveryKey",
                            "BM_NativeIniParse");
  every_key.by_design = true;
  rows.push_back(every_key);
  rows.push_back(floor_row(timed_row(medians, "  for comparison: the same reads",
                                     "the parse and one system call per read", 1.0, "BM_IniReadEveryKey",
                                     "BM_NativeIniParseAndACheckPerRead")));

  rows.push_back(timed_row(medians, "SendCommandToOtherCopy to a running copy",
                           "a round trip of the same bytes, Unix socket", 2.0, "BM_SendCommandToOtherCopy",
                           "BM_SocketRoundTrip"));
  rows.push_back(floor_row(timed_row(medians, "  for comparison: three round trips, one per step",
                                     "a round trip of the same bytes, Unix socket", 2.0,
                                     "BM_ThreeSocketRoundTrips", "BM_SocketRoundTrip")));

  if (!extras) return rows;
  for (const Size& size : sizes) add_fresh_load_rows(rows, size);
  add_tool_rows(rows, extras->tool);
  return rows;
}

// The benchmarks that rows compare, directly or through a third, are
// measured together: in each round one call runs each of them once, in a
// shuffled order, and the groups themselves come in a shuffled order.
std::vector<std::vector<std::string>> groups_of(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::map<std::string, std::string> parent;
  const auto root = [&](std::string name) {
    parent.try_emplace(name, name);
    while (parent[name] != name) name = parent[name] = parent[parent[name]];
    return name;
  };
  for (const auto& [a, b] : pairs) {
    const std::string ra = root(a);
    const std::string rb = root(b);
    if (ra != rb) parent[ra] = rb;
  }
  std::map<std::string, std::vector<std::string>> groups;
  for (const auto& [name, ignored] : std::map<std::string, std::string>(parent)) groups[root(name)].push_back(name);
  std::vector<std::vector<std::string>> result;
  for (auto& [ignored, names] : groups) result.push_back(std::move(names));
  return result;
}

// A Google Benchmark filter for exactly these benchmarks: the name, its
// argument, then the rest of the full name.
std::string filter_of(const std::vector<std::string>& names) {
  std::string filter = "^(";
  for (std::size_t i = 0; i < names.size(); ++i) filter += (i ? "|" : "") + names[i];
  return filter + ")(/|$)";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--running-copy") == 0) return selvane::bench::run_running_copy(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--socket-peer") == 0) return selvane::bench::run_socket_peer(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--load-peak") == 0) return selvane::bench::run_load_peak(argv[2], false);
  if (argc == 3 && std::strcmp(argv[1], "--load-peak-floor") == 0)
    return selvane::bench::run_load_peak(argv[2], true);
  if (argc >= 3 && std::strcmp(argv[1], "--run-measured") == 0) return selvane::bench::run_measured(argc - 2, argv + 2);

  // The run's windows, and those of the processes it starts, live in a
  // runtime directory of its own, as in the tests: a window of the run,
  // which pumps only while it measures, never keeps a hand-over of the
  // user's own copies waiting, and none of theirs takes part in a
  // measurement. (The modes above are started with it already.)
  const selvane::testing::PrivateWindowDirectory windows;

  // The allocator's thresholds stay where they are set here instead of
  // following the sizes freed so far: otherwise whether a benchmark's memory
  // is fresh from the system (every page faulted in again) or reused
  // depends on which benchmarks ran before it in the shuffled order, and a
  // ratio swings by a factor of ten between runs. Below 32 MB everything
  // comes from the heap, and freed memory stays there.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);

  std::string results = "results.json";
  Extras extras;
  std::string only;
  int rounds = 15;
  // Within a call the benchmarks run in a shuffled order, so neither side
  // of a ratio always runs first. A later flag of the caller's takes
  // precedence.
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> arguments{argv[0], interleave};
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--results=", 0) == 0) {
      results = argument.substr(10);
    } else if (argument.rfind("--wine-ini=", 0) == 0) {
      extras.wine_command = argument.substr(11);
    } else if (argument.rfind("--selvane-tool=", 0) == 0) {
      extras.tool = argument.substr(15);
    } else if (argument.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(argument.c_str() + 9));
    } else if (argument.rfind("--benchmark_filter=", 0) == 0) {
      only = argument.substr(19);
    } else {
      arguments.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;

  MedianCollector medians;
  rows_of(medians, nullptr);
  auto groups = groups_of(medians.pairs());
  if (!only.empty()) {
    // A group runs whole where one of its benchmarks is asked for.
    std::regex wanted;
    try {
      wanted.assign(only);
    } catch (const std::regex_error& error) {
      std::cerr << "selvane_bench: --benchmark_filter: " << error.what() << "\n";
      return 2;
    }
    std::erase_if(groups, [&](const std::vector<std::string>& group) {
      return std::none_of(group.begin(), group.end(),
                          [&](const std::string& name) { return std::regex_search(name, wanted); });
    });
  }
  std::mt19937 shuffle{std::random_device{}()};
  for (int round = 1; round <= rounds; ++round) {
    std::cerr << "  round " << round << " of " << rounds << "\n";
    std::shuffle(groups.begin(), groups.end(), shuffle);
    for (const auto& group : groups) benchmark::RunSpecifiedBenchmarks(&medians, filter_of(group));
  }
  const auto rows = rows_of(medians, &extras);
  const bool all_met = selvane::bench::print_table(rows);
  if (!selvane::bench::write_json(results, rows)) std::cerr << "selvane_bench: cannot write " << results << "\n";
  benchmark::Shutdown();
  return all_met ? 0 : 1;
}
