// selvane convert to and from the dvbv5 channel file and to VDR's
// channels.conf, and the units the conversions assume.

#include <gtest/gtest.h>

#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

using ChFormat::List;
using SelvaneEngine::CChannel;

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
  EXPECT_EQ(run.err,
            "selvane: " + name_in(dir, "channels.dvbv5") +
                ": not UTF-8 (byte 15); read as ISO-8859-1 (--charset names another)\n"
            "selvane: PID_* not kept, the channel record has no place for it (1): line 8 [Das Erste HD] PID_06 = 5104\n"
            "selvane: keys the tool does not know not kept (1): line 14 [Das Erste HD] FAVOURITE_COLOUR = blue\n"
            "selvane: BANDWIDTH_HZ not kept, the channel record has no place for it (1): line 19 [Antenne] "
            "BANDWIDTH_HZ = 8000000\n"
            "selvane: GUARD_INTERVAL not kept, the channel record has no place for it (1): line 20 [Antenne] "
            "GUARD_INTERVAL = 1/4\n"
            "selvane: entries skipped, a delivery system the channel record has no place for (1): line 23 "
            "[Over the air] ATSC\n"
            "selvane: wrote 2 of 2 channels from " + name_in(dir, "channels.dvbv5") + " (dvbv5) to " +
                dir_name(dir) + " (dat)\n");
  const auto loaded = List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 2u);
  const CChannel& sat = *(*loaded)[0];
  EXPECT_EQ(sat.m_Caption, u"Das Erste HD");
  EXPECT_EQ(sat.m_ID.m_DevID.m_Type, SelvaneEngine::ETunerTypes::DVB_S);
  EXPECT_TRUE(sat.m_bIsDVB_S2);
  EXPECT_EQ(sat.m_ID.m_SID, 10301);
  EXPECT_EQ(sat.m_ID.m_NID, 1);
  EXPECT_EQ(sat.m_ID.m_TID, 1019);
  EXPECT_EQ(sat.m_ID.m_LNB, 1);
  EXPECT_EQ(sat.m_ID.m_Frequency, 11494000);  // kHz in the file, kHz assumed in the record
  EXPECT_EQ(sat.m_SymbolRate, 22000);
  EXPECT_EQ(sat.m_FEC, SelvaneEngine::EFecValues::FEC_2_3);
  EXPECT_TRUE(sat.m_IsVertPol);
  EXPECT_EQ(sat.m_VideoPID, 5101);
  ASSERT_TRUE(sat.m_LngStreams);
  ASSERT_EQ(sat.m_LngStreams->size(), 2u);
  EXPECT_EQ((*sat.m_LngStreams)[1].m_Pid, 5103);
  const CChannel& terrestrial = *(*loaded)[1];
  EXPECT_EQ(terrestrial.m_ID.m_DevID.m_Type, SelvaneEngine::ETunerTypes::DVB_T);
  EXPECT_EQ(terrestrial.m_ID.m_Frequency, 474000);  // Hz in the file
}

TEST(FormatsTool, DvbV5RoundTripKeepsTheTuningFields) {
  TempDir dir, back;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {satellite_tv(), cable(), iptv_tv()}));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "dvb_channel.conf"), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("channels that are neither satellite, cable nor terrestrial have no dvbv5 entry (1)"),
            std::string::npos);
  EXPECT_EQ(dir.read("dvb_channel.conf"),
            "[Das Erste HD]\n"
            "\tSERVICE_ID = 10301\n\tNETWORK_ID = 1\n\tTRANSPORT_ID = 1019\n\tVIDEO_PID = 5101\n"
            "\tAUDIO_PID = 5102\n\tFREQUENCY = 11494000\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 2/3\n"
            "\tPOLARIZATION = HORIZONTAL\n\tSAT_NUMBER = 0\n\tVCHANNEL = 1\n\tDELIVERY_SYSTEM = DVBS2\n\n"
            "[Kabel Eins]\n"
            "\tSERVICE_ID = 61\n\tNETWORK_ID = 0\n\tTRANSPORT_ID = 0\n\tVIDEO_PID = 511\n"
            "\tFREQUENCY = 346000000\n\tSYMBOL_RATE = 6900000\n\tINNER_FEC = AUTO\n\tMODULATION = QAM/256\n"
            "\tVCHANNEL = 9\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\n");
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

TEST(FormatsTool, VdrLinesPerDeliverySystem) {
  TempDir dir, back;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {satellite_tv(), cable(), iptv_radio()}));
  const auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.conf"), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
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
  EXPECT_EQ((*loaded)[1]->m_ChannelNumber, 9);
  EXPECT_EQ((*loaded)[1]->m_Qam, 256u);
}

TEST(FormatsTool, UnitsCanBeNamedOrGuessed) {
  TempDir dir;
  auto mhz = cable();
  mhz->m_ID.m_Frequency = 346;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {mhz}));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "named.dvbv5"), "--freq-unit", "mhz"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(dir.read("named.dvbv5").find("FREQUENCY = 346000000\n"), std::string::npos);
  run = run_tool({"convert", dir_name(dir), name_in(dir, "guessed.dvbv5"), "--guess-units"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("guessed.dvbv5"), dir.read("named.dvbv5"));
  EXPECT_NE(run.err.find("guessed units: frequency mhz (largest value 346), symbol rate ksym (largest value 6900)"),
            std::string::npos)
      << run.err;
  run = run_tool({"convert", "--help"});
  EXPECT_NE(run.out.find("assumes the frequency in kHz"), std::string::npos);
}

}  // namespace
}  // namespace selvane::testing
