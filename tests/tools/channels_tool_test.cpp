// SPDX-License-Identifier: MIT
// The channel commands of the selvane tool, run as a process on databases
// written by the library's own saver.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "selvane/core/utf.hpp"
#include "selvane/core/version.hpp"
#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

using ChFormat::List;

// Runs the tool as a process on channel databases in temporary folders and checks its exit status,
// its two output streams and the files it leaves. List writes the input databases and loads the
// results back, so the tool is held to the library's own view of a file. Status 0 is success, 1 a
// database that cannot be used or an edit that would cut a text, and 2 a wrong call. lines_of
// splits listings, without an empty entry for a final newline; identified and names_in build and
// read back the lists for the matching tests.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(ChannelsTool, ListPrintsAlignedColumns) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  const auto run = run_tool({"channels", "list", dir_name(dir)});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = lines_of(run.out);
  // The header and one row per channel; ASSERT because the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 20), "NUM  NAME          K");
  // The stored position 192 prints as 19.2E and the frequency 11494000 as 11494.000. The IPTV rows
  // below put group and port in the frequency column, and a dash where a satellite value would
  // stand.
  EXPECT_EQ(lines[1],
            "  1  Das Erste HD  tv     no   ARD       19.2E       11494.000  H     22000.000  10301  1019    1");
  EXPECT_EQ(lines[2],
            "  2  Radio, Eins   radio  no   Radio         -  239.1.1.2:5000  -             -      2     0    0");
  // "Café" is one character wider than its bytes suggest: columns count characters.
  EXPECT_EQ(lines[3],
            "  3  Caf\xC3\xA9 TV       tv     yes  News          -  239.1.1.1:1234  -             -      3     0    0");
}

// Names as a terminal shows them: wide characters take two cells, a
// combining accent none, and control characters are escaped so that a name
// cannot end its line or move the cursor.
TEST(ChannelsTool, ListEscapesControlsAndCountsTerminalCells) {
  // The backslash is itself doubled in the output, so a name that holds the text \x0A cannot be
  // taken for one with an escaped newline.
  TempDir dir;
  const struct {
    std::u16string name;
    std::string shown;
  } names[] = {
      {u"\u4E1C\u65B9\u536B\u89C6", "\xE4\xB8\x9C\xE6\x96\xB9\xE5\x8D\xAB\xE8\xA7\x86"},  // 8 cells
      {u"Line\nTwo\x1B[2J", "Line\\x0ATwo\\x1B[2J"},                                   // 18 cells
      {u"Cafe\u0301 \u0085", "Cafe\xCC\x81 \\x85"},                                   // 9 cells
      {u"back\\slash", "back\\\\slash"},                                              // 11 cells
  };
  ChFormat::ChannelList channels;
  for (const auto& n : names) {
    // The rows differ only in their names: each is the same radio channel, number 2, which is why
    // they all start alike below. Listing does not drop such duplicates.
    auto c = iptv_radio();
    c->m_Caption = n.name;
    channels.push_back(c);
  }
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), channels));
  const auto run = run_tool({"channels", "list", dir_name(dir)});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 5u);
  // NAME is 18 cells wide (the widest name) plus two blanks before KIND.
  const std::size_t cells[] = {8, 18, 9, 11};
  for (std::size_t i = 0; i < 4; ++i) {
    // The padding is counted in cells, not bytes: the first name takes 12 bytes but 8 cells, so 18
    // - 8 + 2 = 12 blanks follow it. Comparing up to the kind is enough to show that the columns
    // line up.
    const std::string expected = "  2  " + names[i].shown + std::string(18 - cells[i] + 2, ' ') + "radio";
    EXPECT_EQ(lines[i + 1].substr(0, expected.size()), expected) << i;
  }
}

TEST(ChannelsTool, ListJsonHasEveryFieldAndTheStreams) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  // This names the file itself, where the listing tests name its folder; the tool takes both.
  const auto run = run_tool({"channels", "list", "--json", name_in(dir, "Channels.dat")});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  // The size must be asserted before indexing: reading a const json array past its end is
  // undefined.
  ASSERT_EQ(json.size(), 3u);
  const auto& first = json[0];
  EXPECT_EQ(first["name"], "Das Erste HD");
  EXPECT_EQ(first["kind"], "tv");
  // Positions are in tenths of a degree: 192 is the 19.2E of the plain listing.
  EXPECT_EQ(first["id"]["sat_position"], 192);
  EXPECT_EQ(first["id"]["frequency"], 11494000);
  // This needs more than the 53 bits a double holds exactly, so it would come back changed if the
  // tool wrote it as a floating-point number.
  EXPECT_EQ(first["id"]["device"]["dll_id"], 0x1122334455667788ull);
  EXPECT_EQ(first["fec"], 2);
  EXPECT_EQ(first["quality"], 100);
  ASSERT_EQ(first["streams"].size(), 2u);
  EXPECT_EQ(first["streams"][0]["language"], "deu");
  EXPECT_EQ(first["streams"][0]["pid"], 5102);
  EXPECT_EQ(first["streams"][1]["language_value"], 0x0201);  // a CA provider id, not a code
  EXPECT_EQ(json[1]["name"], "Radio, Eins");
  EXPECT_EQ(json[1]["id"]["multicast_group"], "239.1.1.2");
  EXPECT_EQ(json[2]["name"], "Caf\xC3\xA9 TV");
  EXPECT_EQ(json[2]["scrambled"], true);
  EXPECT_EQ(json[2]["streams"][0]["type"], 4);  // EST_AC3_AUDIO
  EXPECT_EQ(json[2]["streams"][0]["language"], "");
}

TEST(ChannelsTool, FileNamesOutsideAsciiReachTheTool) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / u"Cha\u00eene \u0436");
  // The empty last part adds the separator at the end, which the library needs because it puts the
  // file name straight after the prefix.
  const std::u16string folder = (dir.path() / u"Cha\u00eene \u0436" / "").u16string();
  ASSERT_TRUE(List::SaveChannelList(folder, three_channels()));
  const std::string folder_name = utf16_to_utf8(folder);
  // Without --from and --to, the formats follow from the names: a folder for the database, .json
  // for the output. The arguments are UTF-8, while the library was given UTF-16.
  const auto run = run_tool({"convert", folder_name, folder_name + "liste \xC3\xA9.json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / u"Cha\u00eene \u0436" / u"liste \u00e9.json"));
}

// Each bad case breaks one thing in a good file, so the message shows which check caught it. The
// loader must accept exactly the cases for which the tool returns 0.
TEST(ChannelsTool, CheckNamesTheReasonAndAgreesWithTheLoader) {
  TempDir source;
  ASSERT_TRUE(List::SaveChannelList(source.prefix(), three_channels()));
  const std::string good = source.read("Channels.dat");  // 20 + 3 x 884 = 2672 bytes
  const auto with = [&](std::size_t offset, std::uint32_t value) {
    std::string bytes = good;
    put_u32(bytes, offset, value);
    return bytes;
  };
  std::string too_long = good;
  // Lengths are stored low byte first, so FF 7F reads as 0x7FFF. Record 0 passes the minimum of
  // 884, and the fault shows at record 1, which would start at 20 + 32767 = 32787.
  too_long[20] = '\xFF';  // Length of record 0: 32767, past the end of the data
  too_long[21] = '\x7F';
  std::string short_length = good;
  // Both bytes must be set: 884 is 0x0374, and changing the low byte alone would give 0x0364, or
  // 868, instead of 100.
  short_length[20 + 884] = 100;  // Length of record 1: 100
  short_length[20 + 884 + 1] = 0;
  // In the count case the three real records end at 20 + 3 x 884 = 2672, so a fourth would start
  // exactly where the file ends. In the grown case the header still holds the old size.
  const check_case cases[] = {
      {"good", good, 0, "loads: 3 channels, format version 114"},
      {"short", good.substr(0, 10), 1, "does not load: short header: the file has 10 bytes"},
      {"magic", with(0, 0x22DFBC3C), 1, "does not load: wrong magic 0x22DFBC3C, expected 0x22DFBC3B"},
      {"grown", good + "x", 1, "does not load: file size mismatch: the header says 2672 bytes, the file has 2673"},
      {"version", with(4, 200), 1, "does not load: format version 200 is not accepted (newest 199)"},
      {"offset", with(8, 4000), 1, "does not load: the data would start at 4000, outside the file"},
      {"length", short_length, 1, "does not load: record 1 at offset 904 has length 100, below 884"},
      {"too long", too_long, 1,
       "does not load: record 1 at offset 32787 runs past the end of the data (3 records counted)"},
      {"count", with(16, 4), 1,
       "does not load: record 3 at offset 2672 runs past the end of the data (4 records counted)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("Channels.dat", c.bytes);
    const auto run = run_tool({"channels", "check", dir_name(dir)});
    EXPECT_EQ(run.status, c.status) << c.name;
    // The verdict goes to standard output even when the file does not load; the status alone tells
    // failure.
    EXPECT_EQ(run.out, name_in(dir, "Channels.dat") + ": " + c.message + "\n") << c.name;
    EXPECT_EQ(List::LoadChannelList(dir.prefix()).has_value(), c.status == 0) << c.name;
  }
}

TEST(ChannelsTool, CheckOfAMissingFileCreatesNothing) {
  TempDir dir;
  const auto run = run_tool({"channels", "check", dir_name(dir)});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, name_in(dir, "Channels.dat") + ": does not load: missing file\n");
  // Looking for the database must not leave an empty file or any other trace in the folder.
  EXPECT_TRUE(dir.files().empty());
}

TEST(ChannelsTool, MergeAppendsWhatALacksAndPrefersAOrB) {
  TempDir a, b, out;
  ASSERT_TRUE(List::SaveChannelList(a.prefix(), {satellite_tv(), iptv_radio()}));
  // Only the caption changes, which is not part of a channel's identity, so this still counts as a
  // duplicate of the channel in A.
  auto renamed = satellite_tv();
  renamed->m_Caption = u"Das Erste";
  ASSERT_TRUE(List::SaveChannelList(b.prefix(), {renamed, iptv_tv()}));

  // Without --prefer, A's fields win. The result is A's two channels in their order, then the one
  // channel only B has.
  auto run = run_tool({"channels", "merge", dir_name(a), dir_name(b), "-o", dir_name(out)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "selvane: merged 2 channels with 1 new ones; 1 duplicates kept A's fields\n");
  auto merged = List::LoadChannelList(out.prefix());
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->size(), 3u);
  EXPECT_EQ((*merged)[0]->m_Caption, u"Das Erste HD");
  EXPECT_EQ((*merged)[2]->m_Caption, u"Caf\u00e9 TV");

  // The same output folder is used again: a database that is not an input is replaced without
  // --in-place.
  run = run_tool({"channels", "merge", dir_name(a), dir_name(b), "-o", dir_name(out), "--prefer", "b"});
  ASSERT_EQ(run.status, 0) << run.err;
  merged = List::LoadChannelList(out.prefix());
  ASSERT_TRUE(merged);
  EXPECT_EQ((*merged)[0]->m_Caption, u"Das Erste");
  EXPECT_EQ(merged->size(), 3u);
}

TEST(ChannelsTool, EditsNeverOverwriteTheirInputUnlessTold) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  const std::string before = dir.read("Channels.dat");
  // No output at all, the input named as a file, and the input named as a folder: the tool must
  // see that the last two are the same database and refuse all three as wrong calls.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"channels", "renumber", dir_name(dir)},
           {"channels", "sort", dir_name(dir), "-o", name_in(dir, "Channels.dat")},
           {"channels", "dedupe", dir_name(dir), "-o", dir_name(dir)},
       }) {
    const auto run = run_tool(args);
    EXPECT_EQ(run.status, 2) << args[1];
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(dir.read("Channels.dat"), before);

  const auto run = run_tool({"channels", "renumber", dir_name(dir), "--from", "10", "--in-place"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto renumbered = List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(renumbered);
  EXPECT_EQ((*renumbered)[0]->m_ChannelNumber, 10);
  EXPECT_EQ((*renumbered)[2]->m_ChannelNumber, 12);
  // Writing in place must leave no temporary or backup file beside the database.
  EXPECT_EQ(dir.files(), std::vector<std::string>{"Channels.dat"});
}

TEST(ChannelsTool, SortAndDedupe) {
  TempDir dir, out;
  // The satellite channel is there twice, so dedupe leaves three of four. It writes to out, so the
  // sorts below still read all four from dir.
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {iptv_tv(), satellite_tv(), iptv_radio(), satellite_tv()}));
  auto run = run_tool({"channels", "dedupe", dir_name(dir), "-o", dir_name(out)});
  ASSERT_EQ(run.status, 0) << run.err;
  auto result = List::LoadChannelList(out.prefix());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->size(), 3u);

  // The kind order puts tv before radio, which is not alphabetical. The two equal satellite
  // channels both stay: sorting removes nothing.
  const struct {
    const char* by;
    std::vector<std::u16string> names;
  } orders[] = {
      {"name", {u"Caf\u00e9 TV", u"Das Erste HD", u"Das Erste HD", u"Radio, Eins"}},
      {"number", {u"Das Erste HD", u"Das Erste HD", u"Radio, Eins", u"Caf\u00e9 TV"}},
      {"kind", {u"Caf\u00e9 TV", u"Das Erste HD", u"Das Erste HD", u"Radio, Eins"}},
  };
  for (const auto& order : orders) {
    run = run_tool({"channels", "sort", dir_name(dir), "--by", order.by, "-o", dir_name(out)});
    ASSERT_EQ(run.status, 0) << run.err;
    result = List::LoadChannelList(out.prefix());
    ASSERT_TRUE(result);
    std::vector<std::u16string> names;
    for (const auto& c : *result) names.push_back(*c->m_Caption);
    EXPECT_EQ(names, order.names) << order.by;
  }
}

// A channel whose identity is made of the fields CompareID looks at, and
// the port, which tells two IPTV streams of one group apart.
std::shared_ptr<SelvaneEngine::CChannel> identified(const char16_t* name, SelvaneEngine::ETunerTypes type,
                                                    std::uint16_t sid, std::int32_t frequency, std::uint16_t lnb,
                                                    const char16_t* group, std::int32_t port) {
  auto c = std::make_shared<SelvaneEngine::CChannel>();
  c->m_Caption = name;
  c->m_ID.m_DevID.m_Type = type;
  c->m_ID.m_SID = sid;
  c->m_ID.m_Frequency = frequency;
  c->m_ID.m_LNB = lnb;
  c->m_ID.m_MulticastGroup.IpFromString(group);
  c->m_Port = port;
  return c;
}

// Gives the captions in file order. A database that does not load gives an empty list, so the
// caller's comparison fails instead of the test crashing.
std::vector<std::u16string> names_in(const TempDir& dir) {
  std::vector<std::u16string> names;
  if (const auto loaded = List::LoadChannelList(dir.prefix()))
    for (const auto& c : *loaded) names.push_back(c->m_Caption.value_or(u""));
  return names;
}

TEST(ChannelsTool, DedupeKeepsTheFirstOfTheSameIdWithinTheFrequencyToleranceAndThePort) {
  using SelvaneEngine::ETunerTypes;
  // A channel is dropped when it matches one already kept. A difference of 1000 still matches and
  // 1001 does not. A frequency of 0 matches in both directions: the S entry without one falls to
  // the first S, and T 474000 falls to the T entry without one. Tuner type and LNB must agree.
  TempDir dir, out;
  ASSERT_TRUE(List::SaveChannelList(
      dir.prefix(),
      {
          identified(u"S 11494000", ETunerTypes::DVB_S, 1, 11494000, 0, u"0.0.0.0", 0),
          identified(u"S 11495000, 1000 away", ETunerTypes::DVB_S, 1, 11495000, 0, u"0.0.0.0", 0),
          // 1001 from the first; the second, dropped, does not count.
          identified(u"S 11495001", ETunerTypes::DVB_S, 1, 11495001, 0, u"0.0.0.0", 0),
          identified(u"S 11494000 on LNB 1", ETunerTypes::DVB_S, 1, 11494000, 1, u"0.0.0.0", 0),
          identified(u"S without frequency", ETunerTypes::DVB_S, 1, 0, 0, u"0.0.0.0", 0),
          identified(u"C 11494000", ETunerTypes::DVB_C, 1, 11494000, 0, u"0.0.0.0", 0),
          identified(u"T without frequency", ETunerTypes::DVB_T, 2, 0, 0, u"0.0.0.0", 0),
          identified(u"T 474000", ETunerTypes::DVB_T, 2, 474000, 0, u"0.0.0.0", 0),
          // Groups count for IPTV only, ports too.
          identified(u"S other group", ETunerTypes::DVB_S, 1, 11494000, 0, u"239.9.9.9", 0),
          identified(u"I :1234", ETunerTypes::IPTV, 3, 0, 0, u"239.1.1.1", 1234),
          identified(u"I :5000", ETunerTypes::IPTV, 3, 0, 0, u"239.1.1.1", 5000),
          identified(u"I :1234 again", ETunerTypes::IPTV, 3, 0, 0, u"239.1.1.1", 1234),
          identified(u"I other group", ETunerTypes::IPTV, 3, 0, 0, u"239.1.1.2", 1234),
      }));
  const auto run = run_tool({"channels", "dedupe", dir_name(dir), "-o", dir_name(out)});
  ASSERT_EQ(run.status, 0) << run.err;
  // Of the 13 channels saved, five go: the S entries 1000 away, without frequency and with another
  // group, T 474000, and the second I :1234.
  EXPECT_EQ(run.err, "selvane: removed 5 duplicates; 8 channels left\n");
  EXPECT_EQ(names_in(out), (std::vector<std::u16string>{u"S 11494000", u"S 11495001", u"S 11494000 on LNB 1",
                                                        u"C 11494000", u"T without frequency", u"I :1234",
                                                        u"I :5000", u"I other group"}));
}

TEST(ChannelsTool, MergeMatchesEachChannelOfBWithTheFirstOfAThatIsTheSame) {
  using SelvaneEngine::ETunerTypes;
  // The first match in A wins, not the nearest: B 10000500 is 500 from A's first and 300 from its
  // second, yet takes the first. B 10001700 is 1700 and 900 away, so only the second is within
  // 1000.
  TempDir a, b, out;
  ASSERT_TRUE(List::SaveChannelList(
      a.prefix(), {
                      identified(u"A 10000000", ETunerTypes::DVB_S, 5, 10000000, 0, u"0.0.0.0", 0),
                      identified(u"A 10000800", ETunerTypes::DVB_S, 5, 10000800, 0, u"0.0.0.0", 0),
                      identified(u"A :1234", ETunerTypes::IPTV, 6, 0, 0, u"239.2.2.2", 1234),
                  }));
  ASSERT_TRUE(List::SaveChannelList(
      b.prefix(), {
                      identified(u"B 10000500", ETunerTypes::DVB_S, 5, 10000500, 0, u"0.0.0.0", 0),  // both: the first
                      identified(u"B 10001700", ETunerTypes::DVB_S, 5, 10001700, 0, u"0.0.0.0", 0),  // the second only
                      identified(u"B :5000", ETunerTypes::IPTV, 6, 0, 0, u"239.2.2.2", 5000),
                      identified(u"B sid 7", ETunerTypes::DVB_S, 7, 10000000, 0, u"0.0.0.0", 0),
                  }));
  // With b, a matched channel takes B's fields but keeps its place in A's order. A :1234 matches
  // nothing in B, as the ports differ, and stays under either choice.
  const struct {
    const char* prefer;
    std::vector<std::u16string> names;
    const char* message;
  } cases[] = {
      {"a", {u"A 10000000", u"A 10000800", u"A :1234", u"B :5000", u"B sid 7"}, "A's"},
      {"b", {u"B 10000500", u"B 10001700", u"A :1234", u"B :5000", u"B sid 7"}, "B's"},
  };
  for (const auto& c : cases) {
    const auto run =
        run_tool({"channels", "merge", dir_name(a), dir_name(b), "-o", dir_name(out), "--prefer", c.prefer});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, std::string("selvane: merged 3 channels with 2 new ones; 2 duplicates kept ") + c.message +
                           " fields\n");
    EXPECT_EQ(names_in(out), c.names) << c.prefer;
  }
}

// A database of another program may end a name at the end of its room,
// without a terminator: one character more than a save keeps.
TEST(ChannelsTool, EditsThatWouldCutATextListItAndWriteOnlyWhenTold) {
  TempDir dir, out;
  auto long_name = satellite_tv();
  // 63 characters are the most a save keeps, so this name fills its room up to the terminator.
  long_name->m_Caption = std::u16string(63, u'N');
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {iptv_radio(), long_name}));
  std::string bytes = dir.read("Channels.dat");
  // The name starts 18 bytes into a record and takes two bytes per unit, so this is 20 + 884 + 18
  // + 126 = 1048, the terminator of the second record's name.
  const std::size_t unit_63 = 20 + 884 + 18 + 63 * 2;  // header, first record, Caption
  // Guards the sum above: if the record layout changes, the test stops here instead of overwriting
  // some other field.
  ASSERT_EQ(bytes.substr(unit_63, 2), std::string(2, '\0'));
  // One byte is enough, because the unit's high byte, stored second, is already zero.
  bytes[unit_63] = 'Z';
  dir.write("Channels.dat", bytes);
  const std::string name = std::string(63, 'N');
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"channels", "sort", dir_name(dir), "-o", dir_name(out)},
           {"channels", "renumber", dir_name(dir), "-o", dir_name(out)},
           {"channels", "dedupe", dir_name(dir), "-o", dir_name(out)},
       }) {
    // sort puts the satellite channel, number 1, first.
    const std::string index = args[1] == std::string("sort") ? "0" : "1";
    auto run = run_tool(args);
    EXPECT_EQ(run.status, 1) << args[1];
    // Only the first line is compared. If there is no newline, npos + 1 wraps to 0 and the empty
    // string fails the comparison.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
              "selvane: names cut to 63 characters (1): channel " + index + " [" + name + "...] name " + name + "Z\n")
        << args[1];
    EXPECT_FALSE(out.exists("Channels.dat")) << args[1];

    auto accepted = args;
    accepted.push_back("--accept-loss");
    run = run_tool(accepted);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto loaded = List::LoadChannelList(out.prefix());
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    // The accepted result holds the 63 characters without the Z, at the index the report named.
    EXPECT_EQ(names_in(out)[index == "0" ? 0 : 1], std::u16string(63, u'N')) << args[1];
    // The next command must start without an output file, or its check that nothing was written
    // would fail.
    std::filesystem::remove(std::filesystem::path(out.file("Channels.dat")));
  }
}

// A bad sort key, a missing argument and an unknown command are wrong calls and give 2. Help that
// is asked for is a success, and goes to standard output with an example.
TEST(ChannelsTool, UsageAndHelp) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--help"}, 0},
      {{"channels", "list", "--help"}, 0},
      {{"channels", "sort", "x", "--by", "colour"}, 2},
      {{"channels", "list"}, 2},
      {{"frobnicate"}, 2},
  };
  for (const auto& c : cases) {
    const auto run = run_tool(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    if (c.status == 0) {
      EXPECT_NE(run.out.find("Example:"), std::string::npos) << c.args[0];
    }
  }
  // The call is well formed but the file is not there, hence 1 and not 2. Unlike check, list
  // reports this on standard error.
  const auto run = run_tool({"channels", "list", "/no/such/place/Channels.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("missing file"), std::string::npos);
}

// One version everywhere: the project's, the library's and the tool's.
TEST(ChannelsTool, VersionIsTheLibrarysAndTheProjects) {
  // The library and the tool are each compared with the same project version, so neither can drift
  // from the other unnoticed.
  EXPECT_EQ(selvane::version(), SELVANE_PROJECT_VERSION);
  for (const char* flag : {"--version", "-V"}) {
    const auto run = run_tool({flag});
    EXPECT_EQ(run.status, 0) << flag;
    EXPECT_EQ(run.out, std::string("selvane ") + SELVANE_PROJECT_VERSION + "\n") << flag;
    EXPECT_EQ(run.err, "") << flag;
  }
}

}  // namespace
}  // namespace selvane::testing
