// SPDX-License-Identifier: MIT
// Audio and video, playback and time shift, the video window and the
// diagnostics against the simulated engine, through the library's
// facades. The engine's clock is driven: what moves with it moves by
// exactly what a test advances.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "selvane/boundary/binding.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/media/av.hpp"
#include "selvane/media/debug.hpp"
#include "selvane/media/playback.hpp"
#include "selvane/media/record.hpp"
#include "selvane/media/video_window.hpp"
#include "tests/sim/sim_engine.hpp"
#include "tests/support/events.hpp"
#include "tests/support/temp_dir.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::ScopedSubscription;
using selvane::testing::TempDir;
using std::chrono::seconds;

// Tunes channels of the simulated engine, changes settings or playback state, advances the clock
// where time matters, and compares what the facades report with values worked out by hand. One
// fixture supplies the tuning step; the aliases below it only give the tests their suite names.
// Settings, volume, the tuned channel and the recording are engine state that the facades share,
// so the order of calls matters: a channel is tuned before anything is played or recorded, and a
// recording is stopped before its temporary directory goes out of scope. Statuses and settings are
// snapshots and have to be fetched again after a change.
class SimMedia : public selvane::testing::SimDrivenTest {
 protected:
  // The engine's channel record after a tune, or none.
  std::shared_ptr<CChannel> tune(const std::u16string& caption) {
    const auto ch = channel(caption);
    // An unknown caption and a refused tune both end as null, so a caller's single ASSERT_TRUE
    // covers the two failures.
    if (!ch || !Engine::SetChannel(ch, nullptr)) return nullptr;
    return Engine::GetCurrentChannel();
  }
};

using SimAv = SimMedia;
using SimPlayback = SimMedia;
using SimVideo = SimMedia;

// Gives the position in the channel's whole stream list, not among streams of one kind. With no
// match the result is the list's size, which a caller must rule out before using it as an index.
// The list itself must exist, since it is dereferenced unchecked.
std::size_t stream_index(const CChannel& ch, EStreamTypes type) {
  const auto& s = *ch.m_LngStreams;
  return static_cast<std::size_t>(
      std::find_if(s.begin(), s.end(), [&](const CChannelLngStream& x) { return x.m_StreamType == type; }) - s.begin());
}

TEST_F(SimAv, SettingsRoundTripAndTheDefaultsStay) {
  const AV::CSettings defaults = AV::GetDefaultSettings();
  AV::CSettings s = AV::GetSettings();
  ASSERT_TRUE(s.m_AudioRender);
  EXPECT_EQ(s.m_AudioRender->m_Name, defaults.m_AudioRender->m_Name);

  const auto renderers = AV::EnumDsFilters(EDsFilterType::AudioRender);
  const auto h264 = AV::EnumDsFilters(EDsFilterType::VideoH264);
  ASSERT_EQ(renderers.size(), 2u);
  ASSERT_EQ(h264.size(), 1u);
  EXPECT_EQ(h264[0]->m_Name, u"Selvane H.264 Video Decoder");
  // Ties the enumeration to the settings: the one H.264 decoder listed is also the one the current
  // settings select.
  EXPECT_TRUE(h264[0]->m_ID.Compare(s.m_VideoH264Guid));
  for (const EDsFilterType role : {EDsFilterType::AudioAc3, EDsFilterType::AudioMpa, EDsFilterType::VideoMpeg2,
                                   EDsFilterType::AudioLines})
    EXPECT_FALSE(AV::EnumDsFilters(role).empty()) << static_cast<int>(role);
  // A role number without filters yields an empty list, not an error.
  EXPECT_TRUE(AV::EnumDsFilters(static_cast<EDsFilterType>(6)).empty());

  s.m_Volume = 33;
  s.m_Mute = true;
  s.m_VrType = AV::ERenderType::VRT_VMRx;
  s.m_LetterBoxMode = AV::ELetterBox::LBM_16_9;
  s.m_dwBrightness = 200;
  s.m_TsBufferSize = 64 * 1024 * 1024;
  s.m_TsFileName = u"D:\\Buffer.ts";
  s.m_VideoGraph = u"custom";
  s.m_TopBottomBorder = 8;
  s.m_AudioRender = renderers[1];
  // Puts the H.264 decoder's ID in the MPEG-2 field on purpose: the read-back below expects it
  // unchanged, so the setting is stored as given and not matched against the role.
  s.m_VideoMpeg2Guid = h264[0]->m_ID;
  AV::SetSettings(s);
  const AV::CSettings back = AV::GetSettings();
  EXPECT_EQ(back.m_Volume, 33);
  EXPECT_TRUE(back.m_Mute);
  EXPECT_EQ(back.m_VrType, AV::ERenderType::VRT_VMRx);
  EXPECT_EQ(back.m_LetterBoxMode, AV::ELetterBox::LBM_16_9);
  EXPECT_EQ(back.m_dwBrightness, 200);
  EXPECT_EQ(back.m_TsBufferSize, 64 * 1024 * 1024);
  EXPECT_EQ(back.m_TsFileName, u"D:\\Buffer.ts");
  EXPECT_EQ(back.m_VideoGraph, u"custom");
  EXPECT_EQ(back.m_TopBottomBorder, 8);
  // Compares name and ID, not the pointer, because the settings read back may hold another object
  // for the same renderer.
  EXPECT_EQ(back.m_AudioRender->m_Name, renderers[1]->m_Name);
  EXPECT_TRUE(back.m_AudioRender->m_ID.Compare(renderers[1]->m_ID));
  EXPECT_TRUE(back.m_VideoMpeg2Guid.Compare(h264[0]->m_ID));
  // The settings reach what is heard now.
  EXPECT_EQ(AV::GetVolume(), 33);
  EXPECT_TRUE(AV::GetMute());
  EXPECT_EQ(AV::GetDefaultSettings().m_Volume, defaults.m_Volume);

  // Each value is kept as its low byte, so it wraps and is not clamped: 300 - 256 = 44, -1 becomes
  // 255, and 128 fits as it is.
  AV::SetPictureParams(300, -1, 128);
  const AV::CSettings picture = AV::GetSettings();
  EXPECT_EQ(picture.m_dwBrightness, 44);
  EXPECT_EQ(picture.m_dwContrast, 255);
  EXPECT_EQ(picture.m_dwSaturation, 128);
}

TEST_F(SimAv, VolumeAndMuteAreReportedWhenTheyChangeAndKeptWhenAsked) {
  int reports = 0;
  ScopedSubscription update(Engine::OnUpdateMuteAndVolume, [&](const void*, const void*) { ++reports; });
  // Taken before the first change, as the reference for a volume that is set without being kept.
  const std::int32_t saved = AV::GetSettings().m_Volume;
  AV::SetVolume(40, false);
  EXPECT_EQ(AV::GetVolume(), 40);
  EXPECT_EQ(AV::GetSettings().m_Volume, saved);  // heard, not kept
  // The second argument decides whether the stored settings follow: 40 with false left them alone,
  // 55 with true writes them.
  AV::SetVolume(55, true);
  EXPECT_EQ(AV::GetSettings().m_Volume, 55);
  AV::SetVolume(55, true);  // no change, no report
  AV::SetVolume(250, false);
  EXPECT_EQ(AV::GetVolume(), 100);  // the engine's scale ends at 100
  AV::SetMute(true, false);
  EXPECT_TRUE(AV::GetMute());
  EXPECT_FALSE(AV::GetSettings().m_Mute);
  // Volume to 40, to 55 and to 100, then mute on: four changes. The repeated 55 adds none. The
  // count relies on a start with a volume other than 40 and with mute off.
  EXPECT_EQ(reports, 4);
}

TEST_F(SimAv, TheAudioStreamIsChosenAmongTheChannelsAudioStreams) {
  const auto ch = tune(u"Rhein TV HD");
  ASSERT_TRUE(ch && ch->m_LngStreams);
  const auto ac3 = static_cast<std::int32_t>(stream_index(*ch, EStreamTypes::EST_AC3_AUDIO));
  const auto subtitle = static_cast<std::int32_t>(stream_index(*ch, EStreamTypes::EST_SUBTITLE));
  // A missing subtitle stream would give an index equal to the list's size, and the call meant to
  // name a stream of the wrong kind would then test an index out of range.
  ASSERT_LT(static_cast<std::size_t>(subtitle), ch->m_LngStreams->size());

  AV::SetAudioChannel(ch, ac3, false);
  EXPECT_EQ(ch->m_CurrentAudio, ac3);
  EXPECT_EQ(Engine::GetCurrentChannel()->m_CurrentAudio, ac3);  // the engine plays it
  EXPECT_NE(Debug::GetMediaProperties().m_AudioFormat->find(u"AC-3"), std::u16string::npos);
  AV::SetAudioChannel(ch, subtitle, false);  // no audio stream: nothing changes
  EXPECT_EQ(ch->m_CurrentAudio, ac3);
  AV::SetAudioChannel(ch, 99, true);  // the first audio stream instead
  // Zero is a position in the whole stream list, so this channel's first audio stream is also the
  // list's first entry.
  EXPECT_EQ(ch->m_CurrentAudio, 0);
}

TEST_F(SimAv, ChannelAndBufferStatusFollowWhatIsTuned) {
  EXPECT_EQ(AV::GetChannelStatus(), nullptr);  // nothing tuned
  EXPECT_FALSE(AV::IsStarted());
  EXPECT_FALSE(AV::IsGraphInited());
  ASSERT_TRUE(tune(u"Rhein TV"));
  EXPECT_TRUE(AV::IsStarted());
  EXPECT_TRUE(AV::IsGraphInited());
  const auto free = AV::GetChannelStatus();
  ASSERT_TRUE(free);
  EXPECT_FALSE(free->m_bCrypted);
  EXPECT_FALSE(free->m_bNoKey);
  EXPECT_TRUE(free->m_bTrafficPressent);
  EXPECT_TRUE(free->m_bMpeg2Sync);
  EXPECT_TRUE(free->m_bGraphRunning);

  // Without the common interface the CAM cannot descramble.
  selvane::engine::api().Device_CI_Enable(0);
  ASSERT_TRUE(tune(u"Kinowelt Premium"));
  const auto pay = AV::GetChannelStatus();
  ASSERT_TRUE(pay);
  EXPECT_TRUE(pay->m_bCrypted);
  EXPECT_TRUE(pay->m_bNoKey);
  // The service stays scrambled without a key, so no MPEG-2 sync is found in it, unlike the free
  // channel above.
  EXPECT_FALSE(pay->m_bMpeg2Sync);

  // Percent of the time-shift buffer and of the cache filled since the tune.
  AV::CSettings s = AV::GetSettings();
  s.m_TsBufferSize = 10 * 112'800;  // ten seconds of a television service
  AV::SetSettings(s);
  AV::SetSyncRecordMode(true);
  AV::SetDisableVideoDecoderMode(true);
  // The driven clock has not moved since the tune, so the cache is exactly empty however long the
  // calls before took.
  EXPECT_EQ(AV::GetBufferInfo().m_Cache, 0);  // just tuned
  advance_clock(5000);
  const AV::CBuffersStatus buffers = AV::GetBufferInfo();
  EXPECT_EQ(buffers.m_Cache, 100);
  // Five seconds at 112,800 bytes each are 564,000 of the 1,128,000 bytes set above: 50 percent.
  // The cache is full after the same time, so the two levels are counted separately.
  EXPECT_EQ(buffers.m_TsBuffer, 50);
  EXPECT_TRUE(buffers.m_bIsSyncRecord);
  EXPECT_TRUE(buffers.m_bIsDisabledVideoDecoder);
}

TEST_F(SimPlayback, TheTimeShiftBufferMovesWithTheClock) {
  EXPECT_EQ(CPlayback::NavGetTimeShiftStatus().m_BeginTime, selvane::DateTime());  // nothing tuned
  EXPECT_FALSE(CPlayback::NavToBegin());
  ASSERT_TRUE(tune(u"Rhein TV"));
  const auto status = [] { return CPlayback::NavGetTimeShiftStatus(); };
  // Measures the picture's place from the start of the buffer. Both lambdas ask for a new status
  // on each use, because one kept from earlier would not move with the clock.
  const auto view = [&] { return status().m_ViewTime - status().m_BeginTime; };
  EXPECT_EQ(CPlayback::GetMode(), CPlayback::EMode::Stop);  // live
  EXPECT_FALSE(CPlayback::IsRun());
  EXPECT_FALSE(status().m_bIsFilePlayback);
  EXPECT_EQ(status().m_BeginTime.kind(), selvane::DateTimeKind::Local);
  EXPECT_EQ(status().m_EndTime, status().m_BeginTime);

  advance_clock(10'000);
  EXPECT_EQ(status().m_EndTime - status().m_BeginTime, seconds(10));
  EXPECT_EQ(view(), seconds(10));  // live is the end of the buffer

  CPlayback::Pause();
  EXPECT_EQ(CPlayback::GetMode(), CPlayback::EMode::PlaybackPause);
  EXPECT_TRUE(CPlayback::IsRun());
  advance_clock(5000);
  EXPECT_EQ(status().m_EndTime - status().m_BeginTime, seconds(15));
  EXPECT_EQ(view(), seconds(10));  // the picture stands

  // Without a file name, Play resumes the time shift where it was paused.
  EXPECT_TRUE(CPlayback::Play(std::nullopt));
  EXPECT_EQ(CPlayback::GetMode(), CPlayback::EMode::Playback);
  advance_clock(3000);
  // The picture resumes at 10 s and runs for 3 s. The buffer's end is at 18 s by now, so playback
  // stays 5 s behind live.
  EXPECT_EQ(view(), seconds(13));

  // Moves are in seconds relative to the picture: 13 - 60 would lie before the buffer and stops at
  // 0, and the move by 4 then counts from there.
  CPlayback::NavChangePosition(-60);  // no further back than the buffer
  EXPECT_EQ(view(), seconds(0));
  CPlayback::NavChangePosition(4);
  EXPECT_EQ(view(), seconds(4));
  EXPECT_TRUE(CPlayback::NavToEnd());  // back to live
  EXPECT_EQ(CPlayback::GetMode(), CPlayback::EMode::Stop);
  // Live is the buffer's end again: 10 + 5 + 3 seconds since the tune.
  EXPECT_EQ(view(), seconds(18));
  // Leaving the live end counts as playback, so the mode changes without a call to Play.
  EXPECT_TRUE(CPlayback::NavToBegin());
  EXPECT_EQ(CPlayback::GetMode(), CPlayback::EMode::Playback);
  EXPECT_EQ(view(), seconds(0));
  CPlayback::Stop();
  EXPECT_EQ(CPlayback::GetMode(), CPlayback::EMode::Stop);
}

TEST_F(SimPlayback, TheBufferHoldsWhatItsSizeAllowsAndARecordingsStart) {
  AV::CSettings s = AV::GetSettings();
  s.m_TsBufferSize = 10 * 112'800;  // ten seconds of a television service
  AV::SetSettings(s);
  ASSERT_TRUE(tune(u"Rhein TV"));
  advance_clock(25'000);
  CPlayback::CTimeShiftStatus status = CPlayback::NavGetTimeShiftStatus();
  // Of the 25 seconds since the tune only the last ten fit; the buffer's start has moved on with
  // the clock.
  EXPECT_EQ(status.m_EndTime - status.m_BeginTime, seconds(10));
  EXPECT_EQ(status.m_RecordTime, selvane::DateTime());  // nothing recording

  TempDir dir;
  CRecord::SetCurrentDirectory(dir.path().u16string());
  ASSERT_TRUE(CRecord::Start(std::nullopt));
  advance_clock(2000);
  status = CPlayback::NavGetTimeShiftStatus();
  // The recording began 25 s after the tune and the buffer now ends at 27 s, so the start mark
  // lies two seconds back.
  EXPECT_EQ(status.m_EndTime - status.m_RecordTime, seconds(2));
  ASSERT_TRUE(CRecord::Stop());
}

// Positions in a played file are times of the file, read from its time
// stamps, in 100-ns ticks.
TEST_F(SimPlayback, AFilePlaysFromItsStartToItsEnd) {
  ASSERT_TRUE(tune(u"Rhein TV"));
  TempDir dir;
  CRecord::SetCurrentDirectory(dir.path().u16string());
  ASSERT_TRUE(CRecord::Start(std::nullopt));
  advance_clock(4000);
  // Fetched while the recording runs; the file name in it is still needed after Stop.
  const auto recorded = CRecord::GetStatus();
  ASSERT_TRUE(recorded && recorded->m_FileName);
  ASSERT_TRUE(CRecord::Stop());

  EXPECT_FALSE(CPlayback::Play(dir.file("missing.ts")));
  // 'G' is 0x47, the sync byte of a transport stream packet, and 188 is the packet's length. The
  // file therefore has a sync byte wherever one is looked for, yet no tables or streams behind it,
  // so finding sync alone must not be enough to play a file.
  dir.write("notes.ts", std::string(10 * 188, 'G'));  // no transport stream: nothing to play
  EXPECT_FALSE(CPlayback::Play(dir.file("notes.ts")));
  ASSERT_TRUE(CPlayback::Play(recorded->m_FileName));
  CPlayback::CTimeShiftStatus status = CPlayback::NavGetTimeShiftStatus();
  EXPECT_TRUE(status.m_bIsFilePlayback);
  // 101 pictures of 40 ms, and the Layer II frame begun in the last of them
  // ends 16 ms after it: 4.056 s.
  EXPECT_EQ(status.m_PB_End, 40'560'000);
  EXPECT_EQ(status.m_PB_Current, 0);
  // Clock times belong to the time-shift buffer; for a file the position is in the m_PB_ fields
  // and the view time keeps its default.
  EXPECT_EQ(status.m_ViewTime, selvane::DateTime());
  advance_clock(1000);
  // 1000 ms are 10,000,000 ticks of 100 ns.
  EXPECT_EQ(CPlayback::NavGetTimeShiftStatus().m_PB_Current, 10'000'000);
  CPlayback::Pause();
  advance_clock(1000);
  EXPECT_EQ(CPlayback::NavGetTimeShiftStatus().m_PB_Current, 10'000'000);
  // A paused file can still be moved in: 1 s + 2 s = 3 s.
  CPlayback::NavChangePosition(2);
  EXPECT_EQ(CPlayback::NavGetTimeShiftStatus().m_PB_Current, 30'000'000);
  CPlayback::NavChangePosition(600);
  // 3 s + 600 s lies past the end and stops at the file's 4.056 s.
  EXPECT_EQ(CPlayback::NavGetTimeShiftStatus().m_PB_Current, 40'560'000);
  EXPECT_TRUE(CPlayback::NavToBegin());
  EXPECT_EQ(CPlayback::NavGetTimeShiftStatus().m_PB_Current, 0);
  CPlayback::Stop();
  EXPECT_FALSE(CPlayback::NavGetTimeShiftStatus().m_bIsFilePlayback);  // live again
}

// A recording still being written plays as far as it is written.
TEST_F(SimPlayback, ARecordingPlaysWhileItGrows) {
  ASSERT_TRUE(tune(u"Rhein Radio"));
  TempDir dir;
  CRecord::SetCurrentDirectory(dir.path().u16string());
  ASSERT_TRUE(CRecord::Start(std::nullopt));
  advance_clock(2000);
  const auto recording = CRecord::GetStatus();
  ASSERT_TRUE(recording && recording->m_FileName);
  ASSERT_TRUE(CPlayback::Play(recording->m_FileName));
  // 51 frames of 40 ms hold 85 Layer II frames of 24 ms: 2.040 s.
  EXPECT_EQ(CPlayback::NavGetTimeShiftStatus().m_PB_End, 20'400'000);
  // One step of the clock moves both sides: the recorder adds 75 frames to its 51, and the player
  // advances by 3 s.
  advance_clock(3000);
  // 126 frames, 210 Layer II frames: 5.040 s, of which 3 s are played.
  const CPlayback::CTimeShiftStatus later = CPlayback::NavGetTimeShiftStatus();
  EXPECT_EQ(later.m_PB_End, 50'400'000);
  EXPECT_EQ(later.m_PB_Current, 30'000'000);
  EXPECT_TRUE(CPlayback::NavToEnd());
  // The end is where the file has grown to now, not the 2.040 s it had when playback began.
  EXPECT_EQ(CPlayback::NavGetTimeShiftStatus().m_PB_Current, 50'400'000);
  CPlayback::Stop();
  ASSERT_TRUE(CRecord::Stop());
}

TEST_F(SimVideo, TheVideoWindowHandsItsInputToTheApplication) {
  // Declared before the subscriptions whose handlers capture them by reference, so the vectors
  // outlive them.
  std::vector<selvane::MouseData> downs;
  std::vector<std::uint16_t> keys;
  ScopedSubscription mouse(CVideoWindow::OnMouseDown, [&](const void*, const selvane::MouseData& e) { downs.push_back(e); });
  ScopedSubscription key(CVideoWindow::OnKeyDown, [&](const void*, const selvane::KeyData& e) { keys.push_back(e.key_code()); });
  CVideoWindow video;
  // The video window is a child window, so creation fails without a host.
  EXPECT_FALSE(video.Create({10, 20, 320, 180}, nullptr));
  const selvane::HostWindow host{window_.handle()};
  ASSERT_TRUE(video.Create({10, 20, 320, 180}, &host));
  const HWND child = FindWindowExW(window_.handle(), nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), window_.handle());

  // SendMessageW returns only after the window procedure has run, so the handlers are done before
  // the checks and no message loop is needed. The coordinates travel as x in the low word and y in
  // the high word.
  SendMessageW(child, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 100));
  SendMessageW(child, WM_KEYDOWN, 'A', 0);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0], (selvane::MouseData{selvane::MouseButton::Left, 0, 50, 100, 0}));
  EXPECT_EQ(keys, std::vector<std::uint16_t>{'A'});
  // What the application's procedure passes on reaches its own window.
  window_.clear_messages();
  // The default window procedure hands a wheel message on to the parent, so the host sees it once.
  SendMessageW(child, WM_MOUSEWHEEL, 0, 0);
  EXPECT_EQ(window_.messages_of(WM_MOUSEWHEEL).size(), 1u);
  // This size is also the one the screenshot further down must have.
  EXPECT_TRUE(video.MoveWindow({0, 0, 640, 360}));

  // A screenshot of the picture at the window's size.
  EXPECT_FALSE(CVideoWindow::CreateScreenShot(u"shot.bmp"));  // nothing tuned
  ASSERT_TRUE(tune(u"Rhein TV"));
  TempDir dir;
  ASSERT_TRUE(CVideoWindow::CreateScreenShot(dir.file("shot.bmp")));
  const std::string bmp = dir.read("shot.bmp");
  // 54 bytes are the 14 of the file header and the 40 of the info header; the reads below stay
  // within them.
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // Joins four bytes, lowest first. 640 is stored as 80 02 00 00 in hex: 0x80 + 0x02 * 256. The
  // cast to unsigned char matters, since a signed 0x80 would be extended and fill the upper bits.
  const auto le32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at]) | static_cast<unsigned char>(bmp[at + 1]) << 8 |
                                      static_cast<unsigned char>(bmp[at + 2]) << 16 |
                                      static_cast<unsigned char>(bmp[at + 3]) << 24);
  };
  EXPECT_EQ(le32(18), 640u);  // biWidth
  EXPECT_EQ(le32(22), 360u);  // biHeight
  EXPECT_EQ(le32(2), bmp.size());

  Engine::Stop();  // the engine's window goes with the engine
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(SimVideo, DiagnosticsDescribeWhatIsPlayed) {
  Debug::SetParams(true, false, true);
  // Each flag starts as the opposite of what was set, so a value GetParams failed to write would
  // show.
  bool mpeg2 = false, scanner = true, plugins = false;
  Debug::GetParams(&mpeg2, &scanner, &plugins);
  EXPECT_TRUE(mpeg2);
  EXPECT_FALSE(scanner);
  EXPECT_TRUE(plugins);
  EXPECT_TRUE(Debug::GetFilterList().empty());  // no graph yet

  AV::CSettings s = AV::GetSettings();
  s.m_LeftRightBorder = 10;
  AV::SetSettings(s);
  ASSERT_TRUE(tune(u"Rhein TV HD"));
  CMediaProperties p = Debug::GetMediaProperties();
  EXPECT_EQ(p.m_Width, 1920);
  EXPECT_EQ(p.m_Height, 1080);
  // The border is cut on both sides: 1920 - 2 * 10 = 1900. The height is untouched, as only the
  // left and right border was set.
  EXPECT_EQ(p.m_WidthAfterCut, 1900);
  EXPECT_EQ(p.m_HeightAfterCut, 1080);
  EXPECT_EQ(p.m_FrameRate, u"25.000");
  EXPECT_EQ(p.m_Ratio, u"16:9");
  EXPECT_EQ(p.m_VideoBitrate, 0);  // measured only while the analysis runs
  Debug::EnableMediaAnalysis(true);
  // The properties are read again, because the copy taken before the analysis was switched on
  // keeps its zero bitrates.
  p = Debug::GetMediaProperties();
  EXPECT_GT(p.m_VideoBitrate, p.m_AudioBitrare);
  EXPECT_GT(p.m_AudioBitrare, 0);

  const auto filters = Debug::GetFilterList();
  std::vector<std::u16string> names;
  for (const auto& f : filters) names.push_back(f->m_Name.value_or(u""));
  EXPECT_NE(std::find(names.begin(), names.end(), u"Selvane H.264 Video Decoder"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), u"Default DirectSound Device"), names.end());
  for (const auto& f : filters) EXPECT_GT(f->m_Tag, 0);

  ASSERT_TRUE(tune(u"Rhein Radio"));
  p = Debug::GetMediaProperties();
  // A radio service has no picture, so the width must not linger from the HD channel tuned before.
  EXPECT_EQ(p.m_Width, 0);
  EXPECT_EQ(p.m_RenderMode, u"Audio only");
  EXPECT_NE(p.m_AudioFormat->find(u"MPEG"), std::u16string::npos);
}

}  // namespace
}  // namespace SelvaneEngine
