// SPDX-License-Identifier: MIT
// selvane convert to and from VDR's channels.conf and the ZAP channels.conf
// of szap, czap and tzap; on posix also against dvb-format-convert, which
// reads and writes ZAP and writes VDR.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/storage/list.hpp"
#include "tests/support/peers.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

// The cases name only the fields they set; GCC before 14 warns of every
// member a designated initializer leaves at its default.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 14
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace selvane::testing {
namespace {

using ChFormat::List;
using SelvaneEngine::CChannel;
using SelvaneEngine::CChannelLngStream;
using SelvaneEngine::EFecValues;
using SelvaneEngine::EStreamTypes;
using SelvaneEngine::ETunerTypes;

// What a line gives the channel record; texts in UTF-8, streams as
// "audio 5102 deu", "ac3 5106", "subtitle 5105 ita", "ca 1702".
struct fields {
  // A case names just the fields its line sets. The others are still compared, with the defaults
  // given here, so a value that turns up where none was expected fails the test.
  std::string caption;
  std::string provider;
  ETunerTypes device = ETunerTypes::TUNER_ERROR;
  std::int32_t frequency = 0;  // kHz
  // Tenths of a degree, counted eastwards through the full circle: S19.2E gives 192, and S30.0W
  // gives 3600 - 300 = 3300.
  std::uint16_t position = 0;
  std::int32_t symbol_rate = 0;  // kSym/s
  bool vertical = false;
  bool s2 = false;
  EFecValues fec = EFecValues::FEC_AUTO;
  // For satellite 2 stands for QPSK and 3 for 8PSK; for cable and terrestrial it is the size of
  // the constellation, such as 64 or 256.
  std::uint32_t qam = 0;
  std::uint16_t video = 0;
  // In a VDR line the PID after '+', or the video PID when there is none: 5101+5100 gives 5100,
  // 511 gives 511. A ZAP line has none, and the field stays 0.
  std::uint16_t pcr = 0;
  // Set by the stream type after the video PID: =27, which is H.264, gives true and =2 gives
  // false.
  bool avc = false;
  std::uint16_t teletext = 0;
  std::vector<std::string> streams;
  // Follows the CA field of a VDR line. A value such as FF sets it without adding a "ca" entry to
  // the streams.
  bool scrambled = false;
  std::uint16_t sid = 0;
  std::uint16_t nid = 0;
  std::uint16_t tid = 0;
  // The satellite number of an szap line; a VDR line leaves it 0.
  std::uint16_t lnb = 0;
  // From the line's place or a ":@" separator in VDR; 0 from ZAP, which has no channel numbers.
  std::int32_t number = 0;
};

// Turns the streams into short texts in the order of the record, so one comparison covers type,
// PID, language, order and count, and a failure prints readable entries.
std::vector<std::string> streams_of(const CChannel& c) {
  std::vector<std::string> out;
  // A record without a stream list counts the same as one with an empty list.
  if (!c.m_LngStreams) return out;
  for (const CChannelLngStream& s : *c.m_LngStreams) {
    const std::string language = utf16_to_utf8(s.m_LanguageID.GetLanguageID());
    switch (s.m_StreamType) {
      case EStreamTypes::EST_AUDIO: out.push_back("audio " + std::to_string(s.m_Pid)); break;
      case EStreamTypes::EST_AC3_AUDIO: out.push_back("ac3 " + std::to_string(s.m_Pid)); break;
      case EStreamTypes::EST_SUBTITLE: out.push_back("subtitle " + std::to_string(s.m_Pid)); break;
      case EStreamTypes::EST_CA_SYSTEM: {
        char hex[8];
        // Upper case hexadecimal without leading zeros, as the CA ids stand in a VDR line: 1702,
        // D95. A longer number would be cut to the buffer, not written past it.
        std::snprintf(hex, sizeof hex, "%X", s.GetCaType());
        out.push_back(std::string("ca ") + hex);
        // Goes on to the next stream and so skips the language below, which a CA entry does not
        // show.
        continue;
      }
      // No case expects "other", so a stream of an unforeseen type shows up as a difference.
      default: out.push_back("other " + std::to_string(s.m_Pid)); break;
    }
    // Without a language not even the blank is added: ZAP streams read as "audio 120".
    if (!language.empty()) out.back().append(" ").append(language);
  }
  return out;
}

// Uses EXPECT throughout, so one run reports every field that differs. The checks do not name the
// channel; callers set a SCOPED_TRACE for that.
void expect_fields(const CChannel& c, const fields& f) {
  // A missing text and an empty one count as equal here, for the caption as for the provider.
  EXPECT_EQ(utf16_to_utf8(c.m_Caption.value_or(u"")), f.caption);
  EXPECT_EQ(utf16_to_utf8(c.m_ProviderLabel.value_or(u"")), f.provider);
  EXPECT_EQ(c.m_ID.m_DevID.m_Type, f.device);
  EXPECT_EQ(c.m_ID.m_Frequency, f.frequency);
  EXPECT_EQ(c.m_ID.m_SatPosition, f.position);
  EXPECT_EQ(c.m_SymbolRate, f.symbol_rate);
  EXPECT_EQ(c.m_IsVertPol, f.vertical);
  EXPECT_EQ(c.m_bIsDVB_S2, f.s2);
  EXPECT_EQ(c.m_FEC, f.fec);
  EXPECT_EQ(c.m_Qam, f.qam);
  EXPECT_EQ(c.m_VideoPID, f.video);
  EXPECT_EQ(c.m_PCR_PID, f.pcr);
  EXPECT_EQ(c.m_bIsAvcVideo, f.avc);
  EXPECT_EQ(c.m_TeletextPID, f.teletext);
  EXPECT_EQ(streams_of(c), f.streams);
  EXPECT_EQ(c.IsScrambled(), f.scrambled);
  EXPECT_EQ(c.m_ID.m_SID, f.sid);
  EXPECT_EQ(c.m_ID.m_NID, f.nid);
  EXPECT_EQ(c.m_ID.m_TID, f.tid);
  EXPECT_EQ(c.m_ID.m_LNB, f.lnb);
  EXPECT_EQ(c.m_ChannelNumber, f.number);
}

// One line (or a separator and a line) of a channel file, the record it
// gives, what writing that record gives back, and the losses on the way.
struct line_case {
  // Must end in its newline, since check_cases joins the inputs with nothing between them.
  std::string input;
  fields record;
  std::string output;
  // Fragments to be found in the tool's messages. An empty list checks nothing, so it does not
  // prove that there was no loss.
  std::vector<std::string> losses;
};

// Reads the cases' lines as one file of `format` into a channel database and
// writes that database back in the same format: every record is checked
// field by field, the output line by line, and each loss must be listed by
// the reader or the writer.
void check_cases(const std::vector<line_case>& cases, const std::string& format) {
  TempDir dir, db;
  std::string input, output;
  // All cases go into one file, so numbering runs on from one to the next: the separator ":@10" in
  // the third VDR case gives its channel 10 and makes the fourth case 11. Adding or moving a case
  // can change the numbers of those after it.
  for (const auto& c : cases) {
    input += c.input;
    output += c.output;
  }
  dir.write("in", input);
  // --accept-loss is needed in both directions, because a run that loses something would otherwise
  // end with status 1.
  auto run = run_tool({"convert", name_in(dir, "in"), dir_name(db), "--from", format, "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto loaded = List::LoadChannelList(db.prefix());
  ASSERT_TRUE(loaded);
  // Must hold before the loop: it indexes both lists alike, and a skipped line would pair records
  // with the wrong cases.
  ASSERT_EQ(loaded->size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].input);
    expect_fields(*(*loaded)[i], cases[i].record);
  }
  // Kept aside because `run` is used again for the way back, and a loss may be reported on either
  // way.
  const std::string read_losses = run.err;
  run = run_tool({"convert", dir_name(db), "-", "--to", format, "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole output is compared, so a line too many or in another order fails as well.
  EXPECT_EQ(run.out, output);
  for (const auto& c : cases)
    for (const auto& loss : c.losses)
      EXPECT_NE((read_losses + run.err).find(loss), std::string::npos) << loss << "\n" << read_losses << run.err;
}

TEST(VdrTool, LinesReadAndWrittenFieldByField) {
  std::vector<line_case> cases;
  // 11494 MHz becomes 11494000 kHz, and M5 with S1 gives qam 3 and s2. On the way back the
  // roll-off O35 becomes O0, the pilot is written as N999, and the short name "Erste" and the
  // second language "spa" are gone; the cut in the name, the roll-off and the language are each
  // listed as losses.
  cases.push_back(
      {"Das Erste HD,Erste;ARD:11494:HC23M5O35S1:S19.2E:22000:5101+5100=27:5102=deu,5103=eng+spa;5106=fra:5104;"
       "5105=ita:1702,D95:10301:1:1019:0\n",
       {.caption = "Das Erste HD",
        .provider = "ARD",
        .device = ETunerTypes::DVB_S,
        .frequency = 11494000,
        .position = 192,
        .symbol_rate = 22000,
        .vertical = false,
        .s2 = true,
        .fec = EFecValues::FEC_2_3,
        .qam = 3,
        .video = 5101,
        .pcr = 5100,
        .avc = true,
        .teletext = 5104,
        .streams = {"audio 5102 deu", "audio 5103 eng", "ac3 5106 fra", "subtitle 5105 ita", "ca 1702", "ca D95"},
        .scrambled = true,
        .sid = 10301,
        .nid = 1,
        .tid = 1019,
        .number = 1},
       "Das Erste HD;ARD:11494:HC23M5N999O0S1:S19.2E:22000:5101+5100=27:5102=deu,5103=eng;5106=fra:5104;5105=ita:"
       "1702,D95:10301:1:1019:0\n",
       {"short names not written, the channel record has no place for them (1): [Das Erste HD] Erste",
        "roll-offs not written, the channel record has no place for them (1): [Das Erste HD]",
        "second languages of a stream not kept, the channel record holds one a stream (1): line 1 "
        "[Das Erste HD,Erste] 5103=eng+spa"}});
  // ':' stands as '|'; the provider runs from the first ';', the short name
  // from the last ',', here empty; parameters in lower case; west positions.
  cases.push_back({"Radio|Zwei, Eins,;Funk;Haus:12603:vC56:S30.0W:27499:0:620=por@4:0:0:7001:2:3:0\n",
                   {.caption = "Radio:Zwei, Eins",
                    .provider = "Funk;Haus",
                    .device = ETunerTypes::DVB_S,
                    .frequency = 12603000,
                    .position = 3300,
                    .symbol_rate = 27499,
                    .vertical = true,
                    .s2 = false,
                    .fec = EFecValues::FEC_5_6,
                    .qam = 2,
                    .streams = {"audio 620 por"},
                    .sid = 7001,
                    .nid = 2,
                    .tid = 3,
                    .number = 2},
                   "Radio|Zwei, Eins,;Funk;Haus:12603:VC56S0:S30W:27499:0:620=por:0:0:7001:2:3:0\n",
                   {"audio stream types (@) not written, the channel record has no place for them (1): "
                    "[Radio:Zwei, Eins] @4"}});
  // A separator moves the numbering on; cable frequencies may be in MHz.
  cases.push_back({":@10 Kabel\nKabel Eins:346:C34M64:C:6900:511=2:512=deu:0:FF:61:61441:1101:0\n",
                   {.caption = "Kabel Eins",
                    .device = ETunerTypes::DVB_C,
                    .frequency = 346000,
                    .symbol_rate = 6900,
                    .fec = EFecValues::FEC_3_4,
                    .qam = 64,
                    .video = 511,
                    .pcr = 511,
                    .streams = {"audio 512 deu"},
                    .scrambled = true,
                    .sid = 61,
                    .nid = 61441,
                    .tid = 1101,
                    .number = 10},
                   ":@10\nKabel Eins:346000:C34M64:C:6900:511=2:512=deu:0:FF:61:61441:1101:0\n",
                   {"group separators not written, the channel record has no place for them (1): [Kabel Eins] :Kabel"}});
  // The frequency comes in Hz and goes out in kHz, 474000000 as 474000; both mean the same to VDR.
  // Guard interval and transmission mode, which the record cannot hold, come back as 999, and the
  // RID 5 comes back as 0. The number is 11 because the case before it was set to 10.
  cases.push_back({"Antenne;Sender:474000000:B7C12D0G4M16S0T8Y0:T:0:101=2:102=fra:0:0:7:8468:2:5\n",
                   {.caption = "Antenne",
                    .provider = "Sender",
                    .device = ETunerTypes::DVB_T,
                    .frequency = 474000,
                    .fec = EFecValues::FEC_1_2,
                    .qam = 16,
                    .video = 101,
                    .pcr = 101,
                    .streams = {"audio 102 fra"},
                    .sid = 7,
                    .nid = 8468,
                    .tid = 2,
                    .number = 11},
                   // No B: the record has no bandwidth, and VDR takes 8 MHz without one. No
                   // hierarchy (Y0) and so no low priority stream (D0): nothing to say.
                   "Antenne;Sender:474000:C12D999G999M16S0T999Y999:T:0:101=2:102=fra:0:0:7:8468:2:0\n",
                   {"bandwidths not written, the channel record has no place for them (1): [Antenne]",
                    "guard intervals not written, the channel record has no place for them (1): [Antenne]",
                    "transmission modes not written, the channel record has no place for them (1): [Antenne]",
                    "radio ids (RID) not written, the channel record has no place for them (1): [Antenne] 5"}});
  check_cases(cases, "vdr");
}

TEST(VdrTool, NamesWithSeparatorsComeBackAsVdrReadsThem) {
  struct name_case {
    std::u16string caption;
    std::u16string provider;
    std::string written;  // the name field
    std::u16string caption_back;
    std::u16string provider_back;
    const char* loss;  // or null
  };
  // The ',' at the end of the first name is an empty short name; without it " Eins" would be read
  // as one. A ':' written as '|' is no loss, since it reads back as ':'. A '|' of the record's own
  // comes back as ':', and a ';' in a caption comes back as ',', so those are listed.
  const name_case cases[] = {
      {u"Radio, Eins", u"", "Radio, Eins,", u"Radio, Eins", u"", nullptr},
      {u"Info: Welt", u"A:B", "Info| Welt;A|B", u"Info: Welt", u"A:B", nullptr},
      {u"Sat.1; Gold", u"P;Q,R", "Sat.1, Gold,;P;Q,R", u"Sat.1, Gold", u"P;Q,R",
       "names with '|' or ';' not written as they are ('|' reads as ':', ';' written as ',') (1): [Sat.1; Gold]"},
      {u"Eins|Zwei", u"X|Y", "Eins|Zwei;X|Y", u"Eins:Zwei", u"X:Y",
       "providers with '|' not written as they are ('|' reads as ':') (1): [Eins|Zwei]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    TempDir dir, back;
    auto channel = std::make_shared<CChannel>();
    channel->m_Caption = c.caption;
    // With no provider the label stays unset, and the name field must then have no ';' at all.
    if (!c.provider.empty()) channel->m_ProviderLabel = c.provider;
    channel->m_ID.m_DevID.m_Type = ETunerTypes::DVB_C;
    channel->m_ID.m_Frequency = 410000;
    channel->m_Qam = 128;
    ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {channel}));
    auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.conf")});
    // The first run goes without --accept-loss, so its status alone tells whether the tool saw a
    // loss: 1 for the rows that name one, 0 for the others.
    EXPECT_EQ(run.status, c.loss ? 1 : 0) << run.err;
    if (c.loss) {
      EXPECT_NE(run.err.find(c.loss), std::string::npos) << run.err;
    }
    run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.conf"), "--accept-loss"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Frequency and modulation are the values set above; the rest of the line is what the writer
    // gives for a record left at its defaults, with 999 for the code rate.
    EXPECT_EQ(dir.read("channels.conf"), c.written + ":410000:C999M128:C:0:0:0:0:0:0:0:0:0\n");
    run = run_tool({"convert", name_in(dir, "channels.conf"), dir_name(back)});
    // Reading the written file needs no --accept-loss: what could be lost was lost in writing.
    ASSERT_EQ(run.status, 0) << run.err;
    const auto loaded = List::LoadChannelList(back.prefix());
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    // A missing caption becomes "?", which no row expects, so it cannot pass for a name.
    EXPECT_EQ((*loaded)[0]->m_Caption.value_or(u"?"), c.caption_back);
    EXPECT_EQ((*loaded)[0]->m_ProviderLabel.value_or(u""), c.provider_back);
  }
}

TEST(VdrTool, NumbersAreGivenBySeparatorsWhereVdrCan) {
  TempDir dir, back;
  ChFormat::ChannelList channels;
  // 5 needs a separator, as numbering starts at 1. 3 is not above 5, so it cannot be given and
  // becomes 6, the one loss. 0 stands for no number and takes 7 without being listed. 12 needs a
  // separator again, because 8 would come next.
  for (const auto& [name, number] :
       {std::pair{u"Fuenf", 5}, std::pair{u"Drei", 3}, std::pair{u"Ohne", 0}, std::pair{u"Zwoelf", 12}}) {
    auto c = std::make_shared<CChannel>();
    c->m_Caption = name;
    c->m_ChannelNumber = number;
    c->m_ID.m_DevID.m_Type = ETunerTypes::DVB_C;
    // Ties each frequency to its number so that the lines can be told apart below: 306000 + 8000 *
    // 5 = 346000 for "Fuenf", 306000 for "Ohne", 402000 for "Zwoelf".
    c->m_ID.m_Frequency = 306000 + 8000 * number;
    c->m_Qam = 64;
    channels.push_back(c);
  }
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), channels));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.conf")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("channel numbers VDR cannot give (not above the number before) written as the next one (1): "
                         "[Drei] 3"),
            std::string::npos)
      << run.err;
  run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.conf"), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Channels stay in the order of the list and are not sorted by number, and a separator is
  // written just where the next number would be wrong.
  EXPECT_EQ(dir.read("channels.conf"),
            ":@5\nFuenf:346000:C999M64:C:0:0:0:0:0:0:0:0:0\nDrei:330000:C999M64:C:0:0:0:0:0:0:0:0:0\n"
            "Ohne:306000:C999M64:C:0:0:0:0:0:0:0:0:0\n:@12\nZwoelf:402000:C999M64:C:0:0:0:0:0:0:0:0:0\n");
  run = run_tool({"convert", name_in(dir, "channels.conf"), dir_name(back)});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto loaded = List::LoadChannelList(back.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 4u);
  // What VDR's way of counting makes of the file: 5, 6 and 7 run on from the first separator, and
  // the second sets 12.
  for (const auto& [i, number] : {std::pair{0, 5}, std::pair{1, 6}, std::pair{2, 7}, std::pair{3, 12}})
    EXPECT_EQ((*loaded)[i]->m_ChannelNumber, number);
}

// With the record in Hz and Sym/s, what the line's units cannot hold is
// listed; VDR takes cable and terrestrial frequencies in Hz as well.
TEST(VdrTool, UnitsTheLinesCannotHoldAreListed) {
  struct unit_case {
    const char* format;
    ETunerTypes device;
    // A signed 32-bit count ends at 2147483647, so in Hz the record holds frequencies up to about
    // 2147 MHz. The satellite rows stay below that with 1849.5 MHz; 11494 MHz would not fit.
    std::int32_t hz;
    std::int32_t sym;
    std::string line;
    const char* loss;  // or null
  };
  // VDR's cable line can carry 346000500 in Hz, so nothing is lost, while 362000000 is written as
  // 362000. A half goes up, 1849500000 Hz to 1850 MHz and 6875500 Sym/s to 6876 kSym/s; 1849400000
  // Hz goes down to 1849.
  const unit_case cases[] = {
      {"vdr", ETunerTypes::DVB_C, 346000500, 6900000, "Kabel:346000500:C999M64:C:6900:0:0:0:0:0:0:0:0\n", nullptr},
      // Rounded to the nearest whole unit, not cut.
      {"vdr", ETunerTypes::DVB_S, 1849500000, 27500000, "Kabel:1850:HC999S0:S0E:27500:0:0:0:0:0:0:0:0\n",
       "satellite frequencies rounded to whole MHz, as VDR holds them (1): [Kabel] 1849500000"},
      {"vdr", ETunerTypes::DVB_S, 1849400000, 27500000, "Kabel:1849:HC999S0:S0E:27500:0:0:0:0:0:0:0:0\n",
       "satellite frequencies rounded to whole MHz, as VDR holds them (1): [Kabel] 1849400000"},
      {"vdr", ETunerTypes::DVB_C, 362000000, 6875500, "Kabel:362000:C999M64:C:6876:0:0:0:0:0:0:0:0\n",
       "symbol rates rounded to whole kSym/s, as VDR holds them (1): [Kabel] 6875500"},
      {"zap-dvbv5", ETunerTypes::DVB_S, 1849500700, 27500000, "Kabel:1849501:H:27500:0:0:0\n",
       "satellite frequencies rounded to whole kHz, as dvb-format-convert reads them (1): [Kabel] 1849500700"},
      {"zap-dvbv5", ETunerTypes::DVB_S, 1849500000, 27500300, "Kabel:1849500:H:27500:0:0:0\n",
       "satellite symbol rates rounded to whole kSym/s, as dvb-format-convert reads them (1): [Kabel] 27500300"},
      // szap's lines are in MHz.
      {"zap", ETunerTypes::DVB_S, 1849500000, 27500000, "Kabel:1850:h:0:27500:0:0:0\n",
       "satellite frequencies rounded to whole MHz, as szap reads them (1): [Kabel] 1849500000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    auto channel = std::make_shared<CChannel>();
    channel->m_Caption = u"Kabel";
    channel->m_ID.m_DevID.m_Type = c.device;
    channel->m_ID.m_Frequency = c.hz;
    channel->m_SymbolRate = c.sym;
    // QPSK for satellite and QAM 64 for cable. The cable lines show it as M64; the satellite lines
    // have no M for it.
    channel->m_Qam = c.device == ETunerTypes::DVB_S ? 2 : 64;
    ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {channel}));
    // The units say how the record's numbers are to be read; the other tests of this file leave
    // them out and hold kHz and kSym/s.
    const auto run = run_tool(
        {"convert", dir_name(dir), "-", "--to", c.format, "--freq-unit", "hz", "--sr-unit", "sym", "--accept-loss"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.line);
    if (c.loss) {
      EXPECT_NE(run.err.find(c.loss), std::string::npos) << run.err;
    } else {
      // With --accept-loss the status is 0 either way, so the absence of a rounding has to be
      // looked for in the messages.
      EXPECT_EQ(run.err.find("rounded to"), std::string::npos) << run.err;
    }
  }
}

TEST(VdrTool, LinesVdrWouldNotReadAreSkippedWithTheirPlace) {
  TempDir dir, db;
  dir.write("channels.conf",
            "# a comment\n"
            "Short:11494:H:S19.2E:22000\n"
            "Iptv:1:S0:I:0:1:2:0:0:1:0:0:0\n"
            "Letter:11494:HZ5S1:S19.2E:22000:1:2:0:0:1:0:0:0\n"
            "Pid:11494:HS0:S19.2E:22000:9000:2:0:0:1:0:0:0\n"
            "Minus:-5:HS0:S19.2E:22000:1:2:0:0:1:0:0:0\n"
            "Ca:11494:HS0:S19.2E:22000:1:2:0:XYZ:1:0:0:0\n"
            "Far:11494:HS0:S190.0E:22000:1:2:0:0:1:0:0:0\n"
            "Good:11494:HS0:S19.2E:22000:1:2:0:0:1:0:0:0\r\n");
  auto run = run_tool({"convert", name_in(dir, "channels.conf"), dir_name(db)});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("lines skipped, not a VDR channel line (1): line 2 [Short]"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("lines skipped, a source the channel record has no place for (1): line 3 [Iptv] I"),
            std::string::npos);
  // Five lines have a bad field, "Letter" to "Far", and the message gives the count and the first
  // three, each with the field at fault and its text.
  EXPECT_NE(run.err.find("lines skipped, a field VDR would not read (5, first 3): line 4 [Letter] parameters HZ5S1; "
                         "line 5 [Pid] VPID 9000; line 6 [Minus] frequency -5"),
            std::string::npos)
      << run.err;
  // Without --accept-loss the tool must stop before it writes, so not even the good line leaves a
  // database behind.
  EXPECT_FALSE(std::filesystem::exists(db.path() / "Channels.dat"));
  run = run_tool({"convert", name_in(dir, "channels.conf"), dir_name(db), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto loaded = List::LoadChannelList(db.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ((*loaded)[0]->m_Caption, u"Good");
  // Skipped lines take no number: "Good" stands on the ninth line and is still channel 1.
  EXPECT_EQ((*loaded)[0]->m_ChannelNumber, 1);
}

// A number is checked against its range before it is scaled: 18446744073709553
// kSym/s times 1000 is past any 64-bit count and would wrap round to 1384.
TEST(VdrTool, NumbersTooLargeToScaleAreRefusedWithTheirField) {
  TempDir dir, db;
  // The second value is the largest signed 64-bit number: it can be read as such, but not
  // multiplied by 1000. The last line shows that a refused rate does not stop the reading.
  dir.write("channels.conf",
            "Rate:11494:HS0:S19.2E:18446744073709553:1:2:0:0:1:0:0:0\n"
            "Wide:11494:HS0:S19.2E:9223372036854775807:1:2:0:0:1:0:0:0\n"
            "Good:11494:HS0:S19.2E:22000:1:2:0:0:1:0:0:0\n");
  const auto run = run_tool({"convert", name_in(dir, "channels.conf"), dir_name(db), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Both numbers are printed as they stood in the file, not as a wrapped or cut value.
  EXPECT_NE(run.err.find("lines skipped, a field VDR would not read (2): line 1 [Rate] symbol rate 18446744073709553; "
                         "line 2 [Wide] symbol rate 9223372036854775807"),
            std::string::npos)
      << run.err;
  const auto loaded = List::LoadChannelList(db.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ((*loaded)[0]->m_Caption, u"Good");
  // 22000 kSym/s is kept as it is, so the range check does not touch ordinary rates.
  EXPECT_EQ((*loaded)[0]->m_SymbolRate, 22000);
}

TEST(ZapTool, LinesPerDeliverySystemReadAndWritten) {
  std::vector<line_case> cases;
  // As dvb-format-convert writes it: kHz and Sym/s.
  cases.push_back({"ZDF:11953000:V:27500000:110:120:28006\n",
                   {.caption = "ZDF",
                    .device = ETunerTypes::DVB_S,
                    .frequency = 11953000,
                    .symbol_rate = 27500,
                    .vertical = true,
                    .qam = 2,
                    .video = 110,
                    .streams = {"audio 120"},
                    .sid = 28006},
                   "ZDF:11953000:V:27500:110:120:28006\n",
                   {}});
  // As szap has it: MHz, the satellite number, kSym/s.
  cases.push_back({"Das Erste:11836:h:1:27499:101:102:28106\n",
                   {.caption = "Das Erste",
                    .device = ETunerTypes::DVB_S,
                    .frequency = 11836000,
                    .symbol_rate = 27499,
                    .vertical = false,
                    .qam = 2,
                    .video = 101,
                    .streams = {"audio 102"},
                    .sid = 28106,
                    .lnb = 1},
                   "Das Erste:11836000:H:27499:101:102:28106\n",
                   {"LNB numbers not written, dvb-format-convert reads no satellite number (1): [Das Erste]"}});
  // The line is in Hz and Sym/s, the record in kHz and kSym/s: 346000000 becomes 346000, and
  // 6900000 becomes 6900. It comes back unchanged, since the record holds each of its values and
  // INVERSION_AUTO is what the writer gives for an unknown inversion.
  cases.push_back({"Kabel Eins:346000000:INVERSION_AUTO:6900000:FEC_3_4:QAM_64:511:512:61\n",
                   {.caption = "Kabel Eins",
                    .device = ETunerTypes::DVB_C,
                    .frequency = 346000,
                    .symbol_rate = 6900,
                    .fec = EFecValues::FEC_3_4,
                    .qam = 64,
                    .video = 511,
                    .streams = {"audio 512"},
                    .sid = 61},
                   "Kabel Eins:346000000:INVERSION_AUTO:6900000:FEC_3_4:QAM_64:511:512:61\n",
                   {}});
  // What the record cannot hold comes back as AUTO: inversion, bandwidth, transmission mode and
  // guard interval, each listed as a loss. FEC_2_3 is the high priority rate and is kept. The
  // video PID of 0 stays 0, with the audio PID beside it.
  cases.push_back(
      {"Antenne:474000000:INVERSION_OFF:BANDWIDTH_7_MHZ:FEC_2_3:FEC_NONE:QAM_16:TRANSMISSION_MODE_8K:"
       "GUARD_INTERVAL_1_4:HIERARCHY_NONE:0:102:7\n",
       {.caption = "Antenne",
        .device = ETunerTypes::DVB_T,
        .frequency = 474000,
        .fec = EFecValues::FEC_2_3,
        .qam = 16,
        .streams = {"audio 102"},
        .sid = 7},
       "Antenne:474000000:INVERSION_AUTO:BANDWIDTH_AUTO:FEC_2_3:FEC_AUTO:QAM_16:TRANSMISSION_MODE_AUTO:"
       "GUARD_INTERVAL_AUTO:HIERARCHY_AUTO:0:102:7\n",
       // No hierarchy and so no low priority stream: nothing to say.
       {"inversions not written, the channel record has no place for them (1): [Antenne]",
        "bandwidths not written, the channel record has no place for them (1): [Antenne]",
        "transmission modes not written, the channel record has no place for them (1): [Antenne]",
        "guard intervals not written, the channel record has no place for them (1): [Antenne]"}});
  // One file mixes satellite, cable and terrestrial lines and both satellite layouts, so the
  // reader has to tell them apart line by line. On the way back both satellite lines take the
  // layout with kHz and an upper case polarisation.
  check_cases(cases, "zap-dvbv5");
}

TEST(ZapTool, WhatALineCannotHoldIsListed) {
  TempDir dir;
  // An ATSC line, a line with too few fields, one whose PID 9000 does not fit into 13 bits, and a
  // good one. The good line does not save the run: the status is still 1.
  dir.write("in.zap",
            "Over the air:57000000:VSB_8:49:52:3\n"
            "Broken:11953000:V:27500000:110\n"
            "Pid:11953000:V:27500000:9000:120:1\n"
            "Kabel:346000000:INVERSION_AUTO:6900000:FEC_3_4:QAM_64:511:512:61\n");
  auto run = run_tool({"convert", name_in(dir, "in.zap"), "-", "--to", "json"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("lines skipped, ATSC has no place in the channel record (1): line 1 [Over the air]"),
            std::string::npos)
      << run.err;
  // Short lines and bad PIDs share one message, with their count and places, whereas ATSC has a
  // message of its own above.
  EXPECT_NE(run.err.find("lines skipped, not a ZAP channel line (2): line 2 [Broken]; line 3 [Pid]"),
            std::string::npos);

  TempDir db;
  // Now the other way, from records to lines: a satellite channel with many values that ZAP lacks,
  // and a radio channel from the network that has no ZAP line at all.
  ASSERT_TRUE(List::SaveChannelList(db.prefix(), {satellite_tv(), iptv_radio()}));
  run = run_tool({"convert", dir_name(db), "-", "--to", "zap-dvbv5"});
  EXPECT_EQ(run.status, 1);
  // A refused run must leave stdout empty, so that a program reading from a pipe does not get part
  // of a list.
  EXPECT_EQ(run.out, "");
  for (const char* kind : {"DVB-S2 not written, a ZAP line cannot say it (1): [Das Erste HD]",
                           "satellite FEC not written", "satellite positions not written", "providers not written",
                           "network names not written", "network and transport stream ids not written",
                           "channel numbers not written", "teletext, PCR, PMT and ECM PIDs not written",
                           "audio languages not written", "subtitle, teletext page and CA entries not written",
                           "channels that are neither satellite, cable nor terrestrial have no ZAP line (1): "
                           "[Radio, Eins]"})
    EXPECT_NE(run.err.find(kind), std::string::npos) << kind << "\n" << run.err;
  run = run_tool({"convert", dir_name(db), "-", "--to", "zap-dvbv5", "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  // One line for two channels, as the radio channel is left out. This layout has the frequency in
  // kHz, 'H' in upper case and no satellite number.
  EXPECT_EQ(run.out, "Das Erste HD:11494000:H:22000:5101:5102:10301\n");
  // szap's layout holds the satellite number, lower case polarisation, MHz.
  run = run_tool({"convert", dir_name(db), "-", "--to", "zap", "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Das Erste HD:11494:h:0:22000:5101:5102:10301\n");
}

#if !defined(_WIN32)

int run_peer(const std::string& command) {
  const int raw = std::system(command.c_str());
  // std::system gives a wait status and not the exit code, so it has to be unpacked. A command
  // that was ended by a signal gives -1, which no exit status can be, and so fails a comparison
  // with 0.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// `command -v` is the shell's own lookup: it ends with 0 when the program is found in PATH,
// without running it.
bool have_dvb_format_convert() { return run_peer("command -v dvb-format-convert > /dev/null 2>&1") == 0; }

// The keys of each [section] of a dvbv5 file.
std::map<std::string, std::map<std::string, std::string>> dvbv5_sections(const std::string& text) {
  // Sections of the same name would share one entry here, so the channels in a compared file need
  // different names.
  std::map<std::string, std::map<std::string, std::string>> out;
  std::string section;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline ends with the text. `start` then becomes one past the size,
    // which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // On a line of blanks find_first_not_of gives npos, and the whole line is erased; the test for
    // an empty line below depends on that.
    line.erase(0, line.find_first_not_of(" \t"));
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // "[Kabel Zwei]" has its ']' at 11, so 10 characters from position 1 give "Kabel Zwei".
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    // Splits at the first " = ", three characters long: "SERVICE_ID = 815" gives the key
    // SERVICE_ID and the value 815. A line without it is passed over, and a key that is repeated
    // keeps its last value.
    const std::size_t equals = line.find(" = ");
    if (equals != std::string::npos) out[section][line.substr(0, equals)] = line.substr(equals + 3);
  }
  return out;
}

// dvb-format-convert reads ZAP one delivery system a file; each case is one
// channel of the system and the keys the peer must read from selvane's line.
// libdvbv5 1.22 reads no polarisation from a ZAP satellite line (it always
// says OFF), so that key is not compared.
TEST(ZapPeer, DvbFormatConvertReadsSelvanesZap) {
  SELVANE_NEEDS_PEER(have_dvb_format_convert(), "dvb-format-convert (Debian package dvb-tools)");
  struct peer_case {
    // Given to the peer with -s, and so spelled as it names its delivery systems.
    const char* system;
    std::shared_ptr<CChannel> channel;
    // Just the keys listed here are compared; others in the peer's file are ignored.
    std::map<std::string, std::string> keys;
  };
  auto sat = std::make_shared<CChannel>();
  sat->m_Caption = u"Sat Eins";
  sat->m_ID.m_DevID.m_Type = ETunerTypes::DVB_S;
  // The three records are in kHz and kSym/s, as elsewhere in this file; the expected keys show the
  // units that the peer writes.
  sat->m_ID.m_Frequency = 12188000;
  sat->m_SymbolRate = 27500;
  sat->m_IsVertPol = true;
  sat->m_Qam = 2;
  sat->m_VideoPID = 1023;
  sat->m_ID.m_SID = 4711;
  // One stream object serves all three channels. Each array holds a copy, so setting m_Pid for the
  // next channel leaves the earlier ones as they were.
  CChannelLngStream audio;
  audio.m_StreamType = EStreamTypes::EST_AUDIO;
  audio.m_Pid = 1024;
  sat->m_LngStreams = std::make_shared<CChannel::LngStreamArray>(1, audio);
  auto cable = std::make_shared<CChannel>();
  cable->m_Caption = u"Kabel Zwei";
  cable->m_ID.m_DevID.m_Type = ETunerTypes::DVB_C;
  cable->m_ID.m_Frequency = 362000;
  cable->m_SymbolRate = 6875;
  cable->m_FEC = EFecValues::FEC_5_6;
  cable->m_Qam = 128;
  cable->m_VideoPID = 2047;
  cable->m_ID.m_SID = 815;
  audio.m_Pid = 2046;
  cable->m_LngStreams = std::make_shared<CChannel::LngStreamArray>(1, audio);
  auto terrestrial = std::make_shared<CChannel>();
  terrestrial->m_Caption = u"Antenne Drei";
  terrestrial->m_ID.m_DevID.m_Type = ETunerTypes::DVB_T;
  terrestrial->m_ID.m_Frequency = 626000;
  terrestrial->m_FEC = EFecValues::FEC_3_4;
  terrestrial->m_Qam = 64;
  terrestrial->m_VideoPID = 3071;
  terrestrial->m_ID.m_SID = 16;
  audio.m_Pid = 3072;
  terrestrial->m_LngStreams = std::make_shared<CChannel::LngStreamArray>(1, audio);
  // dvbv5 has satellite frequencies in kHz and the others in Hz: 12188000 stays as it is, while
  // the cable record's 362000 becomes 362000000. Symbol rates are in Sym/s, so 27500 becomes
  // 27500000.
  const peer_case cases[] = {
      {"DVBS",
       sat,
       {{"FREQUENCY", "12188000"},
        {"SYMBOL_RATE", "27500000"},
        {"VIDEO_PID", "1023"},
        {"AUDIO_PID", "1024"},
        {"SERVICE_ID", "4711"},
        {"DELIVERY_SYSTEM", "DVBS"}}},
      {"DVBC/ANNEX_A",
       cable,
       {{"FREQUENCY", "362000000"},
        {"SYMBOL_RATE", "6875000"},
        {"INNER_FEC", "5/6"},
        {"MODULATION", "QAM/128"},
        {"VIDEO_PID", "2047"},
        {"AUDIO_PID", "2046"},
        {"SERVICE_ID", "815"},
        {"DELIVERY_SYSTEM", "DVBC/ANNEX_A"}}},
      {"DVBT",
       terrestrial,
       {{"FREQUENCY", "626000000"},
        {"CODE_RATE_HP", "3/4"},
        {"MODULATION", "QAM/64"},
        {"VIDEO_PID", "3071"},
        {"AUDIO_PID", "3072"},
        {"SERVICE_ID", "16"},
        {"DELIVERY_SYSTEM", "DVBT"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    TempDir dir;
    ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {c.channel}));
    // Runs without --accept-loss and must still end with 0: these channels hold nothing that a ZAP
    // line would lose. A further field set on one of them could break that.
    const auto run = run_tool({"convert", dir_name(dir), name_in(dir, "out.zap"), "--to", "zap-dvbv5"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The file names are quoted for the shell. The peer's output is discarded, so a failure here
    // shows in its exit status alone.
    ASSERT_EQ(run_peer("dvb-format-convert -I ZAP -O DVBV5 -s " + std::string(c.system) + " \"" +
                       name_in(dir, "out.zap") + "\" \"" + name_in(dir, "peer.conf") + "\" > /dev/null 2>&1"),
              0);
    const auto sections = dvbv5_sections(dir.read("peer.conf"));
    const std::string name = utf16_to_utf8(*c.channel->m_Caption);
    // Must hold before the loop, where at(name) would throw for a section that is not there.
    ASSERT_EQ(sections.count(name), 1u) << dir.read("peer.conf");
    // A key that the peer left out is compared as "(none)", so the failure names the key and no
    // exception ends the test.
    for (const auto& [key, value] : c.keys)
      EXPECT_EQ(sections.at(name).count(key) ? sections.at(name).at(key) : "(none)", value) << key;
  }
}

// A dvbv5 file of every delivery system, through dvb-format-convert into ZAP
// and VDR, and read by selvane: each field either format carries equals the
// dvbv5 input. (libdvbv5 writes no VDR line for DVB-S2 without roll-off and
// pilot.)
TEST(VdrZapPeer, SelvaneReadsDvbFormatConvertsZapAndVdr) {
  SELVANE_NEEDS_PEER(have_dvb_format_convert(), "dvb-format-convert (Debian package dvb-tools)");
  TempDir dir;
  // "Sat Zwei HD" has two audio PIDs, "Sat Drei" names no modulation and must be read as QPSK, and
  // "Antenne Fuenf" has a video PID of 0. The captions differ, so a failure's trace names one
  // channel.
  dir.write(
      "in.conf",
      "[Sat Zwei HD]\n\tSERVICE_ID = 10302\n\tNETWORK_ID = 2\n\tTRANSPORT_ID = 1020\n\tVIDEO_PID = 5201\n"
      "\tAUDIO_PID = 5202 5203\n\tFREQUENCY = 11362000\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 3/5\n"
      "\tMODULATION = PSK/8\n\tPOLARIZATION = HORIZONTAL\n\tROLLOFF = 25\n\tPILOT = ON\n\tDELIVERY_SYSTEM = DVBS2\n\n"
      "[Sat Drei]\n\tSERVICE_ID = 28007\n\tNETWORK_ID = 3\n\tTRANSPORT_ID = 1079\n\tVIDEO_PID = 1101\n"
      "\tAUDIO_PID = 1102\n\tFREQUENCY = 12109000\n\tSYMBOL_RATE = 27499000\n\tINNER_FEC = 7/8\n"
      "\tPOLARIZATION = VERTICAL\n\tDELIVERY_SYSTEM = DVBS\n\n"
      "[Kabel Vier]\n\tSERVICE_ID = 53\n\tNETWORK_ID = 61441\n\tTRANSPORT_ID = 1093\n\tVIDEO_PID = 401\n"
      "\tAUDIO_PID = 402\n\tFREQUENCY = 394000000\n\tSYMBOL_RATE = 6900000\n\tINNER_FEC = 4/5\n"
      "\tMODULATION = QAM/256\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\n"
      "[Antenne Fuenf]\n\tSERVICE_ID = 17\n\tNETWORK_ID = 8468\n\tTRANSPORT_ID = 3\n\tVIDEO_PID = 0\n"
      "\tAUDIO_PID = 33\n\tFREQUENCY = 690000000\n\tBANDWIDTH_HZ = 8000000\n\tCODE_RATE_HP = 1/2\n"
      "\tCODE_RATE_LP = AUTO\n\tMODULATION = QAM/16\n\tTRANSMISSION_MODE = AUTO\n\tGUARD_INTERVAL = AUTO\n"
      "\tHIERARCHY = AUTO\n\tDELIVERY_SYSTEM = DVBT\n\n");
  // In the units of the record: 394000000 Hz is expected as 394000 and 22000000 Sym/s as 22000.
  // The PCR PID equals the video PID, and the positions stay 0, as the input names no satellite
  // position.
  const std::vector<fields> vdr = {
      {.caption = "Sat Zwei HD",
       .device = ETunerTypes::DVB_S,
       .frequency = 11362000,
       .symbol_rate = 22000,
       .vertical = false,
       .s2 = true,
       .fec = EFecValues::FEC_3_5,
       .qam = 3,
       .video = 5201,
       .pcr = 5201,
       .streams = {"audio 5202", "audio 5203"},
       .sid = 10302,
       .nid = 2,
       .tid = 1020,
       .number = 1},
      {.caption = "Sat Drei",
       .device = ETunerTypes::DVB_S,
       .frequency = 12109000,
       .symbol_rate = 27499,
       .vertical = true,
       .fec = EFecValues::FEC_7_8,
       .qam = 2,
       .video = 1101,
       .pcr = 1101,
       .streams = {"audio 1102"},
       .sid = 28007,
       .nid = 3,
       .tid = 1079,
       .number = 2},
      {.caption = "Kabel Vier",
       .device = ETunerTypes::DVB_C,
       .frequency = 394000,
       .symbol_rate = 6900,
       .fec = EFecValues::FEC_4_5,
       .qam = 256,
       .video = 401,
       .pcr = 401,
       .streams = {"audio 402"},
       .sid = 53,
       .nid = 61441,
       .tid = 1093,
       .number = 3},
      {.caption = "Antenne Fuenf",
       .device = ETunerTypes::DVB_T,
       .frequency = 690000,
       .fec = EFecValues::FEC_1_2,
       .qam = 16,
       .streams = {"audio 33"},
       .sid = 17,
       .nid = 8468,
       .tid = 3,
       .number = 4},
  };
  // ZAP has no DVB-S2, satellite FEC or modulation, ids but the SID, PCR,
  // numbers, or second audio PID; libdvbv5 writes the satellite lines with
  // kHz and Sym/s.
  std::vector<fields> zap = vdr;
  // The ZAP expectation is made from the VDR one by taking away what ZAP lacks, so a channel added
  // above is covered for both formats.
  for (fields& f : zap) {
    // Cable and terrestrial lines do carry the code rate and the modulation, so these are reset
    // for satellite alone; "Sat Zwei HD" goes from 8PSK, 3, to 2.
    if (f.device == ETunerTypes::DVB_S) {
      f.s2 = false;
      f.fec = EFecValues::FEC_AUTO;
      f.qam = 2;
    }
    f.pcr = 0;
    f.nid = f.tid = 0;
    f.number = 0;
    // Keeps the first audio stream: "audio 5202" stays and "audio 5203" goes. Each entry above has
    // at least one stream, so this never adds an empty text.
    f.streams.resize(1);
  }
  struct peer_format {
    // Put into the command right after -O, so it can carry further options, as in "ZAP -s DVBS".
    const char* peer;
    const char* ours;
    // Points at one of the two lists above, which outlive the loop.
    const std::vector<fields>* expected;
  };
  for (const peer_format& format : {peer_format{"ZAP -s DVBS", "zap", &zap}, peer_format{"VDR", "vdr", &vdr}}) {
    SCOPED_TRACE(format.ours);
    // A new database for each round, so the VDR round cannot read channels that the ZAP round
    // left; peer.out is written again under the same name.
    TempDir db;
    ASSERT_EQ(run_peer("dvb-format-convert -I DVBV5 -O " + std::string(format.peer) + " \"" + name_in(dir, "in.conf") +
                       "\" \"" + name_in(dir, "peer.out") + "\" > /dev/null 2>&1"),
              0);
    // What neither the record nor the peer's line has a place for is listed; the rest must be equal.
    const auto run =
        run_tool({"convert", name_in(dir, "peer.out"), dir_name(db), "--from", format.ours, "--accept-loss"});
    // On failure the peer's own file is printed too, which shows whether its output or the reading
    // of it is at fault.
    ASSERT_EQ(run.status, 0) << run.err << dir.read("peer.out");
    const auto loaded = List::LoadChannelList(db.prefix());
    ASSERT_TRUE(loaded);
    // Has to be fatal: the loop pairs records by place, and a line that was skipped would set
    // every later channel against the wrong fields.
    ASSERT_EQ(loaded->size(), format.expected->size());
    for (std::size_t i = 0; i < loaded->size(); ++i) {
      SCOPED_TRACE((*format.expected)[i].caption);
      expect_fields(*(*loaded)[i], (*format.expected)[i]);
    }
  }
}

#endif

}  // namespace
}  // namespace selvane::testing
