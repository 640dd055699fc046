// selvane convert, run as a process on files written by the library's saver.

#include <gtest/gtest.h>

#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

using ChFormat::List;

TEST(ConvertTool, DatToJsonAndBackIsByteExact) {
  TempDir dir, back;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "selvane: converted 3 channels from dat to json\n");
  run = run_tool({"convert", name_in(dir, "channels.json"), dir_name(back)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(back.read("Channels.dat"), dir.read("Channels.dat"));
}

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
  run = run_tool({"convert", name_in(dir, "channels.json"), dir_name(back)});
  ASSERT_EQ(run.status, 0) << run.err;
  bytes[4] = 114;
  EXPECT_EQ(back.read("Channels.dat"), bytes);

  auto odd = satellite_tv();
  odd->m_Caption = std::u16string{u'A', static_cast<char16_t>(0xD800), u'B'};  // an unpaired surrogate
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), {odd}));
  run = run_tool({"convert", dir_name(dir), name_in(dir, "channels.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("first difference at byte 40"), std::string::npos) << run.err;  // 20 + Caption at 18 + unit 1
}

TEST(ConvertTool, JsonThatTheRecordCannotHoldIsBadInput) {
  TempDir dir;
  dir.write("bad.json", R"([{"name": "A"}, {"name": "B", "id": {"sid": 70000}}])");
  const auto run = run_tool({"convert", name_in(dir, "bad.json"), dir_name(dir)});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "selvane: channel 1 id: \"sid\" must be a whole number from 0 to 65535\n");
  EXPECT_FALSE(dir.exists("Channels.dat"));
}

TEST(ConvertTool, DatToM3uListsTheIptvChannels) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  auto run = run_tool({"convert", dir_name(dir), name_in(dir, "list.m3u")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("list.m3u"),
            "#EXTM3U\n"
            "#EXTINF:-1 tvg-chno=\"2\" tvg-name=\"Radio, Eins\" group-title=\"Radio\" radio=\"true\",Radio, Eins\n"
            "udp://@239.1.1.2:5000\n"
            "#EXTINF:-1 tvg-chno=\"3\" tvg-name=\"Caf\xC3\xA9 TV\" group-title=\"News\",Caf\xC3\xA9 TV\n"
            "udp://@239.1.1.1:1234\n");
  EXPECT_NE(run.err.find("1 channels have no multicast group"), std::string::npos);
  run = run_tool({"convert", dir_name(dir), name_in(dir, "rtp.m3u8"), "--rtp"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(dir.read("rtp.m3u8").find("rtp://@239.1.1.1:1234\n"), std::string::npos);
}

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
  const auto run = run_tool({"convert", name_in(dir, "in.m3u"), dir_name(dir)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("line 5: skipped: the channel record holds only udp:// or rtp:// multicast addresses"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("line 3: the source address 10.0.0.1 has no place"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("line 8: skipped: malformed #EXTINF line"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 entries skipped"), std::string::npos) << run.err;
  const auto loaded = List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 3u);
  EXPECT_EQ((*loaded)[2]->m_Caption, u"Unquoted");
  EXPECT_EQ((*loaded)[2]->m_ChannelNumber, 12);
  const auto& seven = *(*loaded)[0];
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

TEST(ConvertTool, FormatsAndOutputsMustBeClear) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), three_channels()));
  const std::string before = dir.read("Channels.dat");
  EXPECT_EQ(run_tool({"convert", dir_name(dir), name_in(dir, "list.txt")}).status, 2);
  EXPECT_EQ(run_tool({"convert", dir_name(dir), name_in(dir, "Channels.dat")}).status, 2);
  EXPECT_EQ(run_tool({"convert", dir_name(dir), name_in(dir, "list.txt"), "--to", "json"}).status, 0);
  EXPECT_EQ(dir.read("Channels.dat"), before);
}

}  // namespace
}  // namespace selvane::testing
