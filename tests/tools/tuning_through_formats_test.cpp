// SPDX-License-Identifier: MIT
// Every tuning value two text formats both hold passes from one to the
// other and back, whatever the player's record has a place for.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

// Satellite, DVB-S2, with each value a satellite entry can hold.
const std::string satellite =
    "[Das Erste HD]\n\tSERVICE_ID = 10301\n\tNETWORK_ID = 1\n\tTRANSPORT_ID = 1019\n\tVIDEO_PID = 5101\n"
    "\tAUDIO_PID = 5102\n\tFREQUENCY = 11494000\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 2/3\n\tMODULATION = PSK/8\n"
    "\tPOLARIZATION = HORIZONTAL\n\tSAT_NUMBER = 1\n\tINVERSION = OFF\n\tPILOT = ON\n\tROLLOFF = 25\n"
    "\tSTREAM_ID = 5\n\tDELIVERY_SYSTEM = DVBS2\n\n";
// Terrestrial, hierarchical, 7 MHz.
const std::string terrestrial =
    "[Antenne]\n\tSERVICE_ID = 7\n\tNETWORK_ID = 8468\n\tTRANSPORT_ID = 769\n\tVIDEO_PID = 101\n\tAUDIO_PID = 102\n"
    "\tFREQUENCY = 177500000\n\tCODE_RATE_HP = 2/3\n\tMODULATION = QAM/16\n\tBANDWIDTH_HZ = 7000000\n"
    "\tCODE_RATE_LP = 1/2\n\tGUARD_INTERVAL = 1/4\n\tTRANSMISSION_MODE = 8K\n\tHIERARCHY = 1\n\tINVERSION = ON\n"
    "\tDELIVERY_SYSTEM = DVBT\n\n";
// Cable without an inner code and without its ids but the service's, ids
// of 0 given as such, DVB-T2 with its stream (PLP) and PLS.
const std::string others =
    "[Null]\n\tSERVICE_ID = 0\n\tNETWORK_ID = 0\n\tFREQUENCY = 354000000\n\tSYMBOL_RATE = 6900000\n"
    "\tMODULATION = QAM/64\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\n"
    "[Kabel]\n\tSERVICE_ID = 61\n\tFREQUENCY = 346000000\n\tSYMBOL_RATE = 6900000\n\tINNER_FEC = NONE\n"
    "\tMODULATION = QAM/256\n\tINVERSION = AUTO\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\n"
    "[T2]\n\tSERVICE_ID = 17\n\tFREQUENCY = 538000000\n\tCODE_RATE_HP = 3/5\n\tMODULATION = QAM/256\n"
    "\tBANDWIDTH_HZ = 8000000\n\tGUARD_INTERVAL = 19/128\n\tTRANSMISSION_MODE = 32K\n\tSTREAM_ID = 2\n"
    "\tDELIVERY_SYSTEM = DVBT2\n\n"
    "[Multistream]\n\tSERVICE_ID = 9\n\tFREQUENCY = 11013000\n\tSYMBOL_RATE = 29700000\n\tINNER_FEC = 9/10\n"
    "\tMODULATION = APSK/32\n\tPOLARIZATION = VERTICAL\n\tSTREAM_ID = 6\n\tPLS_CODE = 16416\n\tPLS_MODE = 0\n"
    "\tDELIVERY_SYSTEM = DVBS2\n\n";

// `entries` as dvbv5 through `via` and back.
tool_run there_and_back(const std::string& entries, const char* via, bool accept_loss) {
  TempDir dir;
  dir.write("in.dvbv5", entries);
  std::vector<std::string> there = {"convert", name_in(dir, "in.dvbv5"), name_in(dir, "between"), "--to", via};
  if (accept_loss) there.emplace_back("--accept-loss");
  const auto first = run_tool(there);
  if (first.status != 0) return first;
  return run_tool({"convert", name_in(dir, "between"), "-", "--from", via, "--to", "dvbv5"});
}

TEST(TuningThroughFormats, DvbV5AndJsonKeepEveryValue) {
  for (const std::string* entries : {&satellite, &terrestrial, &others}) {
    const auto direct = there_and_back(*entries, "dvbv5", false);
    ASSERT_EQ(direct.status, 0) << direct.err;
    EXPECT_EQ(direct.out, *entries);
    const auto run = there_and_back(*entries, "json", false);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, *entries);
  }
}

// VDR holds all of it but the dish's satellite number, and numbers its
// channels by place; it needs a satellite's position, which dvbv5 has not.
TEST(TuningThroughFormats, VdrKeepsWhatItHolds) {
  const struct {
    const std::string* entries;
    std::string back;
  } cases[] = {
      {&satellite,
       "[Das Erste HD]\n\tSERVICE_ID = 10301\n\tNETWORK_ID = 1\n\tTRANSPORT_ID = 1019\n\tVIDEO_PID = 5101\n"
       "\tAUDIO_PID = 5102\n\tFREQUENCY = 11494000\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 2/3\n"
       "\tMODULATION = PSK/8\n\tPOLARIZATION = HORIZONTAL\n\tVCHANNEL = 1\n\tINVERSION = OFF\n\tPILOT = ON\n"
       "\tROLLOFF = 25\n\tSTREAM_ID = 5\n\tDELIVERY_SYSTEM = DVBS2\n\n"},
      {&terrestrial,
       "[Antenne]\n\tSERVICE_ID = 7\n\tNETWORK_ID = 8468\n\tTRANSPORT_ID = 769\n\tVIDEO_PID = 101\n\tAUDIO_PID = 102\n"
       "\tFREQUENCY = 177500000\n\tCODE_RATE_HP = 2/3\n\tMODULATION = QAM/16\n\tVCHANNEL = 1\n"
       "\tBANDWIDTH_HZ = 7000000\n\tCODE_RATE_LP = 1/2\n\tGUARD_INTERVAL = 1/4\n\tTRANSMISSION_MODE = 8K\n"
       "\tHIERARCHY = 1\n\tINVERSION = ON\n\tDELIVERY_SYSTEM = DVBT\n\n"},
  };
  for (const auto& c : cases) {
    const auto run = there_and_back(*c.entries, "vdr", true);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.back);
  }
}

// The channels.conf of tzap holds every terrestrial value but the ids
// beyond the service's.
TEST(TuningThroughFormats, ZapKeepsWhatItHolds) {
  const auto run = there_and_back(terrestrial, "zap", false);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "[Antenne]\n\tSERVICE_ID = 7\n\tVIDEO_PID = 101\n\tAUDIO_PID = 102\n\tFREQUENCY = 177500000\n"
            "\tCODE_RATE_HP = 2/3\n\tMODULATION = QAM/16\n\tBANDWIDTH_HZ = 7000000\n\tCODE_RATE_LP = 1/2\n"
            "\tGUARD_INTERVAL = 1/4\n\tTRANSMISSION_MODE = 8K\n\tHIERARCHY = 1\n\tINVERSION = ON\n"
            "\tDELIVERY_SYSTEM = DVBT\n\n");
}

// VDR 2.x's own lines, each with what VDR writes of its kind: groups, a
// number given by a separator, short names, audio stream types, roll-off,
// DVB-S2 and DVB-T2 lines, CA system ids, video types, NID, TID and RID.
TEST(TuningThroughFormats, VdrLinesComeBackAsVdrWroteThem) {
  const std::string lines[] = {
      ":\xC3\x96" "ffentlich-rechtlich\n",
      "Das Erste HD,Erste;ARD:11494:HC23M5O35S1:S19.2E:22000:5101=27:5102=deu@3,5103=mis@3;5106=deu@106:5104;5105=deu:"
      "0:10301:1:1019:0\n",
      "Das Erste;ARD:11836:HC34M2S0:S19.2E:27500:101=2:102=deu@3,103=mis@3;106=deu@106:104;105=deu:0:28106:1:1101:0\n",
      ":@100 Kabel\n",
      "Sky Cinema;Sky:346000:C0M256:C:6900:255=2:256=deu:32:1702,1830,9C4:10:133:5:0\n",
      "Antenne HD;ARD:538000:B8C23D0G128M256P0S1T32Y0:T:0:210=36:220=deu@3:0:0:1:8468:1:0\n",
      "radioeins;RBB:11053:HC34M2S0:S19.2E:22000:0:4001=deu@3:0:0:28006:1:1093:7\n",
  };
  std::string file;
  for (const std::string& line : lines) file += line;
  TempDir dir;
  dir.write("channels.conf", file);
  const auto run = run_tool({"convert", name_in(dir, "channels.conf"), "-", "--to", "vdr"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, file);
  EXPECT_EQ(run.err, "selvane: wrote 5 of 5 channels from " + name_in(dir, "channels.conf") +
                         " (vdr) to standard output (vdr)\n");
}

}  // namespace
}  // namespace selvane::testing
