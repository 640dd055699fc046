// SPDX-License-Identifier: MIT
// selvane convert, run as a process on files written by the library's saver.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "selvane/core/utf.hpp"
#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

using ChFormat::List;

// Runs the convert command on small channel lists in temporary folders and checks its exit status,
// its messages and the bytes it leaves behind. Lists come from the library's saver or from text
// written by hand, and results are read back as raw bytes, through the library's loader or by a
// second conversion. Status 0 is a finished conversion, 1 is input, loss or output that was
// refused, and 2 is a command whose formats or output are not clear. Several tests run the same
// command twice, first to see a loss refused with nothing written, then with --accept-loss.
TEST(ConvertTool, DatToJsonAndBackIsByteExact) {
  TempDir dir, back;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "selvane: wrote 3 of 3 channels from " + dir_name(dir) + " (dat) to " + name_in(dir, "channels.json") +
                         " (json)\n");
  // Written a channel at a time, laid out as one dump of the whole array.
  const std::string json = dir.read("channels.json");
  // ordered_json keeps the members in the order they were read. The plain json type would sort
  // them by key, and the dump would then differ from the file.
  EXPECT_EQ(nlohmann::ordered_json::parse(json).dump(2) + "\n", json);
  run = run_tool({"convert", name_in(dir, "channels.json"), dir_name(back)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(back.read("Channels.dat"), dir.read("Channels.dat"));
}

// Two lists that JSON cannot carry back unchanged: one differs in its header, the other in a text.
// Both still convert with status 0, and the message gives the offset of the first byte that would
// change.
TEST(ConvertTool, DatInAnotherLayoutIsSaidToComeBackInTheLibrarysLayout) {
  TempDir dir, back;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  std::string bytes = dir.read("Channels.dat");
  bytes[4] = 100;  // FormatVersion 100: loads, but the saver writes 114
  dir.write("Channels.dat", bytes);
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("does not come back from JSON byte for byte (first difference at byte 4)"), std::string::npos)
      << run.err;
  // The way back goes through the library's saver, so the expected file is the altered one with
  // byte 4 set to 114 again and no other byte changed.
  run = run_tool({"convert", name_in(dir, "channels.json"), dir_name(back)});
  ASSERT_EQ(run.status, 0) << run.err;
  bytes[4] = 114;
  EXPECT_EQ(back.read("Channels.dat"), bytes);

  auto odd = satellite_tv();
  // U+D800 is the first half of a surrogate pair and u'B' is no second half, so the caption has no
  // valid UTF-8 form and cannot survive JSON unchanged.
  odd->m_Caption = std::u16string{u'A', static_cast<char16_t>(0xD800), u'B'};  // an unpaired surrogate
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {odd}));
  run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The caption starts at 20 + 18 = 38 and its units take two bytes each: u'A' fills bytes 38 and
  // 39, so the surrogate starts at 40.
  EXPECT_NE(run.err.find("first difference at byte 40"), std::string::npos) << run.err;  // 20 + Caption at 18 + unit 1
}

// Channels are counted from 0 in messages, so the second object is channel 1. The valid channel
// before it is not written either: one bad member refuses the whole list.
TEST(ConvertTool, JsonThatTheRecordCannotHoldIsBadInput) {
  TempDir dir;
  dir.write("bad.json", R"([{"name": "A"}, {"name": "B", "id": {"sid": 70000}}])");
  const auto run = run_tool({"convert", name_in(dir, "bad.json"), dir_name(dir)});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "selvane: channel 1 id: \"sid\" must be a whole number from 0 to 65535\n");
  EXPECT_FALSE(dir.exists("Channels.dat"));
}

// Channels are taken one by one as the parser finishes each; what is not
// an array of objects is still refused whole, naming the place.
TEST(ConvertTool, JsonThatIsNotAnArrayOfChannelObjectsIsBadInput) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The last two rows put valid channels before the wrong element, so the index in the message has
  // to count the channels already taken: 1 after one of them, 2 after two.
  const Case cases[] = {
      {R"({"name": "A"})", "selvane: the JSON is not an array of channels\n"},
      {"7", "selvane: the JSON is not an array of channels\n"},
      {R"([{"name": "A"}, 5])", "selvane: channel 1: not an object\n"},
      {R"([{"name": "A"}, {"name": "B"}, [1]])", "selvane: channel 2: not an object\n"},
  };
  for (const auto& c : cases) {
    // A new folder for each row, so a Channels.dat found here could come from this row alone.
    TempDir dir;
    dir.write("in.json", c.json);
    const auto run = run_tool({"convert", name_in(dir, "in.json"), dir_name(dir)});
    EXPECT_EQ(run.status, 1) << c.json;
    EXPECT_EQ(run.err, c.error) << c.json;
    EXPECT_FALSE(dir.exists("Channels.dat")) << c.json;
  }
}

// Each value out of what a channel can be names its channel and member;
// the bounds themselves are taken.
TEST(ConvertTool, JsonValuesOutsideWhatAChannelCanBeAreBadInput) {
  TempDir dir;
  const struct {
    const char* channel;
    // The rows sit on or near the bounds: 8191 is taken as a PID where 8192 is not, and 0 is taken
    // as a stream PID and a frequency where negative values are not. The address rows cover a part
    // above 255, a missing part and a trailing space.
    const char* message;  // empty: taken
  } cases[] = {
      {R"({"video_pid": 9000})", "channel 1: \"video_pid\" must be a whole number from 0 to 8191"},
      {R"({"ecm_pid": 8192})", "channel 1: \"ecm_pid\" must be a whole number from 0 to 8191"},
      {R"({"streams": [{"type": 1, "pid": -1}]})", "channel 1 stream 0: \"pid\" must be a whole number from 0 to 8191"},
      {R"({"id": {"frequency": -5}})", "channel 1 id: \"frequency\" must be a whole number from 0 to 2147483647"},
      {R"({"id": {"multicast_group": "239.1.1.300"}})",
       "channel 1: \"multicast_group\" must be a dotted address of four numbers from 0 to 255"},
      {R"({"id": {"multicast_group": "239.1.1"}})",
       "channel 1: \"multicast_group\" must be a dotted address of four numbers from 0 to 255"},
      {R"({"id": {"multicast_group": "239.1.1.1 "}})",
       "channel 1: \"multicast_group\" must be a dotted address of four numbers from 0 to 255"},
      {R"({"pmt_pid": 8191, "streams": [{"type": 1, "pid": 0}], "id": {"frequency": 0,
          "multicast_group": "255.0.10.255"}})",
       ""},
  };
  for (const auto& c : cases) {
    TempDir out;
    // A plain channel goes first, so the one under test is channel 1 in the messages and element 1
    // of the loaded list.
    dir.write("in.json", std::string(R"([{"name": "First"}, )") + c.channel + "]");
    const auto run = run_tool({"convert", name_in(dir, "in.json"), dir_name(out)});
    if (*c.message == 0) {
      ASSERT_EQ(run.status, 0) << run.err;
      const auto loaded = List::LoadChannelList(out.prefix());
      ASSERT_TRUE(loaded);
      ASSERT_EQ(loaded->size(), 2u);
      // Read back through the library's loader, so the bounds are shown to reach the record itself
      // and not just to pass the reader's checks.
      EXPECT_EQ((*loaded)[1]->m_PMT_PID, 8191);
      EXPECT_EQ((*loaded)[1]->m_ID.m_MulticastGroup.IpToString(), u"255.0.10.255");
    } else {
      EXPECT_EQ(run.status, 1) << c.channel;
      EXPECT_EQ(run.err, std::string("selvane: ") + c.message + "\n") << c.channel;
      EXPECT_FALSE(out.exists("Channels.dat")) << c.channel;
    }
  }
}

// A number beyond a double is JSON the reader refuses, named with its file,
// not a failure of the tool.
TEST(ConvertTool, JsonNumbersBeyondADoubleAreBadInputOfTheirFile) {
  TempDir dir;
  // The largest double is about 1.8e308, so 1e999 has no finite value.
  dir.write("in.json", R"([{"name": "A", "id": {"frequency": 1e999}}])");
  const auto run = run_tool({"convert", name_in(dir, "in.json"), dir_name(dir)});
  EXPECT_EQ(run.status, 1);
  // rfind with position 0 can match at the start only, which makes this a test of the prefix. The
  // text after it is left open except for the number, which has to appear somewhere.
  EXPECT_EQ(run.err.rfind("selvane: " + name_in(dir, "in.json") + ": not JSON: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("1e999"), std::string::npos) << run.err;
  EXPECT_FALSE(dir.exists("Channels.dat"));
}

// Lengths are counted in characters, not bytes. The same input is refused, then accepted with its
// texts cut, then written to JSON, where nothing has to be cut and --accept-loss is not needed.
TEST(ConvertTool, TextsLongerThanTheRecordHoldsAreListedBeforeAnythingIsWritten) {
  TempDir dir;
  // The literal is split before "end" because a hex escape takes in every hex digit that follows,
  // and the 'e' would become part of \xA9. The name has 60 + 1 + 3 = 64 characters in 65 bytes.
  const std::string name64 = std::string(60, 'n') + "\xC3\xA9" + "end";  // 64 characters, the 61st two bytes
  dir.write("in.json", R"([{"name": "Short", "provider": ")" + std::string(32, 'p') + R"("},
                          {"name": ")" + name64 + R"(", "service_label": ")" + std::string(31, 's') + R"(",
                           "network": "net\u0000work"}])");
  auto run = run_tool({"convert", name_in(dir, "in.json"), dir_name(dir)});
  // 63 characters are kept: 60 + 1 + 2, which is 64 bytes. A cut at 63 bytes would have lost the
  // 'n' as well.
  const std::string cut_name = std::string(60, 'n') + "\xC3\xA9" + "en";
  // Losses are grouped by kind, with the number of cases in parentheses. The channel's label in
  // brackets is shortened with dots, while the provider and name that are cut are quoted at full
  // length.
  const std::string losses =
      "selvane: providers cut to 31 characters (1): channel 0 [Short] provider " + std::string(32, 'p') + "\n"
      "selvane: names cut to 63 characters (1): channel 1 [" + cut_name + "...] name " + name64 + "\n"
      "selvane: texts cut at a zero character, the record ends a text there (1): channel 1 [" + cut_name +
      "...] network\n";
  EXPECT_EQ(run.status, 1);
  // Only the start of the messages is compared, so further lines may follow the list of losses.
  EXPECT_EQ(run.err.substr(0, losses.size()), losses);
  EXPECT_FALSE(dir.exists("Channels.dat"));

  run = run_tool({"convert", name_in(dir, "in.json"), dir_name(dir), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto loaded = List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 2u);
  EXPECT_EQ((*loaded)[0]->m_ProviderLabel, std::u16string(31, u'p'));
  EXPECT_EQ((*loaded)[1]->m_Caption, selvane::utf8_to_utf16(cut_name));
  EXPECT_EQ((*loaded)[1]->m_ServiceLabel, std::u16string(31, u's'));  // fits
  EXPECT_EQ((*loaded)[1]->m_NetworkName, u"net");

  // JSON holds them all.
  run = run_tool({"convert", name_in(dir, "in.json"), name_in(dir, "out.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(dir.read("out.json").find(name64), std::string::npos);
}

// The saver takes a PID that the JSON reader refuses. Going to JSON therefore succeeds with a
// warning, and it is the way back that fails, naming the same channel and member.
TEST(ConvertTool, DatToJsonSaysWhichValueItsReaderWillRefuse) {
  TempDir dir;
  auto odd = satellite_tv();
  odd->m_TeletextPID = 9000;
  // The odd channel goes second, which makes it channel 1 in both messages.
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {iptv_radio(), odd}));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Takes the first line with its newline. Were there no newline, npos + 1 would wrap to 0 and the
  // empty text would fail the comparison.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
            "selvane: " + name_in(dir, "Channels.dat") +
                ": channel 1 has teletext_pid 9000, which no channel has (PIDs are 0 to 8191, frequencies not "
                "negative): the JSON does not convert back until it is mended\n");
  run = run_tool({"convert", name_in(dir, "channels.json"), name_in(dir, "back.dat")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "selvane: channel 1: \"teletext_pid\" must be a whole number from 0 to 8191\n");

  // Standard input too, read once.
  run = run_tool({"convert", "-", name_in(dir, "piped.json"), "--from", "dat"}, dir.read("Channels.dat"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("selvane: standard input: channel 1 has teletext_pid 9000"), std::string::npos) << run.err;
  EXPECT_EQ(dir.read("piped.json"), dir.read("channels.json"));
}

TEST(ConvertTool, DatToM3uListsTheIptvChannels) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "list.m3u")});
  // The satellite channel has no place in a playlist: nothing is written
  // until the loss is accepted.
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(dir.exists("list.m3u"));
  EXPECT_NE(run.err.find("channels without a multicast group have no M3U entry (1): [Das Erste HD]\n"),
            std::string::npos)
      << run.err;
  run = run_tool({"convert", dir_name(dir), name_in(dir, "list.m3u"), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Channel numbers are kept from the list, so the playlist starts at 2 once the satellite channel
  // is dropped. The comma in "Radio, Eins" is written unescaped, both in the quoted attribute and
  // in the title.
  EXPECT_EQ(dir.read("list.m3u"),
            "#EXTM3U\n"
            "#EXTINF:-1 tvg-chno=\"2\" tvg-name=\"Radio, Eins\" group-title=\"Radio\" radio=\"true\",Radio, Eins\n"
            "udp://@239.1.1.2:5000\n"
            "#EXTINF:-1 tvg-chno=\"3\" tvg-name=\"Caf\xC3\xA9 TV\" group-title=\"News\",Caf\xC3\xA9 TV\n"
            "udp://@239.1.1.1:1234\n");
  EXPECT_NE(run.err.find("wrote 2 of 3 channels"), std::string::npos) << run.err;
  // What the record holds beyond a playlist's entry is listed too.
  for (const char* kind : {"service, transport and network ids not written, a playlist has no place for them (2)",
                           "scrambled flags not written, a playlist has no place for them (1): [Caf\xC3\xA9 TV]"})
    EXPECT_NE(run.err.find(kind), std::string::npos) << run.err;
  // --rtp changes the scheme of the addresses and nothing else in them, and the .m3u8 ending
  // selects the playlist format as .m3u does.
  run = run_tool({"convert", dir_name(dir), name_in(dir, "rtp.m3u8"), "--rtp", "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(dir.read("rtp.m3u8").find("rtp://@239.1.1.1:1234\n"), std::string::npos);
}

// Of five entries, three end up in the list. The web address has no multicast group, and the
// malformed #EXTINF line takes the address below it along, while the entry with a source address
// stays and loses just that source.
TEST(ConvertTool, M3uToDatSkipsWhatTheRecordCannotHold) {
  TempDir dir;
  dir.write("in.m3u",
            "#EXTM3U\r\n"
            "#EXTINF:-1 tvg-chno=\"7\" tvg-name=\"Seven\" group-title=\"Music\" radio=\"true\",Seven, the radio\r\n"
            "udp://10.0.0.1@239.2.2.2:1234\r\n"
            "#EXTINF:-1 tvg-chno=\"8\" group-title=\"Web\",Web TV\n"
            "http://example.invalid/live.m3u8\n"
            "#EXTINF:-1,Plain\n"
            "rtp://@239.2.2.3:5004\n"
            "#EXTINF:-1 tvg-chno=\"9,Broken\n"
            "udp://@239.2.2.9:1234\n"
            "#EXTINF:-1 tvg-chno=12,Unquoted\n"
            "udp://@239.2.2.4:1234\n");
  auto run = run_tool({"convert", name_in(dir, "in.m3u"), dir_name(dir)});
  const std::string losses =
      "selvane: source addresses not kept, the channel record has no place for them (1): line 3 10.0.0.1\n"
      "selvane: entries skipped, the channel record holds only udp:// or rtp:// multicast addresses (1): "
      "line 5 http://example.invalid/live.m3u8\n"
      "selvane: entries skipped, a malformed #EXTINF line (1): line 8\n";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.substr(0, losses.size()), losses);
  EXPECT_FALSE(dir.exists("Channels.dat"));
  run = run_tool({"convert", name_in(dir, "in.m3u"), dir_name(dir), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.substr(0, losses.size()), losses);
  const auto loaded = List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 3u);
  // A value without quotes is still read: tvg-chno=12 ends at the comma. This entry follows the
  // broken one, so reading has picked up again after it.
  EXPECT_EQ((*loaded)[2]->m_Caption, u"Unquoted");
  EXPECT_EQ((*loaded)[2]->m_ChannelNumber, 12);
  const auto& seven = *(*loaded)[0];
  // The title after the comma wins over tvg-name, which is just "Seven", and the title's own comma
  // stays in it.
  EXPECT_EQ(seven.m_Caption, u"Seven, the radio");
  EXPECT_EQ(seven.m_ChannelNumber, 7);
  EXPECT_EQ(seven.m_ProviderLabel, u"Music");
  EXPECT_EQ(seven.GetChannelType(), SelvaneEngine::EChannelType::Radio);
  EXPECT_EQ(seven.m_ID.m_MulticastGroup.IpToString(), u"239.2.2.2");
  EXPECT_EQ(seven.m_Port, 1234);
  EXPECT_EQ(seven.m_ID.m_DevID.m_Type, SelvaneEngine::ETunerTypes::IPTV);
  const auto& plain = *(*loaded)[1];
  EXPECT_EQ(plain.m_Caption, u"Plain");
  EXPECT_EQ(plain.GetChannelType(), SelvaneEngine::EChannelType::Tv);
  EXPECT_EQ(plain.m_Port, 5004);
}

// The ending .txt stands for no format, and an output that is the input's own file is refused.
// Both give status 2, and naming the format with --to is enough to make the first command work.
TEST(ConvertTool, FormatsAndOutputsMustBeClear) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  const std::string before = dir.read("Channels.dat");
  EXPECT_EQ(run_tool({"convert", dir_name(dir), name_in(dir, "list.txt")}).status, 2);
  EXPECT_EQ(run_tool({"convert", dir_name(dir), name_in(dir, "Channels.dat")}).status, 2);
  EXPECT_EQ(run_tool({"convert", dir_name(dir), name_in(dir, "list.txt"), "--to", "json"}).status, 0);
  EXPECT_EQ(dir.read("Channels.dat"), before);
}

// A list that yields no channel never replaces anything: not a list of
// its format, a playlist without entries, an empty array.
TEST(ConvertTool, AnInputThatYieldsNoChannelWritesNothing) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  const std::string before = dir.read("Channels.dat");
  const struct {
    const char* file;
    const char* bytes;
  } cases[] = {
      {"junk.m3u", "nothing of a playlist here\n"},
      {"empty.m3u", "#EXTM3U\n"},
      {"zap.dvbv5", "Das Erste HD:11494:h:0:22000:5101:5102:10301\n"},  // a ZAP line, not dvbv5
      {"none.json", "[]"},
  };
  for (const auto& c : cases) {
    dir.write(c.file, c.bytes);
    // The output is a folder that already holds a list, so any replacement would show.
    // --accept-loss is given to show that it does not cover an input without channels.
    const auto run = run_tool({"convert", name_in(dir, c.file), dir_name(dir), "--accept-loss"});
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_NE(run.err.find(name_in(dir, c.file) + ": no channel read"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("wrote"), std::string::npos) << run.err;
    EXPECT_EQ(dir.read("Channels.dat"), before) << c.file;
  }
  // Channels read, none of which the output can hold.
  TempDir satellite;
  // Here a channel is read but has no multicast group. Accepting its loss leaves the playlist
  // empty, which gets a message of its own, different from "no channel read".
  ASSERT_TRUE(List::SaveChannelList(satellite.prefix(), {satellite_tv()}));
  const auto run = run_tool({"convert", dir_name(satellite), name_in(satellite, "iptv.m3u"), "--accept-loss"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("nothing written: " + name_in(satellite, "iptv.m3u") + " would hold no channel"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(satellite.exists("iptv.m3u"));
}

TEST(ConvertTool, DashIsStandardInputAndOutput) {
  TempDir dir, back;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string json = dir.read("channels.json");

  // Standard output has no file ending to tell the format, so --to is required. Messages go to
  // standard error, which is why the output can be compared with the file byte for byte.
  run = run_tool({"convert", dir_name(dir), "-", "--to", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, json);
  EXPECT_NE(run.err.find("to standard output (json)"), std::string::npos) << run.err;

  run = run_tool({"convert", "-", dir_name(back), "--from", "json"}, json);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(back.read("Channels.dat"), dir.read("Channels.dat"));

  // The database itself through both streams.
  run = run_tool({"convert", "-", "-", "--from", "dat", "--to", "dat"}, dir.read("Channels.dat"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, dir.read("Channels.dat"));

  // Without a name or a file name the format is unknown.
  EXPECT_EQ(run_tool({"convert", dir_name(dir), "-"}).status, 2);
  EXPECT_EQ(run_tool({"convert", "-", dir_name(back)}, json).status, 2);
  // A dash taken for a file name would have left a file called "-" in the working directory.
  EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST(ConvertTool, OutputsAreWrittenWhereTheyPointAndSayWhyNot) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "new/folders/channels.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(dir.exists("new/folders/channels.json"));

  dir.write("kept.json", "old");
  // Takes away the write permission alone, so the file can still be read to show that its content
  // stayed.
  std::filesystem::permissions(std::filesystem::path(dir.file("kept.json")), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  run = run_tool({"convert", dir_name(dir), name_in(dir, "kept.json")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(name_in(dir, "kept.json") + ": cannot be written: access denied"), std::string::npos)
      << run.err;
  EXPECT_EQ(dir.read("kept.json"), "old");
  // The permission is given back because Windows does not delete a file that is read-only.
  std::filesystem::permissions(std::filesystem::path(dir.file("kept.json")), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
#if !defined(_WIN32)
  // A link stays a link and its file is written, with the file's mode.
  dir.write("target.json", "old");
  // Mode 0640 is neither the 0600 nor the 0644 that new files commonly get, so a new file put in
  // the target's place without its mode would show.
  std::filesystem::permissions(std::filesystem::path(dir.file("target.json")),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read);
  // The link's target is relative and is resolved from the link's own folder, not from the working
  // directory.
  std::filesystem::create_symlink("target.json", std::filesystem::path(dir.file("link.json")));
  run = run_tool({"convert", dir_name(dir), name_in(dir, "link.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::path(dir.file("link.json"))));
  EXPECT_EQ(dir.read("target.json"), dir.read("new/folders/channels.json"));
  EXPECT_EQ(std::filesystem::status(std::filesystem::path(dir.file("target.json"))).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);

  // A pipe is written to, not replaced by a file.
  const std::string fifo = name_in(dir, "pipe.json");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string piped;
  // Opening a pipe for writing waits until someone opens it for reading, and run_tool waits for
  // the tool. The reader therefore needs its own thread, started before the run.
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    piped.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  run = run_tool({"convert", dir_name(dir), fifo});
  // The reader finishes when the tool closes its end. The join has to come before piped is read,
  // and before an ASSERT can leave the test, since destroying a thread that is still joinable ends
  // the process.
  reader.join();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(piped, dir.read("new/folders/channels.json"));
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::path(fifo)));
#endif
}

// A long list leaves in blocks, into the temporary file of the output's
// replacement: when a loss found after the first block turns it down, the
// old output is still whole and no part of the new one is left beside it.
TEST(ConvertTool, AListWrittenInBlocksAndTurnedDownLeavesTheOldOutput) {
  TempDir dir;
  std::string plan;
  constexpr int count = 12000;  // some 1.6 MB of dvbv5, more than one block
  // The last channel alone has LEFT, so the loss comes to light at the very end, after earlier
  // blocks have gone out.
  for (int i = 0; i < count; ++i) {
    plan += "[Channel " + std::to_string(i) + "]\n\tSERVICE_ID = " + std::to_string(i + 1) +
            "\n\tFREQUENCY = " + std::to_string(10700000 + i) + "\n\tPOLARIZATION = " +
            (i + 1 == count ? "LEFT" : "HORIZONTAL") +
            "\n\tSYMBOL_RATE = 27500000\n\tINNER_FEC = 3/4\n\tMODULATION = PSK/8\n\tDELIVERY_SYSTEM = DVBS2\n\n";
  }
  dir.write("in.conf", plan);
  dir.write("out.conf", "old");
  auto run = run_tool({"convert", "--from", "dvbv5", "--to", "dvbv5", name_in(dir, "in.conf"), name_in(dir, "out.conf")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("POLARIZATION LEFT and RIGHT kept as HORIZONTAL and VERTICAL"), std::string::npos) << run.err;
  EXPECT_EQ(dir.read("out.conf"), "old");
  // The names are sorted so that the comparison does not depend on the order of the listing.
  // Exactly two names means that no temporary file was left.
  auto files = dir.files();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"in.conf", "out.conf"}));

  run = run_tool({"convert", "--from", "dvbv5", "--to", "dvbv5", "--accept-loss", name_in(dir, "in.conf"),
                  name_in(dir, "out.conf")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string out = dir.read("out.conf");
  // The first and the last channel are both looked for, so an output that lost its beginning or
  // its end would be noticed.
  EXPECT_EQ(out.find("[Channel 0]\n"), 0u);
  EXPECT_NE(out.find("[Channel " + std::to_string(count - 1) + "]\n"), std::string::npos);
  EXPECT_EQ(dir.files().size(), 2u);
}

// Plan files come in the charset of whoever wrote them; the tool's output
// is UTF-8 whatever they are in.
TEST(ConvertTool, TextThatIsNotUtf8IsDecodedAndSaidSo) {
  TempDir dir;
  const auto plan = [](const std::string& name) {
    return "[" + name + "]\n\tSERVICE_ID = 7\n\tFREQUENCY = 474000000\n\tDELIVERY_SYSTEM = DVBT\n";
  };
  const struct {
    std::string bytes;
    const char* charset;
    int status;
    std::string name;  // as JSON has it, UTF-8
    std::string said;
  } cases[] = {
      {plan("RNE Arag\xF3n"), nullptr, 0, "RNE Arag\xC3\xB3n", "not UTF-8 (byte 9); read as ISO-8859-1"},
      {"\xEF\xBB\xBF" + plan("Caf\xC3\xA9"), nullptr, 0, "Caf\xC3\xA9", ""},
      {plan("Euro \xA4"), "iso-8859-15", 0, "Euro \xE2\x82\xAC", ""},
      {plan("Euro \x80 \x81"), "windows-1252", 0, "Euro \xE2\x82\xAC \xC2\x81", ""},
      {plan("RNE Arag\xF3n"), "utf-8", 1, "", "not UTF-8 at byte 9"},
  };
  for (const auto& c : cases) {
    dir.write("plan.dvbv5", c.bytes);
    std::vector<std::string> args = {"convert", name_in(dir, "plan.dvbv5"), "-", "--to", "json"};
    if (c.charset) args.insert(args.end(), {"--charset", c.charset});
    const auto run = run_tool(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    if (c.status == 0) {
      EXPECT_NE(run.out.find("\"name\": \"" + c.name + "\""), std::string::npos) << run.out;
    }
  }
#if !defined(_WIN32)
  // A file name that is not UTF-8 is named in messages with its byte escaped.
  auto run = run_tool({"channels", "list", dir_name(dir) + "/missing\xFF"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("missing\\xFF"), std::string::npos) << run.err;

  // A folder named in Latin-1 is the folder the system has, both ways.
  const std::string latin1 = dir_name(dir) + "/Arag\xF3n";
  // plan.dvbv5 still holds the bytes of the last row above, refused there as UTF-8 and read here
  // as Latin-1. The folder does not exist yet and is made by this run.
  run = run_tool({"convert", name_in(dir, "plan.dvbv5"), latin1 + "/", "--charset", "iso-8859-1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("/Arag\\xF3n/"), std::string::npos) << run.err;
  // Looked up by the raw bytes of the name, so a folder made under a converted name would not be
  // found.
  EXPECT_TRUE(std::filesystem::is_regular_file(latin1 + "/Channels.dat"));
  run = run_tool({"channels", "list", latin1});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("RNE Arag\xC3\xB3n"), std::string::npos) << run.out;
#endif
}

}  // namespace
}  // namespace selvane::testing

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>

namespace selvane::testing {
namespace {

// A file that grows past what the system lets the tool make is said to be
// too large, not by a number.
TEST(ConvertTool, AnOutputPastTheFileSizeLimitIsSaidToBeTooLarge) {
  TempDir dir;
  ASSERT_TRUE(ChFormat::List::SaveChannelList(dir.prefix(), three_channels()));
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  // Only the soft limit is lowered. It can be raised again up to the hard limit without special
  // rights. The JSON of the three channels has to be longer than these 1000 bytes for the test to
  // work.
  small.rlim_cur = 1000;
  // The limit and the ignored signal go to the tool's process.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto run = run_tool({"convert", dir_name(dir), name_in(dir, "big.json")});
  // Both are put back before the checks, so the small limit does not reach files that the test
  // process itself writes later.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find(name_in(dir, "big.json") + ": cannot be written: file too large"), std::string::npos)
      << run.err;
  EXPECT_FALSE(dir.exists("big.json"));
}

}  // namespace
}  // namespace selvane::testing
#endif
