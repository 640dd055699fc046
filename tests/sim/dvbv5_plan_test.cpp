// SPDX-License-Identifier: MIT
// The dvbv5 plan reader: what a section gives, what rejects it alone, and
// the answers for files that are missing, unreadable or too large.

#include "sim/dvbv5_plan.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace selvane::sim {
namespace {

using SelvaneEngine::EFecValues;
using selvane::testing::TempDir;

// Checks the plan reader on text held in memory and on files in a temporary folder. A table pairs
// the keys of one section with the tuning they must give, or with nothing when the section has to
// be rejected, and one loop runs every row through the parser. The other tests put several
// sections, useless text or too many entries into one plan, to show that a bad section costs only
// itself and that limits cut or refuse in a defined way. The status tells whether a text or file
// could be read, not whether it held a transponder.
struct Tuning {
  std::int32_t frequency;  // kHz
  std::int32_t symbol_rate;  // kSym/s
  bool vertical;
  bool dvb_s2;
  EFecValues fec;
  std::uint32_t qam;
};

struct SectionCase {
  const char* what;
  std::string keys;               // the lines of one [CHANNEL] section
  std::optional<Tuning> expected;  // none: the section is rejected
};

// Also what a section without INNER_FEC gives, and one whose rate has no engine number, such as
// 9/10. A rate that is not known at all, such as 7/9, rejects the section instead.
constexpr EFecValues fec_auto = EFecValues::FEC_AUTO;

// A DVB-S transponder with every key the reader takes; cases change one line.
std::string dvbs(const std::string& delivery = "DVBS", const std::string& polarization = "HORIZONTAL",
                 const std::string& frequency = "11720000", const std::string& symbol_rate = "27500000") {
  // FREQUENCY is in kHz and taken over as it is, while SYMBOL_RATE is in Sym/s and becomes kSym/s:
  // 27500000 gives 27500. Every value ends its line, so a case can append further keys directly.
  return "\tDELIVERY_SYSTEM = " + delivery + "\n\tFREQUENCY = " + frequency + "\n\tPOLARIZATION = " + polarization +
         "\n\tSYMBOL_RATE = " + symbol_rate + "\n";
}

// The last number of a tuning is the bits per symbol: 2 for QPSK, 3 for 8PSK, 4 for 16APSK, 5 for
// 32APSK. Symbol rates are rounded, so 2963500 gives 2964, while 499 would give 0 and is rejected.
// 2147483648000 gives 2147483648, one more than a signed 32-bit number holds.
const SectionCase section_cases[] = {
    {"DVB-S with its FEC", dvbs() + "\tINNER_FEC = 3/4\n\tINVERSION = AUTO\n",
     Tuning{11720000, 27500, false, false, EFecValues::FEC_3_4, 2}},
    {"DVB-S2 8PSK", dvbs("DVBS2") + "\tMODULATION = PSK/8\n\tINNER_FEC = 2/3\n",
     Tuning{11720000, 27500, false, true, EFecValues::FEC_2_3, 3}},
    {"DVB-S2 without a modulation is 8PSK", dvbs("DVBS2"), Tuning{11720000, 27500, false, true, fec_auto, 3}},
    {"DVB-S2 QPSK", dvbs("DVBS2") + "MODULATION = QPSK\n", Tuning{11720000, 27500, false, true, fec_auto, 2}},
    {"DVB-S2 16APSK", dvbs("DVBS2") + "MODULATION = APSK/16\n", Tuning{11720000, 27500, false, true, fec_auto, 4}},
    {"DVB-S2 32APSK", dvbs("DVBS2") + "MODULATION = APSK/32\n", Tuning{11720000, 27500, false, true, fec_auto, 5}},
    {"QAM/AUTO leaves the modulation to the system", dvbs("DVBS") + "MODULATION = QAM/AUTO\n",
     Tuning{11720000, 27500, false, false, fec_auto, 2}},
    {"an S2 rate without an engine number", dvbs("DVBS2") + "INNER_FEC = 9/10\n",
     Tuning{11720000, 27500, false, true, fec_auto, 3}},
    {"V", dvbs("DVBS", "V"), Tuning{11720000, 27500, true, false, fec_auto, 2}},
    {"h", dvbs("DVBS", "h"), Tuning{11720000, 27500, false, false, fec_auto, 2}},
    {"circular right as vertical", dvbs("DVBS", "RIGHT"), Tuning{11720000, 27500, true, false, fec_auto, 2}},
    {"circular left as horizontal", dvbs("DVBS", "L"), Tuning{11720000, 27500, false, false, fec_auto, 2}},
    {"symbol rate rounds to kSym/s", dvbs("DVBS", "H", "3824000", "2963500"),
     Tuning{3824000, 2964, false, false, fec_auto, 2}},
    {"case, blanks, comments and CRLF", "  delivery_system=dvbs2\r\n# FREQUENCY = 1\r\n\r\nFrequency =  10994000 \r\n"
                                        "polarization\t=\tvertical\r\nsymbol_rate = 22000000\r\ninner_fec = auto\r\n",
     Tuning{10994000, 22000, true, true, fec_auto, 3}},
    {"unknown keys are ignored",
     dvbs() + "\tROLLOFF = 35\n\tSTREAM_ID = 5\n\tPLS_CODE = 262143\n\tWHATEVER = ?\n\tBANDWIDTH_HZ = x\n",
     Tuning{11720000, 27500, false, false, fec_auto, 2}},

    {"no delivery system", "FREQUENCY = 11720000\nPOLARIZATION = H\nSYMBOL_RATE = 27500000\n", std::nullopt},
    {"no frequency", "DELIVERY_SYSTEM = DVBS\nPOLARIZATION = H\nSYMBOL_RATE = 27500000\n", std::nullopt},
    {"no polarisation", "DELIVERY_SYSTEM = DVBS\nFREQUENCY = 11720000\nSYMBOL_RATE = 27500000\n", std::nullopt},
    {"no symbol rate", "DELIVERY_SYSTEM = DVBS\nFREQUENCY = 11720000\nPOLARIZATION = H\n", std::nullopt},
    {"a cable transponder", dvbs("DVBC/ANNEX_A"), std::nullopt},
    {"a terrestrial transponder", dvbs("DVBT2"), std::nullopt},
    {"8PSK is not DVB-S", dvbs("DVBS") + "MODULATION = PSK/8\n", std::nullopt},
    {"a QAM order on a satellite", dvbs("DVBS2") + "MODULATION = QAM/64\n", std::nullopt},
    {"frequency with letters", dvbs("DVBS", "H", "11720MHz"), std::nullopt},
    {"negative frequency", dvbs("DVBS", "H", "-11720000"), std::nullopt},
    {"signed frequency", dvbs("DVBS", "H", "+11720000"), std::nullopt},
    {"frequency 0", dvbs("DVBS", "H", "0"), std::nullopt},
    {"frequency past 32 bits", dvbs("DVBS", "H", "11720000000"), std::nullopt},
    {"frequency past 64 bits", dvbs("DVBS", "H", "99999999999999999999999"), std::nullopt},
    {"two numbers", dvbs("DVBS", "H", "11720000 11727000"), std::nullopt},
    {"an empty frequency", dvbs("DVBS", "H", ""), std::nullopt},
    {"symbol rate below 500 Sym/s", dvbs("DVBS", "H", "11720000", "499"), std::nullopt},
    {"symbol rate past 32 bits in kSym/s", dvbs("DVBS", "H", "11720000", "2147483648000"), std::nullopt},
    {"unknown polarisation", dvbs("DVBS", "X"), std::nullopt},
    {"unknown FEC", dvbs() + "INNER_FEC = 7/9\n", std::nullopt},
    {"a line without =", dvbs() + "INNER_FEC\n", std::nullopt},
};

TEST(Dvbv5Plan, EachSectionGivesItsTransponderOrIsRejected) {
  for (const SectionCase& c : section_cases) {
    SCOPED_TRACE(c.what);
    // The header is added here, so a row holds only keys. The comment line before it must not
    // count as a section.
    const dvbv5_plan plan = parse_dvbv5_plan("# a plan\n[CHANNEL]\n" + c.keys);
    // A rejected section does not change the status: the text itself was read.
    EXPECT_EQ(plan.status, plan_status::read);
    if (!c.expected) {
      EXPECT_TRUE(plan.entries.empty());
      EXPECT_EQ(plan.rejected, 1u);
      continue;
    }
    // Checked with ASSERT because entries[0] is used below.
    ASSERT_EQ(plan.entries.size(), 1u);
    EXPECT_EQ(plan.rejected, 0u);
    const world_transponder& tr = plan.entries[0].transponder;
    EXPECT_EQ(tr.network, SelvaneEngine::ETunerTypes::DVB_S);
    EXPECT_EQ(tr.frequency, c.expected->frequency);
    EXPECT_EQ(tr.symbol_rate, c.expected->symbol_rate);
    EXPECT_EQ(tr.vertical, c.expected->vertical);
    EXPECT_EQ(tr.dvb_s2, c.expected->dvb_s2);
    EXPECT_EQ(tr.fec, c.expected->fec);
    EXPECT_EQ(tr.qam, c.expected->qam);
    EXPECT_EQ(plan.entries[0].label, u"CHANNEL");
  }
}

TEST(Dvbv5Plan, ABadSectionIsRejectedAloneAndTheOthersKeepTheirOrder) {
  // One plan with good and bad sections in turn. Each bad one is followed by another header, so a
  // fault that leaked into the next section would show in the labels or in the count.
  const dvbv5_plan plan = parse_dvbv5_plan(
      "FREQUENCY = 1\n"  // before any section: belongs to no transponder
      "[SES]\n" + dvbs("DVBS2", "H", "10994000") +
      "[Broken]\n" + dvbs("DVBS", "H", "oops") +
      "[Sky UK\n" + dvbs() +  // a header without its bracket
      "[Long]\n" + dvbs() + "\tINVERSION = " + std::string(max_plan_line, 'A') + "\n" +
      "#" + std::string(2 * max_plan_line, '#') + "\n"  // a long comment is still a comment
      "[  T\xC3\xBCrksat  ]\n" + dvbs("DVBS", "V", "11096000") +
      "[" + std::string(max_plan_label + 10, 'x') + "]\n" + dvbs("DVBS", "V", "12000000") +
      "[Empty]\n");
  EXPECT_EQ(plan.status, plan_status::read);
  // A header without its bracket still ends the section before it: were "[Sky UK" only a bad line
  // of Broken, the count would be 3. The key before the first header is not counted, and a section
  // without keys is.
  EXPECT_EQ(plan.rejected, 4u);  // Broken, Sky UK, Long, Empty
  // A line that is too long or a label that is cut does not count as truncation; that is about the
  // number of entries.
  EXPECT_FALSE(plan.truncated);
  ASSERT_EQ(plan.entries.size(), 3u);
  EXPECT_EQ(plan.entries[0].label, u"SES");
  EXPECT_EQ(plan.entries[0].transponder.frequency, 10994000);
  // The blanks inside the brackets are gone, and the two UTF-8 bytes C3 BC have become the one
  // character U+00FC.
  EXPECT_EQ(plan.entries[1].label, u"T\u00FCrksat");
  EXPECT_EQ(plan.entries[1].transponder.frequency, 11096000);
  // Ten characters over the limit are cut off, but the section keeps its transponder.
  EXPECT_EQ(plan.entries[2].label, std::u16string(max_plan_label, u'x'));
}

TEST(Dvbv5Plan, TextThatIsNoPlanGivesNothing) {
  // The length 4 is needed because the text begins with a zero byte; without it the string would
  // end there and be empty.
  for (const std::string& text : {std::string(), std::string("\n\n\n"), std::string("\0\xFF[\x80", 4),
                                 std::string(3 * max_plan_line, '['), std::string("[]\n=\n==\n[")}) {
    const dvbv5_plan plan = parse_dvbv5_plan(text);
    EXPECT_EQ(plan.status, plan_status::read);
    // The rejected count is left open here, since some of these texts contain something like a
    // header and others do not.
    EXPECT_TRUE(plan.entries.empty());
  }
}

TEST(Dvbv5Plan, KeepsTheFirstEntriesOfAnOverlongPlan) {
  std::string text;
  // Five sections more than fit. The frequency rises by 1000 per section, so it tells which
  // section an entry came from.
  for (std::size_t i = 0; i < max_plan_entries + 5; ++i)
    text += "[CHANNEL]\n" + dvbs("DVBS", "H", std::to_string(10700000 + i * 1000));
  const dvbv5_plan plan = parse_dvbv5_plan(text);
  EXPECT_TRUE(plan.truncated);
  ASSERT_EQ(plan.entries.size(), max_plan_entries);
  // The last entry is the one with index max_plan_entries - 1, so it was the end of the plan that
  // was dropped and not its beginning.
  EXPECT_EQ(plan.entries.back().transponder.frequency,
            static_cast<std::int32_t>(10700000 + (max_plan_entries - 1) * 1000));
}

TEST(Dvbv5Plan, FilesAnswerWhetherTheyCouldBeRead) {
  const TempDir dir;
  dir.write("Test-19.2E", "[CHANNEL]\n" + dvbs());
  // Exactly at the limit is read; one byte more is refused whole.
  std::string at_limit = "[CHANNEL]\n" + dvbs();
  // Filled up with line breaks, which are empty lines to the reader, so the file has exactly the
  // permitted size and still holds one section.
  at_limit.resize(max_plan_bytes, '\n');
  dir.write("at-limit", at_limit);
  dir.write("too-large", at_limit + "\n");
  std::filesystem::create_directories(dir.path() / "folder");

  const dvbv5_plan read = read_dvbv5_plan(dir.path() / "Test-19.2E");
  EXPECT_EQ(read.status, plan_status::read);
  EXPECT_EQ(read.entries.size(), 1u);
  const dvbv5_plan limit = read_dvbv5_plan(dir.path() / "at-limit");
  EXPECT_EQ(limit.status, plan_status::read);
  EXPECT_EQ(limit.entries.size(), 1u);
  const dvbv5_plan large = read_dvbv5_plan(dir.path() / "too-large");
  EXPECT_EQ(large.status, plan_status::too_large);
  // The section at the start of the file would fit within the limit, yet none of it is given: a
  // file that is too large is not read in part.
  EXPECT_TRUE(large.entries.empty());
  EXPECT_EQ(read_dvbv5_plan(dir.path() / "missing").status, plan_status::not_found);
  // A folder exists but cannot be read as a file, so it gets a different answer from a path where
  // there is nothing.
  EXPECT_EQ(read_dvbv5_plan(dir.path() / "folder").status, plan_status::unreadable);
}

}  // namespace
}  // namespace selvane::sim
