// SPDX-License-Identifier: MIT
// What selvane convert does with a value it cannot carry as it is: nothing
// said where the target implies it, left out and said where the target has
// no place for it, refused without --accept-loss where it is lost or
// changed; and nothing written that the source did not say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

// The tool reading `input` as `from` from standard input and writing `to`
// to standard output.
tool_run convert(const std::string& from, const std::string& to, const std::string& input,
                 bool accept_loss = false) {
  std::vector<std::string> args = {"convert", "-", "-", "--from", from, "--to", to};
  if (accept_loss) args.emplace_back("--accept-loss");
  return run_tool(args, input);
}

// Files as their peers write them, which lose nothing in the player's
// database: what the record has no place for is said, and written without.
TEST(ConvertOutcomes, WhatTheDatabaseHasNoPlaceForIsSaidAndLeftOut) {
  const struct {
    const char* what;
    const char* format;
    std::string input;
    std::vector<std::string> said;  // whole report lines, each once
    const char* counted;            // the closing line's count, or "" for none
  } cases[] = {
      {"libdvbv5's own DVB-S2 output", "dvbv5",
       "[Das Erste HD]\n\tSERVICE_ID = 10301\n\tVIDEO_PID = 5101\n\tAUDIO_PID = 5102\n\tFREQUENCY = 11494000\n"
       "\tINNER_FEC = 2/3\n\tMODULATION = PSK/8\n\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 22000000\n"
       "\tDELIVERY_SYSTEM = DVBS2\n\tINVERSION = AUTO\n\tPILOT = OFF\n\tROLLOFF = AUTO\n\tSTREAM_ID = 0\n",
       {"pilots not written, the channel record has no place for them (1): [Das Erste HD]"},
       "1 values left out (no place for them in the output)"},
      // Cable has no inner code: NONE is what the record's AUTO leaves the tuner.
      {"a dtv-scan-tables cable plan", "dvbv5",
       "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 330000000\n\tSYMBOL_RATE = 6900000\n"
       "\tINNER_FEC = NONE\n\tMODULATION = QAM/256\n\tINVERSION = AUTO\n",
       {}, ""},
      {"a dtv-scan-tables terrestrial plan", "dvbv5",
       "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 177500000\n\tBANDWIDTH_HZ = 7000000\n"
       "\tCODE_RATE_HP = 3/4\n\tCODE_RATE_LP = 1/2\n\tMODULATION = QAM/64\n\tTRANSMISSION_MODE = 8K\n"
       "\tGUARD_INTERVAL = 1/16\n\tHIERARCHY = 2\n\tINVERSION = AUTO\n",
       {"bandwidths not written, the channel record has no place for them (1): [CHANNEL]",
        "low priority code rates not written, the channel record has no place for them (1): [CHANNEL]",
        "guard intervals not written, the channel record has no place for them (1): [CHANNEL]",
        "transmission modes not written, the channel record has no place for them (1): [CHANNEL]",
        "hierarchies not written, the channel record has no place for them (1): [CHANNEL]"},
       "5 values left out (no place for them in the output)"},
      {"VDR 2.x lines with a group, audio types and a roll-off", "vdr",
       ":Öffentlich-rechtlich\n"
       "Das Erste HD;ARD:11494:HC23M5O35S1:S19.2E:22000:5101=27:5102=deu@3,5103=mis@3;5106=deu@106:5104:0:10301:1:"
       "1019:0\n",
       {"group separators not written, the channel record has no place for them (1): [Das Erste HD] "
        ":Öffentlich-rechtlich",
        "audio stream types (@) not written, the channel record has no place for them (3): [Das Erste HD] @3; "
        "[Das Erste HD] @3; [Das Erste HD] @106",
        "roll-offs not written, the channel record has no place for them (1): [Das Erste HD]"},
       "5 values left out (no place for them in the output)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto run = run_tool({"convert", "-", dir_name(dir), "--from", c.format}, c.input);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.exists("Channels.dat"));
    std::string expected;
    for (const auto& line : c.said) expected += "selvane: " + line + "\n";
    const std::string counted = *c.counted ? std::string("; ") + c.counted : "";
    expected += "selvane: wrote 1 of 1 channels from standard input (" + std::string(c.format) + ") to " +
                dir_name(dir) + " (dat)" + counted + "\n";
    EXPECT_EQ(run.err, expected);
  }
}

// The closing line counts each outcome, and one lost value is enough to
// write nothing without --accept-loss.
TEST(ConvertOutcomes, TheClosingLineCountsEachOutcome) {
  TempDir dir;
  const std::string input =
      "[Left]\n\tFREQUENCY = 11494000\n\tPOLARIZATION = LEFT\n\tSYMBOL_RATE = 22000000\n\tPILOT = ON\n"
      "\tDELIVERY_SYSTEM = DVBS2\n"
      "[Right]\n\tFREQUENCY = 11495000\n\tPOLARIZATION = RIGHT\n\tSYMBOL_RATE = 22000000\n\tDELIVERY_SYSTEM = DVBS2\n";
  auto run = run_tool({"convert", "-", dir_name(dir), "--from", "dvbv5"}, input);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("selvane: nothing written: 2 values would be lost or changed (listed above); --accept-loss"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(dir.exists("Channels.dat"));
  run = run_tool({"convert", "-", dir_name(dir), "--from", "dvbv5", "--accept-loss"}, input);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("selvane: wrote 2 of 2 channels from standard input (dvbv5) to " + dir_name(dir) +
                         " (dat); 1 values left out (no place for them in the output), 2 values lost or changed\n"),
            std::string::npos)
      << run.err;
  // --help states the rule.
  run = run_tool({"convert", "--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* rule : {"is written as the target has it, and nothing is said",
                           "is left out, said once per kind, and the conversion succeeds",
                           "nothing is written (exit 1) unless --accept-loss"})
    EXPECT_NE(run.out.find(rule), std::string::npos) << rule << "\n" << run.out;
}

// A key, a letter or an attribute the source did not have is not written.
TEST(ConvertOutcomes, NothingTheSourceDidNotSayIsWritten) {
  const struct {
    const char* what;
    const char* from;
    const char* to;
    std::string input;
    std::string output;
  } cases[] = {
      // libdvbv5 reads a missing SAT_NUMBER as none; 0 would send DiSEqC to
      // port 0. Nor are ids written that the entry did not give.
      {"no satellite number", "dvbv5", "dvbv5",
       "[Tele 5]\n\tSERVICE_ID = 51\n\tFREQUENCY = 12480000\n\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 27500000\n"
       "\tDELIVERY_SYSTEM = DVBS\n",
       "[Tele 5]\n\tSERVICE_ID = 51\n\tFREQUENCY = 12480000\n"
       "\tSYMBOL_RATE = 27500000\n\tPOLARIZATION = VERTICAL\n\tDELIVERY_SYSTEM = DVBS\n\n"},
      {"no channel number", "m3u", "m3u", "#EXTM3U\n#EXTINF:-1 group-title=\"Web\",Radio Eins\nudp://@239.2.2.2:5000\n",
       "#EXTM3U\n#EXTINF:-1 tvg-name=\"Radio Eins\" group-title=\"Web\",Radio Eins\nudp://@239.2.2.2:5000\n"},
      // Australia's 7 MHz channels stay 7 MHz; no hierarchy stays none.
      {"a bandwidth of 7 MHz", "dvbv5", "vdr",
       "[ABC HD]\n\tSERVICE_ID = 544\n\tFREQUENCY = 226500000\n\tBANDWIDTH_HZ = 7000000\n\tCODE_RATE_HP = 3/4\n"
       "\tMODULATION = QAM/64\n\tTRANSMISSION_MODE = 8K\n\tGUARD_INTERVAL = 1/16\n\tHIERARCHY = NONE\n"
       "\tDELIVERY_SYSTEM = DVBT\n",
       "ABC HD:226500:B7C34G16M64S0T8Y0:T:0:0:0:0:0:544:0:0:0\n"},
      {"VDR's terrestrial parameters", "vdr", "vdr", "Antenne:474000:B7C23D12G4M16S0T8Y0:T:0:101=2:102:0:0:7:8468:2:0\n",
       "Antenne:474000:B7C23D12G4M16S0T8Y0:T:0:101=2:102:0:0:7:8468:2:0\n"},
      // A video PID whose stream type the source did not give.
      {"no video type", "zap", "vdr", "Kabel Eins:346000000:INVERSION_AUTO:6900000:FEC_3_4:QAM_64:511:512:61\n",
       "Kabel Eins:346000:C34M64:C:6900:511:512:0:0:61:0:0:0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = convert(c.from, c.to, c.input);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.output);
  }
}

// VDR needs the satellite a line is on; a source that does not say it has
// no VDR line to give.
TEST(ConvertOutcomes, AVdrSourceTheInputDoesNotSayIsRefusedUnlessAccepted) {
  const std::string input =
      "[Das Erste HD]\n\tSERVICE_ID = 10301\n\tFREQUENCY = 11494000\n\tPOLARIZATION = HORIZONTAL\n"
      "\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 2/3\n\tMODULATION = PSK/8\n\tDELIVERY_SYSTEM = DVBS2\n";
  auto run = convert("dvbv5", "vdr", input);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("selvane: satellite lines without a position written with source S, which VDR does not "
                         "read (1): [Das Erste HD]\n"),
            std::string::npos)
      << run.err;
  run = convert("dvbv5", "vdr", input, true);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Das Erste HD:11494:HC23M5S1:S:22000:0:0:0:0:10301:0:0:0\n");
}

// A value either passes through as it is, or the change is said.
TEST(ConvertOutcomes, NoValueIsChangedInSilence) {
  const struct {
    const char* what;
    const char* from;
    const char* to;
    std::string input;
    std::string output;  // with --accept-loss
    const char* said;    // the report of the change, or null where nothing changes
  } cases[] = {
      {"a quote in a playlist's attribute", "m3u", "m3u",
       "#EXTM3U\n#EXTINF:-1 tvg-chno=\"4\",Das \"Erste\"\nudp://@239.1.1.4:1234\n",
       "#EXTM3U\n#EXTINF:-1 tvg-chno=\"4\" tvg-name=\"Das 'Erste'\" group-title=\"\",Das \"Erste\"\n"
       "udp://@239.1.1.4:1234\n",
       "names and groups with '\"' written with ' in tvg-name and group-title, an attribute cannot hold '\"' (1): "
       "[Das \"Erste\"]"},
      {"a satellite frequency between whole MHz", "dvbv5", "vdr",
       "[Sky]\n\tFREQUENCY = 11493750\n\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 22000000\n\tDELIVERY_SYSTEM = DVBS\n",
       "Sky:11494:VS0:S:22000:0:0:0:0:0:0:0:0\n",
       "satellite frequencies rounded to whole MHz, as VDR holds them (1): [Sky] 11493750000"},
      {"a cable entry without an inner code", "dvbv5", "dvbv5",
       "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 330000000\n\tSYMBOL_RATE = 6900000\n"
       "\tINNER_FEC = NONE\n\tMODULATION = QAM/256\n",
       "[CHANNEL]\n\tFREQUENCY = 330000000\n"
       "\tSYMBOL_RATE = 6900000\n\tINNER_FEC = NONE\n\tMODULATION = QAM/256\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\n",
       nullptr},
      {"VDR's code rate of none", "vdr", "vdr", "Kabel Eins:346000:C0M64:C:6900:511=2:512:0:0:61:61441:1101:0\n",
       "Kabel Eins:346000:C0M64:C:6900:511=2:512:0:0:61:61441:1101:0\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = convert(c.from, c.to, c.input);
    if (c.said) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find(std::string("selvane: ") + c.said + "\n"), std::string::npos) << run.err;
      run = convert(c.from, c.to, c.input, true);
    }
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.output);
  }
}

// A DVB-T2 multiplex is one a DVB-T tuner cannot lock, whichever format
// says so: the record cannot tune it, and the text formats keep it T2.
TEST(ConvertOutcomes, DvbT2IsTheSameWhicheverFormatSaysIt) {
  const struct {
    const char* from;
    std::string input;
    const char* other;  // a text format it converts to
    std::string output;
  } cases[] = {
      {"vdr", "Antenne HD:538000:B8C23G128M256S1T32Y0:T:0:210=36:220=deu:0:0:1:8468:1:0\n", "dvbv5",
       "[Antenne HD]\n\tSERVICE_ID = 1\n\tNETWORK_ID = 8468\n\tTRANSPORT_ID = 1\n\tVIDEO_PID = 210\n"
       "\tAUDIO_PID = 220\n\tFREQUENCY = 538000000\n\tCODE_RATE_HP = 2/3\n\tMODULATION = QAM/256\n\tVCHANNEL = 1\n"
       "\tBANDWIDTH_HZ = 8000000\n\tGUARD_INTERVAL = 1/128\n\tTRANSMISSION_MODE = 32K\n\tHIERARCHY = NONE\n"
       "\tDELIVERY_SYSTEM = DVBT2\n\n"},
      {"dvbv5",
       "[Antenne HD]\n\tSERVICE_ID = 1\n\tFREQUENCY = 538000000\n\tBANDWIDTH_HZ = 8000000\n\tCODE_RATE_HP = 2/3\n"
       "\tMODULATION = QAM/256\n\tTRANSMISSION_MODE = 32K\n\tGUARD_INTERVAL = 1/128\n\tDELIVERY_SYSTEM = DVBT2\n",
       "vdr", "Antenne HD:538000:B8C23G128M256S1T32:T:0:0:0:0:0:1:0:0:0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    TempDir dir;
    auto run = run_tool({"convert", "-", dir_name(dir), "--from", c.from}, c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("selvane: DVB-T2 and DVB-C2 channels not written, the channel record tunes DVB-T and DVB-C "
                           "only (1): [Antenne HD]\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(dir.exists("Channels.dat"));
    run = convert(c.from, c.other, c.input);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.output);
  }
}

// --from and --to as dvb-format-convert's users type them.
TEST(ConvertOutcomes, FormatsAreNamedInAnyCase) {
  const std::string line = "Kabel Eins:346000:C34M64:C:6900:511=2:512:0:0:61:61441:1101:0\n";
  for (const char* name : {"VDR", "Vdr", "vdr"}) {
    const auto run = run_tool({"convert", "-", "-", "--from", name, "--to", "DVBV5"}, line);
    ASSERT_EQ(run.status, 0) << name << run.err;
    EXPECT_NE(run.out.find("[Kabel Eins]\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("(vdr) to standard output (dvbv5)"), std::string::npos) << run.err;
  }
  const auto zap = run_tool({"convert", "-", "-", "--from", "VDR", "--to", "ZAP"}, line);
  ASSERT_EQ(zap.status, 0) << zap.err;
  EXPECT_EQ(zap.out, "Kabel Eins:346000000:INVERSION_AUTO:6900000:FEC_3_4:QAM_64:511:512:61\n");
  const struct {
    const char* option;
    const char* name;
    const char* said;
  } refused[] = {
      {"--from", "CHANNEL",
       "selvane: --from CHANNEL: not a format of selvane convert (dvb-format-convert's CHANNEL, a list of "
       "transponders to scan, is not a channel list); it reads dat, json, m3u, dvbv5, vdr, zap, zap-dvbv5\n"},
      {"--to", "Xml", "selvane: --to Xml: not a format of selvane convert; it writes dat, json, m3u, dvbv5, vdr, zap, zap-dvbv5\n"},
  };
  for (const auto& c : refused) {
    const bool from = std::string(c.option) == "--from";
    const auto run =
        run_tool({"convert", "-", "-", "--from", from ? c.name : "vdr", "--to", from ? "vdr" : c.name}, line);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err, c.said);
  }
}

}  // namespace
}  // namespace selvane::testing
