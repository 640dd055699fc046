// SPDX-License-Identifier: MIT
// The tool's XMLTV writer: what of the EPG stream's events lands in the
// file, field by field, what is reported as lost, and that the file passes
// tv_validate_file.

#include "tools/selvane/xmltv.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "selvane/model/channel.hpp"
#include "tests/support/peers.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

using selvane::tool::guide_channel;
using selvane::tool::guide_event;
using selvane::tool::loss_report;
using selvane::tool::text_sink;
using selvane::tool::xmltv_counts;

// Runs made-up guide events through the XMLTV writer and compares the file text, the counts and
// the reported losses with expected values. The helpers build events in 100 ns ticks, write() runs
// the writer with a clock that changes its offset at noon UTC, and programmes_in() and kinds_of()
// cut the result down to values that compare field by field. One table of cases serves two tests:
// one checks each case alone, the other writes them all into a single file for tv_validate_file.
// The remaining tests fix the whole file's layout, time texts up to the limits of 64 bits, channel
// ids and language codes.
constexpr std::int64_t second = 10'000'000;

// 22 December 2026, UTC.
DateTime at(int hour, int minute, int sec = 0, int fraction = 0) {
  // The fraction counts ticks, so 1'000'000 is a tenth of a second and 9'999'999 the last tick
  // before the next second.
  return DateTime::from_civil(CivilTime{2026, 12, 22, hour, minute, sec, fraction}, DateTimeKind::Utc);
}
// Thirty minutes are 18,000,000,000 ticks, past 32 bits; the 64-bit parameter keeps the product
// from overflowing.
Ticks minutes(std::int64_t n) { return Ticks{n * 60 * second}; }

// The default description is the same text as the default in p(), so a case that leaves both out
// still agrees with itself.
guide_event event(DateTime start, Ticks length, std::u16string title, std::u16string description = u"About it.") {
  return {start, length, std::move(title), std::move(description)};
}

// One hour east of UTC before noon, three and a half west from then on: a
// reader's clock that changes its offset within the guide.
std::int32_t offset_at(const DateTime& utc) { return utc.ticks() < at(12, 0).ticks() ? 60 : -210; }

// All that one run of the writer gives back, kept together so a test can hold the text against the
// counts and losses.
struct written {
  std::string text;
  xmltv_counts counts;
  loss_report losses;
};

// The writer fills the losses through a reference and the text through the sink, so the text is
// taken only after the call. The generator name holds an ampersand on purpose: it must come out
// escaped in the tv element.
written write(const std::vector<guide_channel>& guide) {
  written w;
  text_sink out;
  w.counts = tool::write_xmltv(guide, offset_at, "selvane/test & co", w.losses, out);
  w.text = out.text();
  return w;
}

// The fields hold the text as it stands in the file, still escaped, so a missing or doubled escape
// shows up as a difference. An absent lang attribute reads as an empty string, while an absent
// desc element leaves both optionals empty.
struct programme {
  std::string start, stop, channel, title_lang, title;
  std::optional<std::string> desc_lang, desc;
  friend bool operator==(const programme&, const programme&) = default;
};

// GoogleTest prints a failed comparison with this, so the message shows readable fields and tells
// a missing description from an empty one.
std::ostream& operator<<(std::ostream& os, const programme& p) {
  return os << "{" << p.start << ", " << p.stop << ", " << p.channel << ", [" << p.title_lang << "] " << p.title
            << ", [" << p.desc_lang.value_or("-") << "] " << p.desc.value_or("(no desc)") << "}";
}

// The programme elements of a file, in order.
std::vector<programme> programmes_in(const std::string& text) {
  // The pattern asks for the exact indentation and line breaks. An element laid out otherwise, or
  // with a bare less-than sign in its text, is passed over, and the list comes out short. Group 6
  // is the whole optional desc line, 7 its language and 8 its text; a negated class also matches
  // line breaks, so texts of several lines are found. It is static because compiling a regex for
  // every case is slow.
  static const std::regex element(
      "  <programme start=\"([^\"]*)\" stop=\"([^\"]*)\" channel=\"([^\"]*)\">\n"
      "    <title(?: lang=\"([^\"]*)\")?>([^<]*)</title>\n"
      "(    <desc(?: lang=\"([^\"]*)\")?>([^<]*)</desc>\n)?"
      "  </programme>\n");
  std::vector<programme> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // Groups that took no part in the match convert to empty strings, which is how a title without
    // a language gets its empty title_lang.
    programme p{m[1], m[2], m[3], m[4], m[5], std::nullopt, std::nullopt};
    // Group 6 has to be asked whether it matched: its text alone could not tell an absent
    // description from an empty one.
    if (m[6].matched) {
      p.desc_lang = m[7].str();
      p.desc = m[8].str();
    }
    found.push_back(std::move(p));
  }
  return found;
}

// The loss kinds reported, each by its first words.
std::vector<std::string> kinds_of(const loss_report& losses) {
  // A loss line starts with its kind and a colon, so "events outside the years 1 to 9999: not
  // written (3): ..." gives "events outside the years 1 to 9999". A line without a colon is kept
  // whole. Repeated kinds stay in the list, so a kind reported on two lines fails the comparison.
  std::vector<std::string> kinds;
  for (const std::string& line : losses.lines()) kinds.push_back(line.substr(0, line.find(':')));
  // Sorted, so the tests do not depend on the order in which the writer reports kinds.
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

std::u16string with_unit(std::u16string before, char16_t unit, std::u16string_view after) {
  before.push_back(unit);
  return before.append(after);
}

// Shared by the guide channel and the expected programmes of the table; the two must be equal for
// any case to pass.
constexpr char channel_id[] = "10301-1019-1.19-2E.dvb-s";

// An expected programme in German, the language the table test gives its channel. Passing nullopt
// for the description expects no desc element, and then no description language either.
programme p(const char* start, const char* stop, const char* title, std::optional<std::string> desc = "About it.") {
  return {start, stop, channel_id, "de", title, desc ? std::optional<std::string>("de") : std::nullopt, desc};
}

// One row of the table: the events of a single channel and what the writer must make of them.
struct event_case {
  const char* name;
  std::vector<guide_event> events;  // as they arrived
  std::vector<programme> programmes;  // as written
  std::vector<std::string> losses;   // the kinds reported, sorted
};

// These texts must equal the start of the writer's loss lines up to the first colon, letter for
// letter. Several bad characters in one channel still make one kind.
const char* const control = "control characters XML cannot hold";
// Only a repeat that differs is a loss; the same event sent twice is dropped without a report.
const char* const sent_again = "events sent again for a start time with another title, text or length";
// Covers zero, negative and anything under a full second: at one tick less than a second, start
// and stop would be written as the same time.
const char* const no_length = "events of no length";
// A two-hour film from 06:00 with a news flash at 06:30 is cut to end at 06:30. The flash keeps
// its own end at 06:45, and the gap until 07:00 stays open.
const char* const overlap = "programmes that overlap the next one";
// The title is judged after cleaning: white space alone counts as none, and so does a title made
// of control characters, which is then reported under both kinds.
const char* const untitled = "events without a title";
// Times are written in whole seconds, so starts at 06:30:00.1 and 06:30:00.7 fall together and the
// later arrival also counts as sent again.
const char* const fraction = "start times with a fraction of a second";
// The first and the last day of that span are expected to be left out as well, and so is an event
// whose end no longer fits the tick count.
const char* const outside = "events outside the years 1 to 9999";

// Expected times are local to offset_at: 06:00 UTC is written as 07:00 +0100. In the last ordered
// case "Across" runs from 11:45 to 12:00 UTC, so it starts at 12:45 +0100 and stops at 08:30
// -0330, each end with its own offset. Every case keeps at least one programme, which the channel
// count in the table test relies on.
std::vector<event_case> event_cases() {
  // Expected texts are UTF-8 bytes; a literal is split where a letter such as "a" after a hex
  // escape would be read as one more digit. The carriage return must become a character reference,
  // since an XML parser turns a bare one into a line feed, and the greater-than sign is escaped so
  // that "]]>" never stands in text. U+008A, DVB's line break, becomes a line feed, while its
  // emphasis marks U+0086 and U+0087 vanish.
  return {
      {"non-ASCII titles",
       {event(at(6, 0), minutes(30), u"Nachrichten f\u00fcr K\u00f6ln \u2013 \u6771\u4eac \U0001F3AC",
              u"\u00c7a va? \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac")},
       {p("20261222070000 +0100", "20261222073000 +0100",
          "Nachrichten f\xC3\xBCr K\xC3\xB6ln \xE2\x80\x93 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8E\xAC",
          "\xC3\x87" "a va? \xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC")},
       {}},
      {"XML special characters",
       {event(at(6, 0), minutes(45), u"Tom & Jerry <live> \"on\" 'air'", u"a]]>b & c\r\nd\te")},
       {p("20261222070000 +0100", "20261222074500 +0100", "Tom &amp; Jerry &lt;live&gt; \"on\" 'air'",
          "a]]&gt;b &amp; c&#13;\nd\te")},
       {}},
      {"control characters, DVB's line break and half a surrogate pair",
       {event(at(6, 0), minutes(30), u"News\u0001 at\u001B one\u0085\u007F",
              u"Line one\u008ALine two\u0086!\u0087\uFFFE"),
        event(at(6, 30), minutes(30), with_unit(u"Half ", u'\xD83D', u" pair"), u"")},
       {p("20261222070000 +0100", "20261222073000 +0100", "News at one", "Line one\nLine two!"),
        p("20261222073000 +0100", "20261222080000 +0100", "Half  pair", std::nullopt)},
       {control}},
      {"an event sent twice is written once",
       {event(at(6, 0), minutes(30), u"Film"), event(at(6, 30), minutes(30), u"After"),
        event(at(6, 0), minutes(30), u"Film")},
       {p("20261222070000 +0100", "20261222073000 +0100", "Film"),
        p("20261222073000 +0100", "20261222080000 +0100", "After")},
       {}},
      {"the same start again with another title, or in the same second, keeps the first",
       {event(at(6, 0), minutes(30), u"First"), event(at(6, 0), minutes(30), u"Second"),
        event(at(6, 30, 0, 1'000'000), minutes(30), u"Early"), event(at(6, 30, 0, 7'000'000), minutes(30), u"Late")},
       {p("20261222070000 +0100", "20261222073000 +0100", "First"),
        p("20261222073000 +0100", "20261222080000 +0100", "Early")},
       {sent_again, fraction}},
      {"overlapping programmes end where the next starts",
       {event(at(6, 0), minutes(120), u"Long film"), event(at(6, 30), minutes(15), u"News flash"),
        event(at(7, 0), minutes(30), u"Quiz")},
       {p("20261222070000 +0100", "20261222073000 +0100", "Long film"),
        p("20261222073000 +0100", "20261222074500 +0100", "News flash"),
        p("20261222080000 +0100", "20261222083000 +0100", "Quiz")},
       {overlap}},
      {"zero-length and negative programmes are left out",
       {event(at(6, 0), Ticks{0}, u"Nothing"), event(at(6, 10), Ticks{-60 * second}, u"Backwards"),
        event(at(6, 20), Ticks{second - 1}, u"Under a second"), event(at(6, 30), minutes(30), u"Real")},
       {p("20261222073000 +0100", "20261222080000 +0100", "Real")},
       {no_length}},
      {"events outside the years 1 to 9999 are left out",
       {event(at(6, 0), Ticks{std::numeric_limits<std::int64_t>::max()}, u"Forever"),
        event(DateTime(Ticks{0}, DateTimeKind::Utc), minutes(30), u"Year one"),
        event(DateTime::from_civil(CivilTime{9999, 12, 31, 12, 0, 0, 0}, DateTimeKind::Utc), minutes(30), u"Last day"),
        event(at(7, 0), minutes(30), u"Kept")},
       {p("20261222080000 +0100", "20261222083000 +0100", "Kept")},
       {outside}},
      {"written in start order, with the offset of each instant",
       {event(at(12, 0), minutes(30), u"Noon"), event(at(6, 0), minutes(30), u"Morning"),
        event(at(11, 45), minutes(15), u"Across")},
       {p("20261222070000 +0100", "20261222073000 +0100", "Morning"),
        p("20261222124500 +0100", "20261222083000 -0330", "Across"),
        p("20261222083000 -0330", "20261222090000 -0330", "Noon")},
       {}},
      {"events without a title are left out, empty descriptions too",
       {event(at(6, 0), minutes(30), u"", u"Only text"), event(at(6, 30), minutes(30), u" \t\n", u"Blank"),
        event(at(7, 0), minutes(30), u"\u0001\u0002", u"Controls"), event(at(7, 30), minutes(30), u"Kept", u" \n")},
       {p("20261222083000 +0100", "20261222090000 +0100", "Kept", std::nullopt)},
       {control, untitled}},
  };
}

TEST(XmltvWriter, WritesEachEventAsTheTableSays) {
  for (const event_case& c : event_cases()) {
    SCOPED_TRACE(c.name);
    // The language given here has to match the one p() expects.
    const written w = write({guide_channel{channel_id, u"Rhein TV", "de", c.events}});
    EXPECT_EQ(programmes_in(w.text), c.programmes) << w.text;
    // The count is held against the table as well as the text, so a writer that counts what it
    // left out is caught.
    EXPECT_EQ(w.counts.programmes, c.programmes.size());
    EXPECT_EQ(w.counts.channels, 1u);
    std::vector<std::string> expected(c.losses.begin(), c.losses.end());
    // Sorted again, so a row may name its losses in any order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kinds_of(w.losses), expected);
  }
}

// Four channels cover the rules: the first is written, the second repeats its id and is dropped
// with its programme, the third has no events, and the fourth has a name that is empty once
// cleaned.
TEST(XmltvWriter, ListsEachChannelOnceAndOnlyWithItsProgrammes) {
  const std::vector<guide_channel> guide = {
      {"1-1-1.19-2E.dvb-s", u"Das Erste & Co", "de", {event(at(6, 0), minutes(30), u"One")}},
      {"1-1-1.19-2E.dvb-s", u"Copy", "en", {event(at(9, 0), minutes(30), u"Copied")}},
      {"2-1-1.dvb-c", u"Silent", "fr", {}},
      {"3-1-1.dvb-t", u"\u0001", "", {event(at(7, 0), minutes(20), u"Two", u"")}},
  };
  const written w = write(guide);
  EXPECT_EQ(w.counts.channels, 2u);
  EXPECT_EQ(w.counts.programmes, 2u);
  // A channel without events is counted as silent but is not a loss, so it has no line among the
  // kinds below.
  EXPECT_EQ(w.counts.silent, 1u);
  // The text is compared whole to pin the order too: the DTD wants all channels before the first
  // programme. The nameless channel shows its id as display name, and its empty language and
  // description leave out the lang attribute and the desc element.
  EXPECT_EQ(w.text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
            "<tv generator-info-name=\"selvane/test &amp; co\">\n"
            "  <channel id=\"1-1-1.19-2E.dvb-s\">\n"
            "    <display-name>Das Erste &amp; Co</display-name>\n"
            "  </channel>\n"
            "  <channel id=\"3-1-1.dvb-t\">\n"
            "    <display-name>3-1-1.dvb-t</display-name>\n"
            "  </channel>\n"
            "  <programme start=\"20261222070000 +0100\" stop=\"20261222073000 +0100\" channel=\"1-1-1.19-2E.dvb-s\">\n"
            "    <title lang=\"de\">One</title>\n"
            "    <desc lang=\"de\">About it.</desc>\n"
            "  </programme>\n"
            "  <programme start=\"20261222080000 +0100\" stop=\"20261222082000 +0100\" channel=\"3-1-1.dvb-t\">\n"
            "    <title>Two</title>\n"
            "  </programme>\n"
            "</tv>\n");
  EXPECT_EQ(kinds_of(w.losses),
            (std::vector<std::string>{"channels whose id an earlier channel has (the same service twice)",
                                      "channels without a name", "control characters XML cannot hold"}));
}

TEST(XmltvWriter, TimesCarryTheirOffset) {
  struct time_case {
    DateTime utc;
    // Minutes east of UTC: 345 is +0545 and -210 is -0330.
    std::int32_t offset;
    const char* text;
  };
  // The offset moves the clock and can move the date: 23:30 plus an hour is the next day, and
  // 23:00 on 28 February 2028 plus two hours is the 29th of a leap year. Fractions are cut off,
  // not rounded: 59.9999999 seconds stay 59.
  const time_case cases[] = {
      {at(6, 0), 0, "20261222060000 +0000"},
      {at(6, 0, 59, 9'999'999), 60, "20261222070059 +0100"},
      {at(6, 0), -210, "20261222023000 -0330"},
      {at(6, 0), 345, "20261222114500 +0545"},
      {at(23, 30), 60, "20261223003000 +0100"},
      {at(0, 15), -60, "20261221231500 -0100"},
      {DateTime::from_civil(CivilTime{2028, 2, 28, 23, 0, 0, 0}, DateTimeKind::Utc), 120, "20280229010000 +0200"},
      {DateTime(DateTime::filetime_origin, DateTimeKind::Utc), 0, "16010101000000 +0000"},
  };
  for (const time_case& c : cases) EXPECT_EQ(tool::xmltv_time(c.utc, c.offset), c.text);
}

// Every count a timestamp holds and every offset has its text; a clock is
// less than a day off UTC.
TEST(XmltvWriter, TimesOfEveryCountAndOffset) {
  // At these two counts an offset cannot be added to the ticks in 64 bits, yet the text must still
  // come out right.
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  // An offset of a day or more is held at 23 hours 59 minutes either way, so this one is written
  // as +2359 and -1440 as -2359.
  constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
  struct time_case {
    std::int64_t ticks;
    std::int32_t offset;
    const char* text;
  };
  // The tick before year 1 lies in year 0000, and earlier years carry a minus sign. Past 9999 the
  // year takes five digits: the last instant of 9999 an hour further east reads 10000, 01, 01,
  // 00:59:59.
  const time_case cases[] = {
      {lowest, 0, "-292270419211154 +0000"},
      {lowest, least, "-292270418211254 -2359"},
      {lowest, 1439, "-292270420211054 +2359"},
      {-1, 0, "00001231235959 +0000"},
      {0, 0, "00010101000000 +0000"},
      {0, -60, "00001231230000 -0100"},
      {DateTime::last_instant.count(), 0, "99991231235959 +0000"},
      {DateTime::last_instant.count(), 60, "100000101005959 +0100"},
      {highest, 0, "292280914024805 +0000"},
      {highest, most, "292280915024705 +2359"},
      {highest, -1440, "292280913024905 -2359"},
  };
  for (const time_case& c : cases)
    EXPECT_EQ(tool::xmltv_time(DateTime(Ticks{c.ticks}, DateTimeKind::Utc), c.offset), c.text) << c.ticks;
}

// Events at the ends of the counts are outside the years written and are
// listed at their own times.
TEST(XmltvWriter, EventsAtTheEndsOfTheCountsAreListedAtTheirTimes) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  // Start plus length overflows 64 bits for "Last" and "Long", while "First" ends at tick -1,
  // still before year 1. The ordinary event must survive beside them.
  const std::vector<guide_channel> guide = {
      {"1-1-1.19-2E.dvb-s", u"Ends", "",
       {event(DateTime(Ticks{lowest}, DateTimeKind::Utc), Ticks{highest}, u"First"),
        event(DateTime(Ticks{highest}, DateTimeKind::Utc), Ticks{highest}, u"Last"),
        event(at(6, 0), Ticks{highest}, u"Long"), event(at(7, 0), minutes(30), u"Kept")}}};
  const written w = write(guide);
  EXPECT_EQ(w.counts.programmes, 1u);
  // The lost events are listed by start, not as they arrived: "Long" comes before "Last". Their
  // times are in UTC, without the guide's offset.
  EXPECT_EQ(w.losses.lines(),
            (std::vector<std::string>{"events outside the years 1 to 9999: not written (3): [Ends] "
                                      "-29227-04-19 21:11:54 UTC; [Ends] 2026-12-22 06:00:00 UTC; "
                                      "[Ends] 29228-09-14 02:48:05 UTC"}));
}

// Every channel made here is the same service; only the tuner type, the satellite position and the
// device differ, so a difference between two ids comes from one of these.
std::shared_ptr<SelvaneEngine::CChannel> channel_on(SelvaneEngine::ETunerTypes type, std::uint16_t position,
                                                    std::uint64_t dll) {
  auto c = std::make_shared<SelvaneEngine::CChannel>();
  c->m_ID.m_DevID.m_Type = type;
  c->m_ID.m_DevID.m_DllID = dll;
  // Tenths of a degree counted eastwards: 192 is 19.2 east, and past 1800 it is west, so 3300
  // gives 3600 - 3300 = 300, or 30.0 west.
  c->m_ID.m_SatPosition = position;
  c->m_ID.m_SID = 10301;
  c->m_ID.m_TID = 1019;
  c->m_ID.m_NID = 85;
  // The expected ids hold no frequency, so a service that moves to another transponder frequency
  // keeps its id.
  c->m_ID.m_Frequency = 11494000;
  return c;
}

TEST(XmltvWriter, ChannelIdsComeFromTheChannelIdAndAreValidXmltvIds) {
  using SelvaneEngine::ETunerTypes;
  // An IPTV id carries the multicast group and port in place of a satellite position, with the
  // dots of the address turned into hyphens.
  auto iptv = channel_on(ETunerTypes::IPTV, 0, 7);
  iptv->m_ID.m_MulticastGroup.IpFromString(u"239.2.3.4");
  iptv->m_Port = 1234;
  struct id_case {
    std::shared_ptr<SelvaneEngine::CChannel> channel;
    const char* id;
  };
  const id_case cases[] = {
      {channel_on(ETunerTypes::DVB_S, 192, 1), "10301-1019-85.19-2E.dvb-s"},
      // Another device receives the same service: the same id.
      {channel_on(ETunerTypes::DVB_S, 192, 0xFEDCBA9876543210ull), "10301-1019-85.19-2E.dvb-s"},
      {channel_on(ETunerTypes::DVB_S, 3300, 2), "10301-1019-85.30-0W.dvb-s"},
      {channel_on(ETunerTypes::DVB_S, 3592, 3), "10301-1019-85.0-8W.dvb-s"},
      {iptv, "10301-1019-85.239-2-3-4-1234.iptv"},
      {channel_on(ETunerTypes::DVB_C, 0, 4), "10301-1019-85.dvb-c"},
      {channel_on(ETunerTypes::DVB_T, 0, 5), "10301-1019-85.dvb-t"},
      {channel_on(ETunerTypes::MPEG2, 0, 6), "10301-1019-85.mpeg2"},
      {channel_on(ETunerTypes::TUNER_ERROR, 0, 8), "10301-1019-85.other"},
  };
  // At least two parts joined by dots, each of letters, digits and hyphens. A dot inside 19.2E
  // would split the position in two, hence 19-2E.
  const std::regex valid("^[-a-zA-Z0-9]+(\\.[-a-zA-Z0-9]+)+$");
  for (const id_case& c : cases) {
    const std::string id = tool::xmltv_channel_id(*c.channel);
    EXPECT_EQ(id, c.id);
    EXPECT_TRUE(std::regex_match(id, valid)) << id;
  }
}

TEST(XmltvWriter, LanguageIsTheFirstAudioStreamsAsATwoLetterCode) {
  // Both ISO 639-2 codes for German give "de", in either case of letters. A language without a
  // two-letter code keeps its three letters. Undetermined, locally assigned and malformed codes
  // give an empty string, and the file then has no lang attribute.
  const std::pair<std::u16string, std::string> codes[] = {
      {u"deu", "de"}, {u"ger", "de"}, {u"ENG", "en"}, {u"fre", "fr"}, {u"tlh", "tlh"},
      {u"und", ""},   {u"qab", ""},   {u"de", ""},    {u"d1u", ""},   {u"", ""},
  };
  for (const auto& [code, lang] : codes) EXPECT_EQ(tool::xmltv_language_of_code(code), lang) << "code " << code.size();

  using SelvaneEngine::CChannelLngStream;
  using SelvaneEngine::EStreamTypes;
  // Reads exactly three characters of the code, so a shorter one must not be passed; the fourth
  // byte ends the string.
  const auto stream = [](EStreamTypes type, const char* code) {
    CChannelLngStream s;
    s.m_StreamType = type;
    const char bytes[4] = {code[0], code[1], code[2], 0};
    s.m_LanguageID.FromPChar(bytes);
    return s;
  };
  SelvaneEngine::CChannel channel;
  EXPECT_EQ(tool::xmltv_language(channel), "");
  // The subtitle stream stands first but is not audio, and the AC3 stream comes before the plain
  // audio one, so the answer is French and neither English nor German.
  channel.m_LngStreams = std::make_shared<SelvaneEngine::CChannel::LngStreamArray>(SelvaneEngine::CChannel::LngStreamArray{
      stream(EStreamTypes::EST_SUBTITLE, "eng"), stream(EStreamTypes::EST_AC3_AUDIO, "fra"),
      stream(EStreamTypes::EST_AUDIO, "deu")});
  EXPECT_EQ(tool::xmltv_language(channel), "fr");
}

TEST(XmltvWriter, TheWholeTablePassesTvValidateFile) {
  std::vector<guide_channel> guide;
  // Numbers the channels: with one shared id, every case after the first would be dropped as a
  // repeated channel and never reach the validator.
  int n = 0;
  // The parts of a braced list are evaluated from left to right, so ++n is done before the name
  // and the language read n. Odd channels get a language and even ones none, which puts both forms
  // of the elements before the validator.
  for (const event_case& c : event_cases())
    guide.push_back({std::to_string(++n) + "-1-1.19-2E.dvb-s", u"Caf\u00e9 <" + std::u16string(1, u'0' + n % 10) + u">",
                     n % 2 ? "de" : "", c.events});
  const written w = write(guide);
  TempDir dir;
  dir.write("guide.xml", w.text);
  const auto check = tv_validate_file(name_in(dir, "guide.xml"));
#if defined(_WIN32)
  GTEST_SKIP() << "tv_validate_file is a Linux program: it does not run under Wine";
#endif
  // Must stand before check is dereferenced, as it holds no value when the program or its DTD
  // could not be used.
  SELVANE_NEEDS_PEER(check.has_value(), "tv_validate_file or its DTD (Debian package xmltv-util)");
  // Both the exit status and the closing message are checked, and a failure prints the validator's
  // output with the whole file.
  EXPECT_EQ(check->status, 0) << check->out << w.text;
  EXPECT_NE(check->out.find("Validated ok."), std::string::npos) << check->out;
}

}  // namespace
}  // namespace selvane::testing
