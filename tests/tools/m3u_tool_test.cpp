// SPDX-License-Identifier: MIT
// selvane convert from and to extended M3U playlists: what an entry gives a
// channel, what it cannot, and the scheme of its URL.

#include <gtest/gtest.h>

#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

using ChFormat::List;
using SelvaneEngine::CChannel;

// Converts one playlist twice. The first run lacks --accept-loss, so it lists the losses, fails
// and leaves no Channels.dat; the second gives the same list and writes the channels, which are
// then loaded and compared field by field.
TEST(M3uTool, EveryEntryIsAChannelAndEveryAttributeWithoutAFieldIsReported) {
  TempDir dir;
  dir.write("in.m3u",
            "#EXTM3U url-tvg=\"http://guide.invalid/epg.xml\"\n"
            "#EXTINF:-1 tvg-id=\"one.de\" tvg-chno=\"11\" tvg-logo=\"http://logo.invalid/1.png\" catchup=\"append\" "
            "catchup-days=\"7\" group-title=\"News\",One, the first\n"
            "#EXTGRP:Elsewhere\n"
            "#EXTVLCOPT:http-user-agent=Player\n"
            "UDP://@239.3.3.1:5001\n"
            "rtp://@239.3.3.2:5002\n"
            "#EXTINF:0 TVG-NAME=\"Three Service\" tvg-country=\"DE\",\n"
            "#KODIPROP:inputstream=adaptive\n"
            "#EXTGRP:Music\n"
            "Udp://239.3.3.3:5003\n"
            "# a comment, not a directive\n"
            "#EXTINF:-1 tvg-chno=\"14\",Broken group\n"
            "udp://@239.3.3.300:5004\n"
            "#EXTINF:3600 radio=\"true\",Five\n"
            "udp://@239.3.3.5:5005\n");
  auto run = run_tool({"convert", name_in(dir, "in.m3u"), dir_name(dir)});
  const std::string losses =
      "selvane: url-tvg guide addresses not kept, the channel record has no place for them (1): line 1 "
      "url-tvg=http://guide.invalid/epg.xml\n"
      "selvane: tvg-id values not kept, the channel record has no place for them (1): line 2 tvg-id=one.de\n"
      "selvane: tvg-logo values not kept, the channel record has no place for them (1): line 2 "
      "tvg-logo=http://logo.invalid/1.png\n"
      "selvane: catchup attributes not kept, the channel record has no place for them (2): line 2 catchup=append; "
      "line 2 catchup-days=7\n"
      "selvane: #EXTGRP groups not kept, the record has one provider (group-title, else the first #EXTGRP) (1): "
      "line 3 Elsewhere\n"
      "selvane: #EXTVLCOPT options not kept, the channel record has no place for them (1): line 4 "
      "http-user-agent=Player\n"
      "selvane: attributes the tool does not know not kept (1): line 7 tvg-country=DE\n"
      "selvane: directives the tool does not know not kept (1): line 8 #KODIPROP:inputstream=adaptive\n"
      "selvane: entries skipped, not group:port with a dotted IPv4 group (octets 0 to 255) and a port (1 to 65535) "
      "(1): line 13 udp://@239.3.3.300:5004\n"
      "selvane: #EXTINF durations not kept, the channel record has no place for them (1): line 14 3600\n"
      "selvane: rtp:// schemes not kept, the channel record cannot tell rtp:// from udp:// (1): channel 1 "
      "[239.3.3.2:5002]\n";
  EXPECT_EQ(run.status, 1);
  // Compares only the start, so the tool may say more after the losses. substr cuts to what is
  // there, so a shorter report fails the comparison and does not throw.
  EXPECT_EQ(run.err.substr(0, losses.size()), losses);
  // The refusal has to come before the output is written.
  EXPECT_FALSE(dir.exists("Channels.dat"));

  run = run_tool({"convert", name_in(dir, "in.m3u"), dir_name(dir), "--accept-loss"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.substr(0, losses.size()), losses);
  // Reads the result through the library and not through the tool, so that what is checked is the
  // stored record.
  const auto loaded = List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(loaded);
  // The title after the comma gives both name and service, and keeps a comma of its own, as in
  // "One, the first". Where the title is empty TVG-NAME serves, in capitals here. An entry without
  // tvg-chno has number 0, and radio="true" makes the kind Radio.
  const struct {
    std::u16string name, service, provider, group;
    std::int32_t number, port;
    SelvaneEngine::EChannelType kind;
  } expected[] = {
      {u"One, the first", u"One, the first", u"News", u"239.3.3.1", 11, 5001, SelvaneEngine::EChannelType::Tv},
      // A bare URL is named from its address.
      {u"239.3.3.2:5002", u"239.3.3.2:5002", u"", u"239.3.3.2", 0, 5002, SelvaneEngine::EChannelType::Tv},
      // Without a group-title the #EXTGRP is the provider.
      {u"Three Service", u"Three Service", u"Music", u"239.3.3.3", 0, 5003, SelvaneEngine::EChannelType::Tv},
      {u"Five", u"Five", u"", u"239.3.3.5", 0, 5005, SelvaneEngine::EChannelType::Radio},
  };
  // Stops here on a wrong count, since the loop indexes both lists by position.
  ASSERT_EQ(loaded->size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const CChannel& c = *(*loaded)[i];
    const auto& e = expected[i];
    EXPECT_EQ(c.m_Caption, e.name) << i;
    EXPECT_EQ(c.m_ServiceLabel, e.service) << i;
    EXPECT_EQ(c.m_ProviderLabel, e.provider) << i;
    EXPECT_EQ(c.m_ID.m_MulticastGroup.IpToString(), e.group) << i;
    EXPECT_EQ(c.m_ChannelNumber, e.number) << i;
    EXPECT_EQ(c.m_Port, e.port) << i;
    EXPECT_EQ(c.GetChannelType(), e.kind) << i;
    EXPECT_EQ(c.m_ID.m_DevID.m_Type, SelvaneEngine::ETunerTypes::IPTV) << i;
  }
}

// The record has no place for the scheme: a playlist made from a playlist
// keeps it, and any format of records reports it and goes on without it.
TEST(M3uTool, RtpStaysRtpWhereTheOutputCanSaySoAndIsReportedWhereItCannot) {
  TempDir dir;
  const std::string playlist =
      "#EXTM3U\n"
      "#EXTINF:-1 tvg-chno=\"21\" tvg-name=\"Rtp One\" group-title=\"Alpha\",Rtp One\n"
      "RTP://@239.4.4.1:5004\n"
      "#EXTINF:-1 tvg-chno=\"22\" tvg-name=\"Udp Two\" group-title=\"Beta\" radio=\"true\",Udp Two\n"
      "udp://@239.4.4.2:1234\n";
  dir.write("in.m3u", playlist);
  auto run = run_tool({"convert", name_in(dir, "in.m3u"), name_in(dir, "out.m3u")});
  // Nothing is lost from playlist to playlist, so this passes without --accept-loss.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("out.m3u"),
            "#EXTM3U\n"
            "#EXTINF:-1 tvg-chno=\"21\" tvg-name=\"Rtp One\" group-title=\"Alpha\",Rtp One\n"
            "rtp://@239.4.4.1:5004\n"
            "#EXTINF:-1 tvg-chno=\"22\" tvg-name=\"Udp Two\" group-title=\"Beta\" radio=\"true\",Udp Two\n"
            "udp://@239.4.4.2:1234\n");

  // One output named by its extension and one by the database's file name; neither run gets a
  // --to.
  for (const char* output : {"out.json", "Channels.dat"}) {
    // Said, and written without it: the record has no place for a scheme.
    run = run_tool({"convert", name_in(dir, "in.m3u"), name_in(dir, output)});
    // Status 0 without --accept-loss: a lost scheme is reported but does not stop the conversion,
    // unlike the losses in the test above.
    EXPECT_EQ(run.status, 0) << output << run.err;
    EXPECT_NE(run.err.find("selvane: rtp:// schemes not kept, the channel record cannot tell rtp:// from udp:// (1): "
                           "channel 0 [Rtp One]\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(dir.exists(output)) << output;
  }
}

}  // namespace
}  // namespace selvane::testing
