// SPDX-License-Identifier: MIT
// The tool's ZAP lines as dvb-apps' szap, czap and tzap read them. Each
// reads its channels.conf before it opens a device, and says what it read
// (szap and czap) or where it stopped reading; szap's and tzap's -x end
// them after one tuning, and a timeout ends czap, which has no -x; the
// tuning fails at once where there is no DVB adapter. The programs are
// this system's: posix only, skipped where they are not installed (failed
// where the run requires them).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/peers.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

#if !defined(_WIN32)

bool have_dvb_apps() {
  return std::system("{ command -v szap && command -v czap && command -v tzap; } > /dev/null 2>&1") == 0;
}

// What the command printed on both its outputs.
std::string output_of(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

TEST(DvbAppsPeers, SzapCzapAndTzapReadSelvanesZap) {
  SELVANE_NEEDS_PEER(have_dvb_apps(), "szap, czap and tzap (Debian package dvb-apps)");
  const struct {
    const char* what;
    std::string dvbv5;
    std::string line;  // selvane's
    std::string peer;  // the reader's command, on the file
    std::string read;  // what it says it read
  } cases[] = {
      {"satellite",
       "[Das Erste]\n\tSERVICE_ID = 10301\n\tVIDEO_PID = 5101\n\tAUDIO_PID = 5102\n\tFREQUENCY = 11494000\n"
       "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 22000000\n\tSAT_NUMBER = 1\n\tDELIVERY_SYSTEM = DVBS\n",
       "Das Erste:11494:h:1:22000:5101:5102:10301\n", "timeout 20 szap -x -c",
       "sat 1, frequency = 11494 MHz H, symbolrate 22000000, vpid = 0x13ed, apid = 0x13ee sid = 0x283d"},
      {"cable",
       "[Kabel Eins]\n\tSERVICE_ID = 61\n\tVIDEO_PID = 511\n\tAUDIO_PID = 512\n\tFREQUENCY = 346000000\n"
       "\tSYMBOL_RATE = 6900000\n\tINNER_FEC = NONE\n\tMODULATION = QAM/256\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n",
       "Kabel Eins:346000000:INVERSION_AUTO:6900000:FEC_NONE:QAM_256:511:512:61\n", "timeout 5 czap -c",
       "Kabel Eins: f 346000000, s 6900000, i 2, fec 0, qam 5, v 0x1ff, a 0x200, s 0x3d"},
      {"terrestrial",
       "[Antenne]\n\tSERVICE_ID = 7\n\tVIDEO_PID = 101\n\tAUDIO_PID = 102\n\tFREQUENCY = 177500000\n"
       "\tBANDWIDTH_HZ = 7000000\n\tCODE_RATE_HP = 2/3\n\tCODE_RATE_LP = NONE\n\tMODULATION = QAM/16\n"
       "\tTRANSMISSION_MODE = 8K\n\tGUARD_INTERVAL = 1/4\n\tHIERARCHY = NONE\n\tDELIVERY_SYSTEM = DVBT\n",
       "Antenne:177500000:INVERSION_AUTO:BANDWIDTH_7_MHZ:FEC_2_3:FEC_NONE:QAM_16:TRANSMISSION_MODE_8K:"
       "GUARD_INTERVAL_1_4:HIERARCHY_NONE:101:102:7\n",
       "timeout 20 tzap -x -c", "reading channels from file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("in.dvbv5", c.dvbv5);
    auto run = run_tool({"convert", name_in(dir, "in.dvbv5"), name_in(dir, "out.zap")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("out.zap"), c.line);
    // ZAP to ZAP keeps what the reader needs.
    run = run_tool({"convert", name_in(dir, "out.zap"), name_in(dir, "again.zap")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("again.zap"), c.line);
    const std::string name = c.line.substr(0, c.line.find(':'));
    const std::string said = output_of(c.peer + " \"" + name_in(dir, "again.zap") + "\" \"" + name + "\"");
    EXPECT_NE(said.find(c.read), std::string::npos) << said;
    for (const char* refused : {"syntax error", "error while parsing", "could not find", "not found"})
      EXPECT_EQ(said.find(refused), std::string::npos) << said;
  }
}

#endif

// tzap reads no automatic bandwidth, and the player's record holds none:
// such a line is a loss, never a line tzap refuses in silence.
TEST(DvbAppsPeers, ALineTzapCannotReadIsALoss) {
  TempDir dir;
  dir.write("in.vdr", "Antenne:474000:C23M16:T:0:101=2:102:0:0:7:8468:2:0\n");
  const auto run = run_tool({"convert", name_in(dir, "in.vdr"), name_in(dir, "out.zap"), "--from", "vdr"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("selvane: terrestrial lines without a bandwidth of 6, 7 or 8 MHz written with one tzap does "
                         "not read (1): [Antenne] BANDWIDTH_AUTO\n"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(dir.exists("out.zap"));
}

}  // namespace
}  // namespace selvane::testing
