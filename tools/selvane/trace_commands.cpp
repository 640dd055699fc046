// SPDX-License-Identifier: MIT
// selvane trace dump | stats | replay: reading a trace of the engine
// boundary, and playing it back without the engine.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.hpp"
#include "selvane/trace/trace_format.hpp"
#include "selvane/trace/trace_replay.hpp"
#include "tools/selvane/demo.hpp"
#include "tools/selvane/demo_output.hpp"
#include "tools/selvane/tool_support.hpp"
#include "tools/selvane/trace_describe.hpp"

namespace selvane::tool {
namespace {

using engine::trace::Contents;
using engine::trace::Frame;
using engine::trace::frame_kind;

// The trace, or an error when not even its header could be read. A cut or
// damaged trace is read as far as it goes and said so on stderr; the exit
// status then tells of bad input.
Contents open_trace(const std::string& path) {
  Contents contents = engine::trace::read_file(path);
  // Without a header there is nothing to show, so the throw ends the command here. Any other error
  // still leaves frames worth reading, and the caller goes on with those.
  if (!contents.header_read) throw tool_error(exit_bad_input, path + ": " + contents.error);
  if (!contents.error.empty()) {
    note(path + ": " + contents.error + "; the " + std::to_string(contents.frames.size()) +
         " whole frames before it are read");
    exit_status = exit_bad_input;
  }
  return contents;
}

// 1234567 ns gives "1.235 ms". Even the largest 64-bit value needs only 21 characters, so the
// buffer cannot cut it.
std::string milliseconds(std::uint64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(ns) / 1e6);
  return text;
}

// One decimal is kept: 1234 ns gives "1.2 us".
std::string microseconds(std::uint64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f us", static_cast<double>(ns) / 1e3);
  return text;
}

void dump(const std::string& path, bool as_json) {
  const Contents trace = open_trace(path);
  if (as_json) {
    // An ordered object keeps the keys in the order they are set here. Each object goes on a line
    // of its own, so a reader can take the output line by line.
    nlohmann::ordered_json head;
    head["kind"] = "header";
    head["version"] = trace.header.version;
    head["session"] = trace.header.session;
    head["pointer_bits"] = trace.header.pointer_bits;
    head["secrets_kept"] = (trace.header.flags & engine::trace::flag_secrets_kept) != 0;
    std::printf("%s\n", head.dump().c_str());
    for (const Frame& f : trace.frames) {
      std::printf("%s\n", frame_json(f).dump().c_str());
      // Asked after each frame, so a long dump ends soon after its output is lost.
      check_output();
    }
    // Comes last, after the frames that were read, so whoever reads only standard output also
    // learns that the list is cut short.
    if (!trace.error.empty()) {
      nlohmann::ordered_json error;
      error["kind"] = "error";
      error["error"] = trace.error;
      std::printf("%s\n", error.dump().c_str());
    }
  } else {
    std::printf("trace version %u, %u-bit, session %s%s\n", trace.header.version, trace.header.pointer_bits,
                trace.header.session.empty() ? "(none)" : trace.header.session.c_str(),
                (trace.header.flags & engine::trace::flag_secrets_kept) != 0 ? ", CI answers kept" : "");
    // In the order the events began, each indented under the call or
    // notification it happened during; the number is the frame's in the
    // file, where frames stand in the order they ended.
    std::vector<const Frame*> order;
    // The pointers lead into `trace.frames`, which is const and outlives them. Sorting them leaves
    // the frames themselves in file order.
    for (const Frame& f : trace.frames) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(),
                     [](const Frame* a, const Frame* b) { return a->begin_sequence < b->begin_sequence; });
    // Works as a stack, the innermost frame last. With frames spanning 1-6, 2-3 and 4-5, the first
    // gets no indent and pushes 6. The second finds 6 open, is indented once and pushes 3. The
    // third pops 3, since 3 < 4, and is indented once under the first. This holds only because the
    // frames are visited by ascending begin sequence.
    std::vector<std::uint64_t> open;  // end sequences of the frames around
    for (const Frame* f : order) {
      while (!open.empty() && open.back() < f->begin_sequence) open.pop_back();
      // Two spaces a level, held at 16 levels, so deep nesting never indents by more than 32
      // columns.
      const std::string indent(2 * std::min<std::size_t>(open.size(), 16), ' ');
      std::printf("#%-5zu %12s  t%u  %s%s  (%s)\n", f->number, milliseconds(f->time_ns).c_str(), f->thread,
                  indent.c_str(), describe_frame(*f).c_str(), microseconds(f->duration_ns).c_str());
      check_output();
      // Pushed after the line is printed, so a frame does not count towards its own indent.
      open.push_back(f->end_sequence);
    }
    if (!trace.error.empty()) std::printf("stopped: %s\n", trace.error.c_str());
  }
}

void stats(const std::string& path) {
  const Contents trace = open_trace(path);
  struct Tally {
    std::size_t count = 0;
    std::uint64_t total_ns = 0;
    std::uint64_t longest_ns = 0;
  };
  // A map hands its rows over sorted by name. The stable sort by total time below therefore leaves
  // names with equal totals in alphabetical order.
  std::map<std::string, Tally> calls;
  std::map<std::string, Tally> notifications;
  std::vector<const Frame*> slowest;
  std::uint64_t dropped = 0;
  for (const Frame& f : trace.frames) {
    // Such a frame stands for a number of lost ones. It has no name or time to tally, so only its
    // count is added up.
    if (f.kind == frame_kind::dropped) {
      dropped += f.dropped;
      continue;
    }
    // Whatever is not a call lands in the second table, EPG events and video window messages
    // included. The first frame of a name creates its tally with zeros.
    Tally& t = (f.kind == frame_kind::call ? calls : notifications)[frame_name(f)];
    ++t.count;
    // Times are added as recorded: what passed inside nested frames is not taken off the outer
    // one, so the totals of different rows can overlap.
    t.total_ns += f.duration_ns;
    t.longest_ns = std::max(t.longest_ns, f.duration_ns);
    if (f.kind == frame_kind::call) slowest.push_back(&f);
  }
  const auto table = [](const char* title, const std::map<std::string, Tally>& tallies) {
    std::vector<std::pair<std::string, Tally>> rows(tallies.begin(), tallies.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.total_ns > b.second.total_ns; });
    std::size_t count = 0;
    for (const auto& row : rows) count += row.second.count;
    std::printf("%s: %zu\n", title, count);
    std::printf("  %-42s %7s %14s %14s %14s\n", "name", "count", "total", "mean", "longest");
    // The mean divides whole nanoseconds: two calls of 1000 and 2001 ns give 3001 / 2 = 1500,
    // shown as "1.5 us". The count is never zero here, because a row exists only once a frame has
    // been counted in it.
    for (const auto& [name, t] : rows)
      std::printf("  %-42s %7zu %14s %14s %14s\n", name.c_str(), t.count, milliseconds(t.total_ns).c_str(),
                  microseconds(t.total_ns / t.count).c_str(), microseconds(t.longest_ns).c_str());
  };
  table("calls", calls);
  table("notifications", notifications);
  std::stable_sort(slowest.begin(), slowest.end(),
                   [](const Frame* a, const Frame* b) { return a->duration_ns > b->duration_ns; });
  // The test matters: resize() on a shorter list would fill it up with null pointers, which the
  // loop below follows.
  if (slowest.size() > 10) slowest.resize(10);
  std::printf("slowest calls:\n");
  for (const Frame* f : slowest)
    std::printf("  #%-5zu %14s  %s\n", f->number, microseconds(f->duration_ns).c_str(), describe_frame(*f).c_str());
  if (dropped != 0) std::printf("frames lost while recording: %llu\n", static_cast<unsigned long long>(dropped));
}

// The tour of a session "demo --dir DIR [--plans DIR]"; none for a session
// of another program.
struct recorded_tour {
  std::string dir;  // where it ran: only named to the replayed engine
  std::optional<std::string> plans;
};
// "demo --dir /a --plans /p" leaves "/a --plans /p" after the 11 characters of the prefix. The
// separator is found at 2, so the folder is "/a" and the plans, 9 characters further on, are "/p".
// Without the separator the whole rest is the folder.
std::optional<recorded_tour> tour_of(const std::string& session) {
  if (!session.starts_with("demo --dir ")) return std::nullopt;
  const std::string rest = session.substr(11);
  const std::size_t plans = rest.find(" --plans ");
  recorded_tour tour{rest.substr(0, plans), std::nullopt};
  if (plans != std::string::npos) tour.plans = rest.substr(plans + 9);
  return tour;
}

// A trace may come from anyone and names the folder its tour ran in: the
// tour runs again only in the folder `dir` the user names, else in a
// scratch folder of the replay's own, removed when it ends.
void replay(const std::string& path, const std::string& dir) {
  Contents trace = open_trace(path);
  // Has to be read before the trace is moved into the Replay below. The tour holds copies of the
  // strings, so it stays valid after the move.
  const auto tour = tour_of(trace.header.session);
  // Declared ahead of the Replay, so it is destroyed after it: the scratch folder exists for as
  // long as the replay may use it, also when an exception ends the command.
  std::optional<scratch_directory> scratch;
  std::filesystem::path folder;
  if (tour) {
    if (!dir.empty()) {
      folder = path_of(dir);
    } else {
      scratch.emplace();
      folder = path_of(scratch->file("tour"));
    }
    // A refusal ends the command before anything is replayed.
    if (const auto refusal = prepare_tour_folder(folder)) fail_input(*refusal);
  } else if (!dir.empty()) {
    note(path + ": not the trace of a tour; --dir is not used");
  }
  engine::trace::Replay replay(std::move(trace));
  if (tour) {
    // The calls come from the tour, run again against the trace: the
    // library is asked what it was asked then.
    std::optional<std::filesystem::path> plans;
    if (tour->plans) plans = path_of(*tour->plans);
    use_bound_engine();
    // The tour's own output is held back while it runs again, so that the report below stands
    // alone.
    demo_output::silent = true;
    (void)rerun_tour(folder, path_of(tour->dir), plans);
    demo_output::silent = false;
    // Comes before the counts and differences are read, once the tour has made its last call.
    replay.finish();
    std::printf("replayed the tour of %s%s\n", path.c_str(), dir.empty() ? "" : (" in " + dir).c_str());
  } else {
    replay.run_without_application();
    std::printf("replayed %s without an application: the calls are taken as made, the library's answers to the "
                "engine are compared\n",
                path.c_str());
  }
  std::printf("%zu calls answered, %zu notifications delivered\n", replay.calls_answered(),
              replay.notifications_delivered());
  for (const auto& d : replay.differences())
    std::printf("frame %zu: %s\n", d.frame, d.what.c_str());
  if (replay.differences().empty()) {
    std::printf("no difference\n");
  } else {
    std::printf("%zu differences\n", replay.differences().size());
    // Nothing here sets the status back, so a damaged trace still ends as bad input when its
    // readable part matched.
    exit_status = exit_bad_input;
  }
}

}  // namespace

void add_trace_commands(CLI::App& app) {
  auto* trace = app.add_subcommand("trace", "read a trace of the engine boundary, or play it back without the engine");
  trace->require_subcommand(1);
  trace->footer(
      "A trace is recorded with SELVANE_TRACE=FILE in the environment, with selvane demo --trace FILE, or by an "
      "application through selvane::engine::trace::start.\n\nExample:\n  selvane demo --trace tour.trace\n"
      "  selvane trace dump tour.trace\n  selvane trace replay tour.trace");

  // The callbacks run during parsing, after this function has returned. The options write through
  // references into these objects, and the copies of the pointers in the callbacks keep them
  // alive. One file name serves all three subcommands, as exactly one of them is accepted.
  auto file = std::make_shared<std::string>();
  auto as_json = std::make_shared<bool>(false);
  auto* dump_command = trace->add_subcommand("dump", "print every frame of a trace, decoded: calls with their "
                                                     "arguments by name, notifications as events");
  dump_command->add_option("FILE", *file, "the trace file")->required();
  dump_command->add_flag("--json", *as_json, "one JSON object per frame");
  dump_command->callback([file, as_json] { dump(*file, *as_json); });

  auto* stats_command =
      trace->add_subcommand("stats", "calls and notifications by name, time per function, the slowest calls");
  stats_command->add_option("FILE", *file, "the trace file")->required();
  stats_command->callback([file] { stats(*file); });

  auto* replay_command = trace->add_subcommand(
      "replay", "play a trace back without the engine and report where the library does otherwise; exit status 0 "
                "when it matched. A trace of selvane demo runs the tour again.");
  auto dir = std::make_shared<std::string>();
  replay_command->add_option("FILE", *file, "the trace file")->required();
  replay_command->add_option("--dir", *dir,
                             "where the tour of a trace of selvane demo runs again, under the rules of demo --dir "
                             "(by default a scratch folder, removed afterwards; never the folder the trace names)");
  replay_command->callback([file, dir] { replay(*file, *dir); });
}

}  // namespace selvane::tool
