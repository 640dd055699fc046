// SPDX-License-Identifier: MIT
// selvane convert to and from the dvbv5 channel file and to VDR's
// channels.conf, and the units the conversions assume.

#include <gtest/gtest.h>

#include <algorithm>

#include "selvane/storage/list.hpp"
#include "sim/dvbv5_plan.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

using ChFormat::List;
using SelvaneEngine::CChannel;

// Runs `selvane convert` between the stored channel list and text formats, mainly dvbv5 and VDR. A
// test saves fixture channels with List::SaveChannelList or writes a text file, runs the tool,
// then compares the messages, the text or the list loaded back. The messages separate values the
// output has no place for, which do not stop a conversion, from values lost or changed, which end
// it with status 1 unless --accept-loss is given. The two case tables drive one loop each, with
// the expected record values beside the input.
std::shared_ptr<CChannel> cable() {
  auto c = std::make_shared<CChannel>();
  c->m_Caption = u"Kabel Eins";
  c->m_ChannelNumber = 9;
  c->m_ID.m_DevID.m_Type = SelvaneEngine::ETunerTypes::DVB_C;
  c->m_ID.m_Frequency = 346000;  // kHz
  c->m_ID.m_SID = 61;
  c->m_SymbolRate = 6900;  // kSym/s
  c->m_Qam = 256;
  c->m_VideoPID = 511;
  return c;
}

TEST(FormatsTool, DvbV5ReadsMixedCaseKeysAndReportsWhatItCannotKeep) {
  TempDir dir;
  dir.write("channels.dvbv5",
            "# made by hand \xE9t\xE9 (Latin-1)\n"
            "[Das Erste HD]\n"
            "\tservice_id = 10301\n"
            "\tNetwork_Id = 1\n"
            "\tTRANSPORT_ID = 1019\n"
            "\tVIDEO_PID = 5101\n"
            "\tAudio_Pid = 5102 5103\n"
            "\tPID_06 = 5104\n"
            "\tFrequency = 11494000\n"
            "\tSYMBOL_RATE = 22000000\n"
            "\tinner_fec = 2/3\n"
            "\tPOLARIZATION = vertical\n"
            "\tSAT_NUMBER = 1\n"
            "\tFAVOURITE_COLOUR = blue\n"
            "\tDELIVERY_SYSTEM = dvbs2\n"
            "[Antenne]\n"
            "\tSERVICE_ID = 7\n"
            "\tFREQUENCY = 474000000\n"
            "\tBANDWIDTH_HZ = 8000000\n"
            "\tGUARD_INTERVAL = 1/4\n"
            "\tDELIVERY_SYSTEM = DVBT\n"
            "[Over the air]\n"
            "\tDELIVERY_SYSTEM = ATSC\n");
  const auto run = run_tool({"convert", name_in(dir, "channels.dvbv5"), dir_name(dir), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole text is compared, so the order of the reports is fixed as well: the charset note,
  // what reading dropped, what writing dropped, then the summary. The five report lines with a
  // count of 1 add up to the 3 values left out and the 2 lost or changed. The skipped ATSC entry
  // is not among the "2 of 2 channels".
  EXPECT_EQ(run.err,
            "selvane: " + name_in(dir, "channels.dvbv5") +
                ": not UTF-8 (byte 15); read as ISO-8859-1 (--charset names another)\n"
            "selvane: PID_* not kept, the channel record has no place for it (1): line 8 [Das Erste HD] PID_06 = 5104\n"
            "selvane: keys the tool does not know not kept (1): line 14 [Das Erste HD] FAVOURITE_COLOUR = blue\n"
            "selvane: entries skipped, a delivery system the channel record has no place for (1): line 23 "
            "[Over the air] ATSC\n"
            "selvane: bandwidths not written, the channel record has no place for them (1): [Antenne]\n"
            "selvane: guard intervals not written, the channel record has no place for them (1): [Antenne]\n"
            "selvane: wrote 2 of 2 channels from " + name_in(dir, "channels.dvbv5") + " (dvbv5) to " +
                dir_name(dir) + " (dat); 3 values left out (no place for them in the output), 2 values lost or "
                "changed\n");
  const auto loaded = List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 2u);
  const CChannel& sat = *(*loaded)[0];
  EXPECT_EQ(sat.m_Caption, u"Das Erste HD");
  EXPECT_EQ(sat.m_ID.m_DevID.m_Type, SelvaneEngine::ETunerTypes::DVB_S);
  // The file says "dvbs2" in lower case, so values as well as keys are matched without regard to
  // case.
  EXPECT_TRUE(sat.m_bIsDVB_S2);
  EXPECT_EQ(sat.m_ID.m_SID, 10301);
  EXPECT_EQ(sat.m_ID.m_NID, 1);
  EXPECT_EQ(sat.m_ID.m_TID, 1019);
  EXPECT_EQ(sat.m_ID.m_LNB, 1);
  EXPECT_EQ(sat.m_ID.m_Frequency, 11494000);  // kHz in the file, kHz assumed in the record
  // The file gives symbols per second and the record holds thousands of them: 22000000 becomes
  // 22000.
  EXPECT_EQ(sat.m_SymbolRate, 22000);
  EXPECT_EQ(sat.m_FEC, SelvaneEngine::EFecValues::FEC_2_3);
  EXPECT_TRUE(sat.m_IsVertPol);
  EXPECT_EQ(sat.m_VideoPID, 5101);
  ASSERT_TRUE(sat.m_LngStreams);
  // AUDIO_PID lists two PIDs on one line, and each becomes a stream of its own, in the order of
  // the file.
  ASSERT_EQ(sat.m_LngStreams->size(), 2u);
  EXPECT_EQ((*sat.m_LngStreams)[1].m_Pid, 5103);
  const CChannel& terrestrial = *(*loaded)[1];
  EXPECT_EQ(terrestrial.m_ID.m_DevID.m_Type, SelvaneEngine::ETunerTypes::DVB_T);
  EXPECT_EQ(terrestrial.m_ID.m_Frequency, 474000);  // Hz in the file
}

TEST(FormatsTool, DvbV5RoundTripKeepsTheTuningFields) {
  TempDir dir, back;
  // The IPTV channel has no dvbv5 entry, so three channels go in and two come back; --accept-loss
  // is what lets the first conversion finish.
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {satellite_tv(), cable(), iptv_tv()}));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "dvb_channel.conf"), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("channels that are neither satellite, cable nor terrestrial have no dvbv5 entry (1)"),
            std::string::npos);
  // FREQUENCY changes its unit with the delivery system: the satellite's 11494000 stays in kHz,
  // while the cable's 346000 kHz is written as 346000000 Hz. The cable fixture has no audio
  // stream, and its section has no AUDIO_PID line.
  EXPECT_EQ(dir.read("dvb_channel.conf"),
            "[Das Erste HD]\n"
            "\tSERVICE_ID = 10301\n\tNETWORK_ID = 1\n\tTRANSPORT_ID = 1019\n\tVIDEO_PID = 5101\n"
            "\tAUDIO_PID = 5102\n\tFREQUENCY = 11494000\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 2/3\n"
            "\tPOLARIZATION = HORIZONTAL\n\tSAT_NUMBER = 0\n\tVCHANNEL = 1\n\tDELIVERY_SYSTEM = DVBS2\n\n"
            "[Kabel Eins]\n"
            "\tSERVICE_ID = 61\n\tNETWORK_ID = 0\n\tTRANSPORT_ID = 0\n\tVIDEO_PID = 511\n"
            "\tFREQUENCY = 346000000\n\tSYMBOL_RATE = 6900000\n\tINNER_FEC = AUTO\n\tMODULATION = QAM/256\n"
            "\tVCHANNEL = 9\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\n");
  // No --accept-loss on the way back: the tool must be able to read everything it wrote without
  // losing a value.
  run = run_tool({"convert", name_in(dir, "dvb_channel.conf"), dir_name(back)});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto loaded = List::LoadChannelList(back.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 2u);
  const auto original = cable();
  const CChannel& c = *(*loaded)[1];
  EXPECT_EQ(c.m_ID.m_Frequency, original->m_ID.m_Frequency);
  EXPECT_EQ(c.m_SymbolRate, original->m_SymbolRate);
  EXPECT_EQ(c.m_Qam, original->m_Qam);
  EXPECT_EQ(c.m_ChannelNumber, original->m_ChannelNumber);
  EXPECT_EQ((*loaded)[0]->m_ID.m_SID, 10301);
  EXPECT_EQ((*loaded)[0]->m_FEC, SelvaneEngine::EFecValues::FEC_2_3);
}

// One modulation of each kind of tuner, as the engine numbers it, with the
// name a dvbv5 file gives it.
struct modulation_case {
  SelvaneEngine::ETunerTypes type;
  // Goes into m_bIsDVB_S2, which is separate from the tuner type: both generations of satellite
  // channel are DVB_S there.
  bool dvb_s2;
  // The number has a meaning only together with the tuner type: QPSK is 2 on a satellite and 4 on
  // a terrestrial tuner, while 4 on a satellite is APSK/16.
  std::uint32_t qam;
  const char* name;
};

// The four satellite rows must stay first. The simulated engine's plan holds only satellite
// entries, and the last loop of the test compares entry i of the plan with row i of this table.
const modulation_case modulation_cases[] = {
    {SelvaneEngine::ETunerTypes::DVB_S, false, 2, "QPSK"},   {SelvaneEngine::ETunerTypes::DVB_S, true, 3, "PSK/8"},
    {SelvaneEngine::ETunerTypes::DVB_S, true, 4, "APSK/16"}, {SelvaneEngine::ETunerTypes::DVB_S, true, 5, "APSK/32"},
    {SelvaneEngine::ETunerTypes::DVB_C, false, 64, "QAM/64"}, {SelvaneEngine::ETunerTypes::DVB_C, false, 128, "QAM/128"},
    {SelvaneEngine::ETunerTypes::DVB_T, false, 4, "QPSK"},   {SelvaneEngine::ETunerTypes::DVB_T, false, 16, "QAM/16"},
};

// The lines of the section that follows "[name]\n" in a dvbv5 text.
std::string section_of(const std::string& text, const std::string& name) {
  const std::size_t start = text.find("[" + name + "]\n");
  if (start == std::string::npos) return {};
  // A blank line ends a section. The length includes the first of the two line breaks, so the last
  // key line keeps its own and a search for "key = value\n" can match it. For "[A]\n\tK = 1\n\n"
  // the pair is found at 10, and 11 characters are returned, heading included. Without a blank
  // line the section runs to the end of the text.
  const std::size_t end = text.find("\n\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
}

TEST(FormatsTool, DvbV5ModulationsKeepTheEngineNumbersBothWays) {
  TempDir dir, back;
  ChFormat::ChannelList channels;
  for (std::size_t i = 0; i < std::size(modulation_cases); ++i) {
    const modulation_case& m = modulation_cases[i];
    auto c = std::make_shared<CChannel>();
    // The captions run from "Modulation A" to "Modulation H", so that each section can be looked
    // up by its own heading in the text.
    c->m_Caption = u"Modulation " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    c->m_ID.m_DevID.m_Type = m.type;
    const bool satellite = m.type == SelvaneEngine::ETunerTypes::DVB_S;
    // Each channel gets a frequency of its own, in kHz: row 1 is at 10708000 and row 4 at 474000 +
    // 32000 = 506000. A mix-up of two channels would show in the comparison after the round trip.
    c->m_ID.m_Frequency = (satellite ? 10700000 : 474000) + static_cast<std::int32_t>(i) * 8000;
    c->m_ID.m_SID = static_cast<std::uint16_t>(100 + i);
    c->m_SymbolRate = 27500 - static_cast<std::int32_t>(i);
    // Only satellite rows are ever vertical, here the first and the third, so the flag is expected
    // to come back false for cable and terrestrial channels.
    c->m_IsVertPol = satellite && i % 2 == 0;
    c->m_bIsDVB_S2 = m.dvb_s2;
    c->m_FEC = i % 2 == 0 ? SelvaneEngine::EFecValues::FEC_3_4 : SelvaneEngine::EFecValues::FEC_5_6;
    c->m_Qam = m.qam;
    channels.push_back(c);
  }
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), channels));
  // Run without --accept-loss, so a modulation the writer could not name would end this with
  // status 1.
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.dvbv5")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = dir.read("channels.dvbv5");
  for (std::size_t i = 0; i < std::size(modulation_cases); ++i) {
    const std::string name = "Modulation " + std::string(1, static_cast<char>('A' + i));
    EXPECT_NE(section_of(text, name).find(std::string("\tMODULATION = ") + modulation_cases[i].name + "\n"),
              std::string::npos)
        << name << ":\n" << section_of(text, name);
  }
  run = run_tool({"convert", name_in(dir, "channels.dvbv5"), dir_name(back)});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto loaded = List::LoadChannelList(back.prefix());
  ASSERT_TRUE(loaded);
  // The loops index the table and the original channels by the position in the loaded list, so the
  // sizes have to agree first.
  ASSERT_EQ(loaded->size(), std::size(modulation_cases));
  for (std::size_t i = 0; i < loaded->size(); ++i) {
    EXPECT_EQ((*loaded)[i]->m_Qam, modulation_cases[i].qam) << modulation_cases[i].name;
    EXPECT_EQ((*loaded)[i]->m_IsVertPol, channels[i]->m_IsVertPol) << modulation_cases[i].name;
    EXPECT_EQ((*loaded)[i]->m_ID.m_Frequency, channels[i]->m_ID.m_Frequency) << modulation_cases[i].name;
    EXPECT_EQ((*loaded)[i]->m_FEC, channels[i]->m_FEC) << modulation_cases[i].name;
  }
  // The simulated engine reads the satellite entries of the same file to the same numbers.
  const sim::dvbv5_plan plan = sim::parse_dvbv5_plan(text);
  // Entry i of the plan is row i of the table only while the satellite rows lead it and number
  // four.
  ASSERT_EQ(plan.entries.size(), 4u);
  for (std::size_t i = 0; i < plan.entries.size(); ++i)
    EXPECT_EQ(plan.entries[i].transponder.qam, modulation_cases[i].qam) << modulation_cases[i].name;
}

// One dvbv5 entry and what the record keeps of it: `loss` is the start of
// the one report line it gives, or null for none.
struct partial_case {
  const char* what;
  std::string keys;
  // Compared only as a prefix, so a row may stop before the count closes, as those ending in "(1"
  // do.
  const char* loss;
  // The m_Qam expected in the loaded record; it is 0 where the entry names no modulation, leaves
  // it to the tuner, or names one that cannot be kept.
  std::uint32_t qam;
  bool vertical;
  SelvaneEngine::EFecValues fec;
  std::int32_t frequency;  // kHz
};

std::string satellite_entry(const std::string& system, const std::string& more) {
  return "\tDELIVERY_SYSTEM = " + system + "\n\tFREQUENCY = 11494000\n\tSYMBOL_RATE = 22000000\n" + more;
}

// Rows with a null loss must convert without a report, which draws the line between a real setting
// and one that only says "automatic": STREAM_ID 5 is reported, 0 and 4294967295 are not. 522000500
// Hz is 522000.5 kHz and rounds up to 522001. VIDEO_PID 9000 is refused because 13 bits reach only
// to 8191. A modulation of the wrong kind of tuner leaves m_Qam at 0, while the channel itself is
// still stored.
const partial_case partial_cases[] = {
    {"8PSK", satellite_entry("DVBS2", "\tMODULATION = PSK/8\n\tPOLARIZATION = VERTICAL\n"), nullptr, 3, true,
     SelvaneEngine::EFecValues::FEC_AUTO, 11494000},
    {"left as horizontal", satellite_entry("DVBS", "\tMODULATION = QPSK\n\tPOLARIZATION = LEFT\n"),
     "POLARIZATION LEFT and RIGHT kept as HORIZONTAL and VERTICAL, the channel record has no circular polarisation (1",
     2, false, SelvaneEngine::EFecValues::FEC_AUTO, 11494000},
    {"right as vertical", satellite_entry("DVBS2", "\tPOLARIZATION = R\n\tINNER_FEC = 8/9\n"),
     "POLARIZATION LEFT and RIGHT kept as HORIZONTAL and VERTICAL, the channel record has no circular polarisation (1",
     0, true, SelvaneEngine::EFecValues::FEC_8_9, 11494000},
    {"QAM on a satellite", satellite_entry("DVBS2", "\tMODULATION = QAM/64\n"),
     "MODULATION values not kept, not a value the channel record can hold (1): line 5 [Entry] QAM/64", 0, false,
     SelvaneEngine::EFecValues::FEC_AUTO, 11494000},
    {"APSK on cable", "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 346000000\n\tMODULATION = APSK/16\n",
     "MODULATION values not kept, not a value the channel record can hold (1)", 0, false,
     SelvaneEngine::EFecValues::FEC_AUTO, 346000},
    {"roll-off", satellite_entry("DVBS2", "\tROLLOFF = 25\n"),
     "roll-offs not written, the channel record has no place for them (1): [Entry]", 0, false,
     SelvaneEngine::EFecValues::FEC_AUTO, 11494000},
    {"pilot", satellite_entry("DVBS2", "\tPILOT = ON\n"), "pilots not written, the channel record has no place for them (1)",
     0, false, SelvaneEngine::EFecValues::FEC_AUTO, 11494000},
    {"stream id", satellite_entry("DVBS2", "\tSTREAM_ID = 5\n"),
     "stream ids not written, the channel record has no place for them (1)", 0, false, SelvaneEngine::EFecValues::FEC_AUTO,
     11494000},
    {"values that leave it to the tuner",
     satellite_entry("DVBS2", "\tMODULATION = QAM/AUTO\n\tPILOT = auto\n\tROLLOFF = AUTO\n\tINVERSION = AUTO\n"
                              "\tSTREAM_ID = 4294967295\n"),
     nullptr, 0, false, SelvaneEngine::EFecValues::FEC_AUTO, 11494000},
    {"terrestrial QPSK and code rate",
     "\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 522000000\n\tMODULATION = QPSK\n\tCODE_RATE_HP = 3/4\n"
     "\tGUARD_INTERVAL = AUTO\n",
     nullptr, 4, false, SelvaneEngine::EFecValues::FEC_3_4, 522000},
    {"a frequency finer than kHz", "\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 522000500\n",
     "frequencies rounded to the unit of the stored frequencies (--freq-unit) (1): [Entry] 522000500", 0,
     false, SelvaneEngine::EFecValues::FEC_AUTO, 522001},
    // What libdvbv5 writes of an entry that did not say them, and a cable's
    // lack of an inner code: what the record's engine assumes anyway.
    {"libdvbv5's defaults", satellite_entry("DVBS2", "\tSTREAM_ID = 0\n\tROLLOFF = AUTO\n\tINVERSION = AUTO\n"), nullptr, 0,
     false, SelvaneEngine::EFecValues::FEC_AUTO, 11494000},
    {"a cable's inner code of none", "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 346000000\n\tINNER_FEC = NONE\n",
     nullptr, 0, false, SelvaneEngine::EFecValues::FEC_AUTO, 346000},
    {"PIDs are 13 bits", satellite_entry("DVBS", "\tVIDEO_PID = 9000\n"),
     "VIDEO_PID values not kept, not a value the channel record can hold (1): line 5 [Entry] 9000", 0, false,
     SelvaneEngine::EFecValues::FEC_AUTO, 11494000},
    {"a satellite key on cable", "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 346000000\n\tSAT_NUMBER = 2\n",
     "SAT_NUMBER not kept, not a key of the entry's delivery system (1)", 0, false,
     SelvaneEngine::EFecValues::FEC_AUTO, 346000},
};

TEST(FormatsTool, DvbV5ReportsWhatTheRecordKeepsOnlyInPart) {
  for (const partial_case& c : partial_cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("entry.dvbv5", "[Entry]\n" + c.keys);
    // --accept-loss is passed for each row, so that a row with a loss still writes a record whose
    // fields can be checked.
    const auto run = run_tool({"convert", name_in(dir, "entry.dvbv5"), dir_name(dir), "--accept-loss"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string wrote = "selvane: wrote 1 of 1 channels";
    if (c.loss) {
      // rfind with position 0 can match only at the start of the text, which makes this a "starts
      // with" test: nothing may come before the expected report.
      EXPECT_EQ(run.err.rfind(std::string("selvane: ") + c.loss, 0), 0u) << run.err;
      EXPECT_NE(run.err.find("\n" + wrote), std::string::npos) << run.err;
      // Two line breaks mean one report and the summary; a second report about the same entry
      // would fail here.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    } else {
      // With nothing lost the summary comes first, so any report ahead of it fails the row.
      EXPECT_EQ(run.err.rfind(wrote, 0), 0u) << run.err;
    }
    const auto loaded = List::LoadChannelList(dir.prefix());
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    const CChannel& channel = *loaded->front();
    EXPECT_EQ(channel.m_Qam, c.qam);
    EXPECT_EQ(channel.m_IsVertPol, c.vertical);
    EXPECT_EQ(channel.m_FEC, c.fec);
    EXPECT_EQ(channel.m_ID.m_Frequency, c.frequency);
  }
}

TEST(FormatsTool, DvbV5WriterReportsNumbersItCannotName) {
  TempDir dir;
  auto odd_qam = cable();
  // A ] inside the name would end the heading early, so the writer puts ) in its place. The first
  // report shows the stored name; the modulation report shows the altered one, "Odd [Qam)".
  odd_qam->m_Caption = u"Odd [Qam]";
  odd_qam->m_Qam = 2;  // a satellite's QPSK, not a cable number
  auto odd_fec = satellite_tv();
  odd_fec->m_Qam = 9;
  // This rate has no dvbv5 name, so the report can only give the engine's number for it, the 7 in
  // the expected text.
  odd_fec->m_FEC = SelvaneEngine::EFecValues::FEC_5_11;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {odd_qam, odd_fec}));
  const auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.dvbv5")});
  EXPECT_EQ(run.status, 1);
  // The 4 values that stop the conversion are one altered name, two modulations and one FEC rate.
  // The lines that say dvbv5 has no place for something are listed too but not counted among them.
  EXPECT_EQ(run.err,
            "selvane: names with ] or a line break written with ) or a space (1): [Odd [Qam]]\n"
            "selvane: modulations that have no dvbv5 name not written (2): [Odd [Qam)] Qam 2; "
            "[Das Erste HD] Qam 9\n"
            // What the satellite fixture holds beyond dvbv5's keys.
            "selvane: providers not written, dvbv5 has no place for them (1): [Das Erste HD]\n"
            "selvane: network names not written, dvbv5 has no place for them (1): [Das Erste HD]\n"
            "selvane: subtitle, teletext and CA entries not written, dvbv5 has no place for them (1): [Das Erste HD]\n"
            "selvane: stream languages not written, dvbv5 has no place for them (1): [Das Erste HD]\n"
            "selvane: teletext, PCR, PMT and ECM PIDs not written, dvbv5 has no place for them (1): [Das Erste HD]\n"
            "selvane: satellite positions not written, dvbv5 has no place for them (1): [Das Erste HD]\n"
            "selvane: tuner device and PCR ids not written, dvbv5 has no place for them (1): [Das Erste HD]\n"
            "selvane: FEC rates that have no dvbv5 name not written (1): [Das Erste HD] 7\n"
            "selvane: nothing written: 4 values would be lost or changed (listed above); --accept-loss writes " +
                name_in(dir, "channels.dvbv5") + " without them\n");
  // The refusal comes before any output: not even a partial file may be left behind.
  EXPECT_FALSE(dir.exists("channels.dvbv5"));
}

// What the player keeps of a channel beside its tuning has no place in a
// text format: each field is listed by every writer, never dropped unsaid,
// and the list is written without it.
TEST(FormatsTool, WhatThePlayerKeepsOfAChannelIsListedByEveryTextWriter) {
  struct Field {
    // The opening words of the expected report, so it must match the tool's wording exactly.
    const char* kind;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(CChannel& c);
  };
  const Field fields[] = {
      {"adult flags", [](CChannel& c) { c.m_AdultChannel = true; }},
      {"channel masks", [](CChannel& c) { c.m_ChannelMask = 0x24; }},
      {"chosen audio and subtitle streams", [](CChannel& c) { c.m_CurrentSubtitle = 3; }},
      {"update permissions", [](CChannel& c) { c.m_IsCanUpdate = true; }},
      {"ratio values", [](CChannel& c) { c.m_Ratio = 0x10009; }},
      {"signal quality and level readings", [](CChannel& c) { c.m_Level = 57; }},
      {"service status bits other than scrambled", [](CChannel& c) { c.m_ServiceStatus = 4; }},
      {"tuner device and PCR ids", [](CChannel& c) { c.m_ID.m_DevID.m_DllID = 0x5EL; }},
  };
  struct Format {
    // The tool picks the format by the file name, and the ending alone does not settle it:
    // channels.conf gives VDR lines, while dvb_channel.conf in the round trip gives dvbv5.
    const char* file;
    const char* says;
    // Makes the base channel. It must hold none of the listed fields itself, or the count in the
    // report would be 2 and not 1. satellite_tv would not do, since it carries tuner device or PCR
    // ids.
    std::shared_ptr<CChannel> (*channel)();
  };
  const Format formats[] = {{"out.dvbv5", "dvbv5", cable},
                            {"channels.conf", "a VDR line", cable},
                            {"out.zap", "a ZAP line", cable},
                            {"out.m3u", "a playlist", iptv_tv}};
  for (const Format& format : formats) {
    for (const Field& field : fields) {
      SCOPED_TRACE(std::string(format.file) + ": " + field.kind);
      TempDir dir;
      auto plain = format.channel();
      // A second channel from the same maker, so that setting the field leaves `plain` as it was.
      auto marked = format.channel();
      marked->m_Caption = u"Marked";
      ++marked->m_ChannelNumber;  // VDR numbers by place: one after the other
      field.set(*marked);
      ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {plain, marked}));
      // Said, and left out: the output has no place for it.
      const auto run = run_tool({"convert", dir_name(dir), name_in(dir, format.file)});
      // Status 0 without --accept-loss: a field the format has no place for is reported but does
      // not stop the conversion.
      EXPECT_EQ(run.status, 0) << run.err;
      const std::string line = std::string("selvane: ") + field.kind + " not written, " + format.says +
                               " has no place for them (1): [Marked]\n";
      EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("wrote 2 of 2 channels"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("values left out (no place for them in the output)"), std::string::npos) << run.err;
      // Only the field is left out; the channel that carries it must still be in the output.
      EXPECT_NE(dir.read(format.file).find("Marked"), std::string::npos);
    }
  }
}

TEST(FormatsTool, VdrLinesPerDeliverySystem) {
  TempDir dir, back;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {satellite_tv(), cable(), iptv_radio()}));
  const auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.conf"), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The two frequencies use different units: the satellite's 11494000 kHz is written as 11494 in
  // MHz, the cable's 346000 stays in kHz. C23 carries the satellite's code rate of 2/3 and M256
  // the cable's modulation. The IPTV channel has no line.
  EXPECT_EQ(dir.read("channels.conf"),
            // The CA entry names no CA system (0), so the channel counts as free; the
            // cable channel's number 9 needs a separator that moves the numbering on.
            "Das Erste HD;ARD:11494:HC23M999N999O0S1:S19.2E:22000:5101=2:5102=deu:0:0:10301:1:1019:0\n"
            ":@9\n"
            "Kabel Eins:346000:C999M256:C:6900:511=2:0:0:0:61:0:0:0\n");
  ASSERT_EQ(run_tool({"convert", name_in(dir, "channels.conf"), dir_name(back)}).status, 0);
  const auto loaded = List::LoadChannelList(back.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 2u);
  // The 9 comes from the ":@9" line; by place alone this would be channel 2. The separator must
  // not be loaded as a channel itself.
  EXPECT_EQ((*loaded)[1]->m_ChannelNumber, 9);
  EXPECT_EQ((*loaded)[1]->m_Qam, 256u);
}

TEST(FormatsTool, UnitsCanBeNamedOrGuessed) {
  TempDir dir;
  auto mhz = cable();
  // The record does not say which unit it uses. Read as the default kHz, 346 would come out as
  // 346000 Hz; read as MHz it gives the expected 346000000.
  mhz->m_ID.m_Frequency = 346;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {mhz}));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "named.dvbv5"), "--freq-unit", "mhz"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(dir.read("named.dvbv5").find("FREQUENCY = 346000000\n"), std::string::npos);
  run = run_tool({"convert", dir_name(dir), name_in(dir, "guessed.dvbv5"), "--guess-units"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Guessing must lead to the same units as naming them, so the two files are equal in full. The
  // guess rests on the largest value of each field, 346 and 6900 here, and the message shows both
  // so that a user can judge it.
  EXPECT_EQ(dir.read("guessed.dvbv5"), dir.read("named.dvbv5"));
  EXPECT_NE(run.err.find("guessed units: frequency mhz (largest value 346), symbol rate ksym (largest value 6900)"),
            std::string::npos)
      << run.err;
  // The help text has to state the default that applies when neither --freq-unit nor --guess-units
  // is given.
  run = run_tool({"convert", "--help"});
  EXPECT_NE(run.out.find("assumes the frequency in kHz"), std::string::npos);
}

}  // namespace
}  // namespace selvane::testing
