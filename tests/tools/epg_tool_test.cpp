// SPDX-License-Identifier: MIT
// `selvane epg`, run as a process against the simulated engine on the
// channel files the demo leaves: the guide of every channel as XMLTV.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "selvane/core/utf.hpp"
#include "selvane/storage/list.hpp"
#include "tests/support/peers.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"
#include "tools/selvane/xmltv.hpp"

namespace selvane::testing {
namespace {

// Runs `selvane epg` on channel files in temporary directories and checks exit status, guide and
// messages. The first test fills a directory with `selvane demo`, loads the same channel list
// in-process as the reference, and keeps one guide in `xml` that the standard output and terminal
// runs must reproduce byte for byte. The second test covers runs that end without a guide.
// Counting matches with count_of, rather than only finding one, also catches duplicates.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character after the last match, so overlapping matches count too: "aa"
  // is found twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(EpgTool, WritesTheGuideOfEveryChannelOfADemoDirectory) {
  const TempDir dir;
  const auto demo = run_tool({"demo", "--dir", dir_name(dir)});
  ASSERT_EQ(demo.status, 0) << demo.out << demo.err;
  const auto channels = ChFormat::List::LoadChannelList(dir.prefix());
  // An empty list would let the loop over the channels pass without checking anything.
  ASSERT_TRUE(channels && !channels->empty());

  const auto run = run_tool({"epg", dir_name(dir), "--xmltv", name_in(dir, "out/guide.xml"), "--utc"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string xml = dir.read("out/guide.xml");
  EXPECT_TRUE(run.out.empty()) << run.out;
  // Not a terminal: the notes, and no bar.
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("[#"), std::string::npos) << run.err;

  // Each channel once, by its id and name; each with the schedule the
  // simulated engine keeps for it, from 06:00 UTC on 22 December 2026.
  std::size_t programmes = 0;
  for (const auto& channel : *channels) {
    const std::string id = tool::xmltv_channel_id(*channel);
    SCOPED_TRACE(id);
    EXPECT_EQ(count_of(xml, "<channel id=\"" + id + "\">\n    <display-name>" + utf16_to_utf8(*channel->m_Caption) +
                                "</display-name>"),
              1u);
    const bool radio = channel->GetChannelType() == SelvaneEngine::EChannelType::Radio;
    // The search text starts at the quote that closes the stop attribute, so it matches programme
    // elements and not the channel element. The quote after the id keeps it from matching a longer
    // id that starts alike.
    const std::size_t own = count_of(xml, "\" channel=\"" + id + "\">");
    // The first slot lasts an hour on radio and half an hour on television; at those lengths 12
    // and 24 programmes both fill twelve hours.
    EXPECT_EQ(own, radio ? 12u : 24u);
    const std::string first = std::string("<programme start=\"20261222060000 +0000\" stop=\"") +
                              (radio ? "20261222070000" : "20261222063000") + " +0000\" channel=\"" + id + "\">";
    EXPECT_EQ(count_of(xml, first), 1u);
    programmes += own;
  }
  EXPECT_EQ(count_of(xml, "<channel id="), channels->size());
  // The per-channel counts add up to the total, so no programme refers to a channel outside the
  // list.
  EXPECT_EQ(count_of(xml, "<programme "), programmes);
  EXPECT_NE(xml.find("<title lang=\"de\">Morning news</title>\n    <desc lang=\"de\">Morning news on "),
            std::string::npos);
  EXPECT_NE(run.err.find("wrote " + std::to_string(channels->size()) + " channels and " + std::to_string(programmes) +
                         " programmes"),
            std::string::npos)
      << run.err;

  // Standard output by default, the same bytes.
  const auto piped = run_tool({"epg", dir_name(dir), "--utc"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, xml);

#if !defined(_WIN32)
  // Local time by default, with the offset of this computer's zone.
  const std::pair<const char*, const char*> zones[] = {{"Europe/Berlin", "20261222070000 +0100"},
                                                       {"America/New_York", "20261222010000 -0500"},
                                                       {"Asia/Kolkata", "20261222113000 +0530"}};
  const char* const zone_before = std::getenv("TZ");
  // Copied before the loop because setenv may invalidate the pointer from getenv. Later
  // zone_before is only compared with null, which tells an unset TZ from an empty one.
  const std::string saved = zone_before != nullptr ? zone_before : "";
  for (const auto& [zone, first] : zones) {
    setenv("TZ", zone, 1);
    const auto local = run_tool({"epg", dir_name(dir)});
    // An ASSERT here would leave the test before TZ is put back, and later tests in this process
    // would run in the wrong zone.
    EXPECT_EQ(local.status, 0) << local.err;
    EXPECT_EQ(count_of(local.out, std::string("<programme start=\"") + first + "\""), channels->size()) << zone;
  }
  if (zone_before != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // On a terminal (script(1) gives the tool one) the bar counts the channels.
  if (std::system("command -v script >/dev/null 2>&1") == 0) {
    // The single quotes hand the whole command to script as one argument; the double quotes inside
    // keep paths with spaces whole. With -e, script returns the tool's exit status, which the
    // check on the result needs.
    const std::string command = std::string("script -qec '\"") + SELVANE_TOOL_PATH + "\" epg \"" + dir_name(dir) +
                                "\" --xmltv \"" + name_in(dir, "tty.xml") + "\" --utc' /dev/null > \"" +
                                name_in(dir, "tty.txt") + "\" 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string shown = dir.read("tty.txt");
    const std::string total = std::to_string(channels->size());
    EXPECT_NE(shown.find("\r[........................] 0/" + total + "  " + utf16_to_utf8(*channels->front()->m_Caption)),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\r[########################] " + total + "/" + total), std::string::npos) << shown;
    EXPECT_EQ(dir.read("tty.xml"), xml);
  }
#endif
  // The guide never goes over the channel files.
  const std::string database = dir.read("Channels.dat");
  const auto over = run_tool({"epg", dir_name(dir), "--xmltv", name_in(dir, "Channels.dat")});
  // Refusing the output path gives status 2, unlike the status 1 of a run that found no guide to
  // write.
  EXPECT_EQ(over.status, 2) << over.err;
  EXPECT_EQ(dir.read("Channels.dat"), database);

  const auto check = tv_validate_file(name_in(dir, "out/guide.xml"));
#if defined(_WIN32)
  GTEST_SKIP() << "tv_validate_file is a Linux program: it does not run under Wine";
#endif
  SELVANE_NEEDS_PEER(check.has_value(), "tv_validate_file or its DTD (Debian package xmltv-util)");
  EXPECT_EQ(check->status, 0) << check->out;
  EXPECT_NE(check->out.find("Validated ok."), std::string::npos) << check->out;
}

TEST(EpgTool, NothingReadIsNothingWritten) {
  const TempDir dir;
  // A database of channels the simulated engine has no transmitter for.
  ASSERT_TRUE(ChFormat::List::SaveChannelList(dir.prefix(), three_channels()));
  // A marker text: if a failed run truncated or replaced the file, the comparison at the end would
  // show it.
  dir.write("guide.xml", "the old guide");
  const auto untuned = run_tool({"epg", dir_name(dir), "--xmltv", name_in(dir, "guide.xml")});
  EXPECT_EQ(untuned.status, 1) << untuned.err;
  EXPECT_NE(untuned.err.find("channels the engine cannot tune: no guide (3"), std::string::npos) << untuned.err;
  EXPECT_NE(untuned.err.find("no programme came from the EPG stream of the 3 channels"), std::string::npos)
      << untuned.err;
  EXPECT_EQ(dir.read("guide.xml"), "the old guide");

  const TempDir empty;
  const auto missing = run_tool({"epg", dir_name(empty), "--xmltv", name_in(empty, "guide.xml")});
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_FALSE(empty.exists("guide.xml"));
  EXPECT_TRUE(missing.out.empty());
}

}  // namespace
}  // namespace selvane::testing
