// SPDX-License-Identifier: MIT
// dvbv5 through VDR, ZAP and JSON and back keeps every value both formats
// hold, as libdvbv5 itself reads the files (tests/tools/dvbv5_judge.cpp,
// built where libdvbv5's development files are installed).

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/peers.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

#if defined(SELVANE_DVBV5_JUDGE)
constexpr const char* judge_path = SELVANE_DVBV5_JUDGE;
#else
constexpr const char* judge_path = nullptr;
#endif

// The values of each entry of the file as libdvbv5 reads them, by entry
// name and key; a key of several values (AUDIO_PID) has them in order.
using entries = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

entries judged(const std::string& file) {
  entries out;
  std::string said;
  if (std::FILE* pipe = ::popen((std::string(judge_path) + " \"" + file + "\"").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
    EXPECT_EQ(::pclose(pipe), 0) << file;
  }
  std::string entry;
  for (std::size_t start = 0; start < said.size();) {
    std::size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    const std::string line = said.substr(start, end - start);
    start = end + 1;
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      entry = line.substr(1, line.size() - 2);
      out[entry];
    } else if (const std::size_t equals = line.find(" = "); equals != std::string::npos) {
      out[entry][line.substr(0, equals)].push_back(line.substr(equals + 3));
    }
  }
  return out;
}

const std::string satellite =
    "[Das Erste HD]\n\tSERVICE_ID = 10301\n\tNETWORK_ID = 1\n\tTRANSPORT_ID = 1019\n\tVIDEO_PID = 5101\n"
    "\tAUDIO_PID = 5102 5103\n\tFREQUENCY = 11494000\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 2/3\n"
    "\tMODULATION = PSK/8\n\tPOLARIZATION = HORIZONTAL\n\tSAT_NUMBER = 1\n\tPILOT = ON\n\tROLLOFF = 25\n"
    "\tSTREAM_ID = 5\n\tDELIVERY_SYSTEM = DVBS2\n";
const std::string cable =
    "[Kabel Eins]\n\tSERVICE_ID = 61\n\tNETWORK_ID = 61441\n\tTRANSPORT_ID = 1101\n\tVIDEO_PID = 511\n"
    "\tAUDIO_PID = 512\n\tFREQUENCY = 346000000\n\tSYMBOL_RATE = 6900000\n\tINNER_FEC = NONE\n"
    "\tMODULATION = QAM/256\n\tINVERSION = OFF\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n";
const std::string terrestrial =
    "[ABC HD]\n\tSERVICE_ID = 544\n\tNETWORK_ID = 4114\n\tTRANSPORT_ID = 4113\n\tVIDEO_PID = 2314\n"
    "\tAUDIO_PID = 2315\n\tFREQUENCY = 226500000\n\tBANDWIDTH_HZ = 7000000\n\tCODE_RATE_HP = 3/4\n"
    "\tCODE_RATE_LP = 1/2\n\tMODULATION = QAM/64\n\tTRANSMISSION_MODE = 8K\n\tGUARD_INTERVAL = 1/16\n"
    "\tHIERARCHY = 2\n\tINVERSION = ON\n\tDELIVERY_SYSTEM = DVBT\n";
const std::string second_generation =
    "[Antenne HD]\n\tSERVICE_ID = 17\n\tNETWORK_ID = 8468\n\tTRANSPORT_ID = 1\n\tFREQUENCY = 538000000\n"
    "\tBANDWIDTH_HZ = 8000000\n\tCODE_RATE_HP = 3/5\n\tMODULATION = QAM/256\n\tTRANSMISSION_MODE = 32K\n"
    "\tGUARD_INTERVAL = 19/128\n\tSTREAM_ID = 2\n\tDELIVERY_SYSTEM = DVBT2\n";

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
    std::vector<std::string> there = {"convert", name_in(dir, "in.dvbv5"), name_in(dir, "between"), "--to", c.via};
    if (c.accept_loss) there.emplace_back("--accept-loss");
    auto run = run_tool(there);
    ASSERT_EQ(run.status, 0) << run.err;
    run = run_tool({"convert", name_in(dir, "between"), name_in(dir, "back.dvbv5"), "--from", c.via});
    ASSERT_EQ(run.status, 0) << run.err;
    const entries in = judged(name_in(dir, "in.dvbv5"));
    const entries back = judged(name_in(dir, "back.dvbv5"));
    ASSERT_EQ(in.size(), c.entries.size());
    ASSERT_EQ(back.size(), in.size()) << dir.read("back.dvbv5");
    for (const auto& [name, keys] : in) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(back.contains(name)) << dir.read("back.dvbv5");
      const auto& came_back = back.at(name);
      for (const auto& [key, values] : keys) {
        if (c.not_held.contains(key)) continue;
        EXPECT_EQ(came_back.contains(key) ? came_back.at(key) : std::vector<std::string>{"(none)"}, values) << key;
      }
      for (const auto& [key, values] : came_back)
        EXPECT_TRUE(keys.contains(key) || c.added.contains(key)) << key << " = " << values.front();
    }
  }
}

}  // namespace
}  // namespace selvane::testing
