// SPDX-License-Identifier: MIT
// dvbv5 through VDR, ZAP and JSON and back keeps every value both formats
// hold, as libdvbv5 itself reads the files (tests/tools/dvbv5_judge.cpp,
// built where libdvbv5's development files are installed).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "selvane/core/utf.hpp"
#include "tests/support/peers.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

#if defined(SELVANE_DVBV5_JUDGE)
// The build passes this in as a string literal, so the tests run the judge from where the build
// put it.
constexpr const char* judge_path = SELVANE_DVBV5_JUDGE;
#else
// Null marks a build without the judge. Both tests check it before anything else, because
// judge_output makes a std::string of it, which must not be done with a null pointer.
constexpr const char* judge_path = nullptr;
#endif

// The values of each entry of the file as libdvbv5 reads them, by entry
// name and key; a key of several values (AUDIO_PID) has them in order.
using entries = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

// What the judge prints of the file.
std::string judge_output(const std::string& file) {
  std::string said;
  // The command goes through the shell, so the quotes keep a path with spaces one argument.
  if (std::FILE* pipe = ::popen((std::string(judge_path) + " \"" + file + "\"").c_str(), "r")) {
    // A line longer than the buffer comes in pieces. fgets keeps the newline only in the last of
    // them, so appending joins the line again.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
    // pclose gives the judge's wait status, which is 0 only after a clean exit. A failure is
    // recorded here, and what was read is still returned.
    EXPECT_EQ(::pclose(pipe), 0) << file;
  }
  return said;
}

// Splits the judge's output into lines: "[name]" opens an entry, and each "KEY = value" line after
// it adds a value to that entry. Two lines of one key, 5102 and then 5103, give {"5102", "5103"}.
// Entries of the same name fall together here, so the names in a file must differ; judged_in_order
// keeps them apart.
entries judged(const std::string& file) {
  entries out;
  const std::string said = judge_output(file);
  std::string entry;
  for (std::size_t start = 0; start < said.size();) {
    std::size_t end = said.find('\n', start);
    // A last line without a newline runs to the end of the text; start then passes said.size() and
    // the loop ends.
    if (end == std::string::npos) end = said.size();
    const std::string line = said.substr(start, end - start);
    start = end + 1;
    // The size is tested first because front() and back() need a line that is not empty.
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      entry = line.substr(1, line.size() - 2);
      // Makes the entry even if no key follows, so that it counts in size().
      out[entry];
    } else if (const std::size_t equals = line.find(" = "); equals != std::string::npos) {
      // The first " = " divides the line and 3 is its length, so a value may hold " = " itself.
      out[entry][line.substr(0, equals)].push_back(line.substr(equals + 3));
    }
  }
  return out;
}

// Satellite frequencies are in kHz and those of the other entries in Hz: 11494000 here is 11494
// MHz, 346000000 in the cable entry is 346 MHz. The two audio PIDs check that several values of a
// key come back in order.
const std::string satellite =
    "[Das Erste HD]\n\tSERVICE_ID = 10301\n\tNETWORK_ID = 1\n\tTRANSPORT_ID = 1019\n\tVIDEO_PID = 5101\n"
    "\tAUDIO_PID = 5102 5103\n\tFREQUENCY = 11494000\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 2/3\n"
    "\tMODULATION = PSK/8\n\tPOLARIZATION = HORIZONTAL\n\tSAT_NUMBER = 1\n\tPILOT = ON\n\tROLLOFF = 25\n"
    "\tSTREAM_ID = 5\n\tDELIVERY_SYSTEM = DVBS2\n";
// NONE and OFF are values like any other: a format that dropped them as defaults would fail the
// comparison.
const std::string cable =
    "[Kabel Eins]\n\tSERVICE_ID = 61\n\tNETWORK_ID = 61441\n\tTRANSPORT_ID = 1101\n\tVIDEO_PID = 511\n"
    "\tAUDIO_PID = 512\n\tFREQUENCY = 346000000\n\tSYMBOL_RATE = 6900000\n\tINNER_FEC = NONE\n"
    "\tMODULATION = QAM/256\n\tINVERSION = OFF\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n";
const std::string terrestrial =
    "[ABC HD]\n\tSERVICE_ID = 544\n\tNETWORK_ID = 4114\n\tTRANSPORT_ID = 4113\n\tVIDEO_PID = 2314\n"
    "\tAUDIO_PID = 2315\n\tFREQUENCY = 226500000\n\tBANDWIDTH_HZ = 7000000\n\tCODE_RATE_HP = 3/4\n"
    "\tCODE_RATE_LP = 1/2\n\tMODULATION = QAM/64\n\tTRANSMISSION_MODE = 8K\n\tGUARD_INTERVAL = 1/16\n"
    "\tHIERARCHY = 2\n\tINVERSION = ON\n\tDELIVERY_SYSTEM = DVBT\n";
// This entry has no video or audio PID, so a way back that wrote one for libdvbv5 to read would
// fail as an added key.
const std::string second_generation =
    "[Antenne HD]\n\tSERVICE_ID = 17\n\tNETWORK_ID = 8468\n\tTRANSPORT_ID = 1\n\tFREQUENCY = 538000000\n"
    "\tBANDWIDTH_HZ = 8000000\n\tCODE_RATE_HP = 3/5\n\tMODULATION = QAM/256\n\tTRANSMISSION_MODE = 32K\n"
    "\tGUARD_INTERVAL = 19/128\n\tSTREAM_ID = 2\n\tDELIVERY_SYSTEM = DVBT2\n";

// Each case converts the file to one format and back, then compares what the judge reads of both
// files in both directions: no value may be missing or different, and no key may be new, except as
// the case's two sets allow.
TEST(Libdvbv5Judge, EveryValueBothFormatsHoldComesBack) {
  SELVANE_NEEDS_PEER(judge_path != nullptr, "libdvbv5's development files (Debian package libdvbv5-dev)");
  const struct {
    const char* via;
    std::vector<const std::string*> entries;
    std::set<std::string> not_held;  // the keys the format between has no place for
    std::set<std::string> added;     // the keys it gives that the dvbv5 file had not
    bool accept_loss;                // VDR needs a satellite's position, which dvbv5 has not
  } cases[] = {
      {"json", {&satellite, &cable, &terrestrial, &second_generation}, {}, {}, false},
      {"vdr", {&satellite, &cable, &terrestrial, &second_generation}, {"SAT_NUMBER"}, {"VCHANNEL"}, true},
      {"zap", {&cable, &terrestrial}, {"NETWORK_ID", "TRANSPORT_ID"}, {}, false},
      {"zap-dvbv5", {&cable, &terrestrial}, {"NETWORK_ID", "TRANSPORT_ID"}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.via);
    TempDir dir;
    std::string file;
    for (const std::string* entry : c.entries) file += *entry + "\n";
    dir.write("in.dvbv5", file);
    // The name "between" has no extension to tell its format, so --to gives it here and --from on
    // the way back.
    std::vector<std::string> there = {"convert", name_in(dir, "in.dvbv5"), name_in(dir, "between"), "--to", c.via};
    // Only the way there may need this; the way back has to succeed without it.
    if (c.accept_loss) there.emplace_back("--accept-loss");
    auto run = run_tool(there);
    ASSERT_EQ(run.status, 0) << run.err;
    run = run_tool({"convert", name_in(dir, "between"), name_in(dir, "back.dvbv5"), "--from", c.via});
    ASSERT_EQ(run.status, 0) << run.err;
    const entries in = judged(name_in(dir, "in.dvbv5"));
    const entries back = judged(name_in(dir, "back.dvbv5"));
    // A judge that printed nothing would leave the loops below with nothing to compare, and this
    // count stops that from passing.
    ASSERT_EQ(in.size(), c.entries.size());
    ASSERT_EQ(back.size(), in.size()) << dir.read("back.dvbv5");
    for (const auto& [name, keys] : in) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(back.contains(name)) << dir.read("back.dvbv5");
      const auto& came_back = back.at(name);
      for (const auto& [key, values] : keys) {
        // Skipped in this direction only. Should such a key come back after all, the loop below
        // accepts it, since the input has it too.
        if (c.not_held.contains(key)) continue;
        // "(none)" stands in for a missing key, so the failure shows it and at() does not throw.
        EXPECT_EQ(came_back.contains(key) ? came_back.at(key) : std::vector<std::string>{"(none)"}, values) << key;
      }
      for (const auto& [key, values] : came_back)
        EXPECT_TRUE(keys.contains(key) || c.added.contains(key)) << key << " = " << values.front();
    }
  }
}

// The entries of the file as libdvbv5 reads them, in order: the name and
// the sorted "KEY = value" lines, less the keys in `left_out`.
std::vector<std::pair<std::string, std::vector<std::string>>> judged_in_order(const std::string& file,
                                                                              const std::set<std::string>& left_out) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  const std::string said = judge_output(file);
  for (std::size_t start = 0; start < said.size();) {
    std::size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    const std::string line = said.substr(start, end - start);
    start = end + 1;
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      out.push_back({line.substr(1, line.size() - 2), {}});
    } else if (const std::size_t equals = line.find(" = "); equals != std::string::npos && !out.empty()) {
      // Filters by the key alone but keeps the whole line, so that key and value are compared
      // together.
      if (!left_out.contains(line.substr(0, equals))) out.back().second.push_back(line);
    }
  }
  // Makes the order of keys in a file irrelevant, and std::set_difference in the test below needs
  // sorted ranges.
  for (auto& entry : out) std::sort(entry.second.begin(), entry.second.end());
  return out;
}

// The plans of one folder of the scan tables as one file, in UTF-8.
std::string plans_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  for (const auto& item : std::filesystem::directory_iterator(folder))
    if (item.is_regular_file()) names.push_back(item.path());
  // A directory is listed in no particular order; sorting makes the joined file the same on each
  // run.
  std::sort(names.begin(), names.end());
  std::string all;
  for (const auto& name : names) {
    std::ifstream in(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Text that is not valid UTF-8 does not survive the way to UTF-16 and back, and is then taken
    // as Latin-1. A lone byte 0xFC becomes U+00FC, which is C3 BC in UTF-8.
    if (utf16_to_utf8(utf8_to_utf16(text)) != text) {
      std::u16string latin1;
      // Through unsigned char first, since where char is signed 0xFC would widen to 0xFFFC.
      for (const char c : text) latin1 += static_cast<char16_t>(static_cast<unsigned char>(c));
      text = utf16_to_utf8(latin1);
    }
    // The newline keeps a file without a final one from running into the first line of the next.
    all.append(text).append("\n");
  }
  return all;
}

// Debian's plans, through each text format and back: what libdvbv5 reads of
// them is what it read before, but for what the tool reports it could not
// carry (a name with ']', a circular polarisation).
TEST(Libdvbv5Judge, ThePlansOfTheScanTablesComeBack) {
  SELVANE_NEEDS_PEER(judge_path != nullptr, "libdvbv5's development files (Debian package libdvbv5-dev)");
  const std::filesystem::path tables = "/usr/share/dvb";
  SELVANE_NEEDS_PEER(std::filesystem::is_directory(tables), tables << " (Debian package dtv-scan-tables)");
  const struct {
    const char* part;
    const char* via;
    std::set<std::string> added;  // keys the format between gives that the plans have not
  } cases[] = {
      {"dvb-c", "json", {}},       {"dvb-c", "vdr", {"VCHANNEL"}}, {"dvb-c", "zap", {}}, {"dvb-c", "zap-dvbv5", {}},
      {"dvb-t", "json", {}},       {"dvb-s", "json", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " " + c.via);
    TempDir dir;
    dir.write("plans.dvbv5", plans_in(tables / c.part));
    auto run = run_tool({"convert", name_in(dir, "plans.dvbv5"), name_in(dir, "between"), "--to", c.via,
                         "--accept-loss"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string report = run.err;
    run = run_tool(
        {"convert", name_in(dir, "between"), name_in(dir, "back.dvbv5"), "--from", c.via, "--accept-loss"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A loss may be reported on either way, so the checks below search both reports.
    report += run.err;
    const auto in = judged_in_order(name_in(dir, "plans.dvbv5"), {});
    const auto back = judged_in_order(name_in(dir, "back.dvbv5"), c.added);
    // The loop pairs entries by position, so the counts must agree before back[i] is used.
    ASSERT_EQ(back.size(), in.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (in[i] == back[i]) continue;
      ++changed;
      // The reported ones: a name with ']', and LEFT or RIGHT.
      const bool name_reported = back[i].first.find(')') != std::string::npos &&
                                 report.find("names with ] or a line break written with ) or a space") !=
                                     std::string::npos;
      // What the plan had and the result has not, and the reverse. A LEFT that came back as
      // another polarisation puts "POLARIZATION = LEFT" in lost and the new line in gained.
      std::vector<std::string> lost, gained;
      std::set_difference(in[i].second.begin(), in[i].second.end(), back[i].second.begin(), back[i].second.end(),
                          std::back_inserter(lost));
      std::set_difference(back[i].second.begin(), back[i].second.end(), in[i].second.begin(), in[i].second.end(),
                          std::back_inserter(gained));
      // Equality with a list of one line: an entry that lost anything beside its polarisation does
      // not pass as circular.
      const bool circular = lost == std::vector<std::string>{"POLARIZATION = LEFT"} ||
                            lost == std::vector<std::string>{"POLARIZATION = RIGHT"};
      EXPECT_TRUE((in[i].first == back[i].first || name_reported) && (lost.empty() || circular))
          << "[" << in[i].first << "] came back as [" << back[i].first << "], lost "
          << (lost.empty() ? "nothing" : lost.front()) << ", gained " << (gained.empty() ? "nothing" : gained.front());
    }
    if (changed != 0) {
      EXPECT_TRUE(report.find("names with ] or a line break written with ) or a space") != std::string::npos ||
                  report.find("POLARIZATION LEFT and RIGHT kept as") != std::string::npos)
          << report;
    }
  }
}

}  // namespace
}  // namespace selvane::testing
