// SPDX-License-Identifier: MIT
// Playing traces back without the engine: traces kept from the simulated
// engine replay with no difference on both targets, and a library that
// answers, calls or passes otherwise is caught at the frame where it does.
//
// The kept traces are made again, on posix, with
//   SELVANE_REGENERATE_TRACES=1 build/posix/tests/selvane_tests --gtest_filter='KeptTrace.*'
// which writes them into tests/trace/traces/ of the source tree.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "selvane/boundary/notification_codes.hpp"
#include "selvane/devices/device.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification.hpp"
#include "selvane/media/av.hpp"
#include "selvane/media/record.hpp"
#include "selvane/media/video_window.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "selvane/scan/scanner.hpp"
#include "selvane/trace/trace.hpp"
#include "selvane/trace/trace_replay.hpp"
#include "sim/world.hpp"
#include "tests/sim/sim_engine.hpp"
#include "tests/support/events.hpp"
#include "tests/support/fake_engine.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_window.hpp"

namespace selvane::testing {
namespace {

using namespace SelvaneEngine;
using engine::trace::Contents;
using engine::trace::Difference;
using engine::trace::Replay;

// Records the calls between library and engine into a trace file, then repeats the same library
// calls against a Replay that answers them from the file. The order is fixed: start(), the calls,
// stop(), read_file(), a Replay alive during the second round, finish(), and only then the
// differences. KeptTrace plays files from the source tree that the simulated engine made, while
// the TraceReplay tests record their own in a temporary folder and partly repeat them with a
// deliberate change. Failures print the differences one per line, each with its frame number.
std::string listed(const std::vector<Difference>& differences) {
  std::string out;
  for (const Difference& d : differences) out.append("frame ").append(std::to_string(d.frame)).append(": ").append(d.what).append("\n");
  return out;
}

// Each test passes its whole session as one function, because check() may run it twice: once to
// record and once to replay. A scenario must therefore start and stop the engine itself and leave
// nothing behind that changes its calls the second time.
class KeptTrace : public SimEngineTest {
 protected:
  // Replays the kept trace `name` with `scenario` making the calls; first
  // records it anew from the simulated engine when asked to.
  void check(const std::string& name, const std::function<void()>& scenario) {
    // Built from the source folder, so the tests find the traces from any working directory, and
    // recording anew overwrites the files in the source tree.
    const std::filesystem::path kept =
        std::filesystem::path(SELVANE_SOURCE_DIR) / "tests" / "trace" / "traces" / (name + ".trace");
    const char* regenerate = std::getenv("SELVANE_REGENERATE_TRACES");
    // Only the exact value 1 records anew; an unset variable or any other value replays the file
    // as it is.
    if (regenerate != nullptr && std::string_view(regenerate) == "1") {
      // The old trace goes first, so a recording that fails cannot pass by replaying the earlier
      // file.
      std::filesystem::remove(kept);
      ASSERT_TRUE(engine::trace::start(kept.u16string(), name));
      scenario();
      ASSERT_TRUE(engine::trace::stop());
    }
    Contents trace = engine::trace::read_file(kept.string());
    // A file that is absent or cut short stops here with the reader's message, before the scenario
    // runs against a broken trace.
    ASSERT_TRUE(trace.error.empty()) << trace.error;
    ASSERT_FALSE(trace.frames.empty());
    // From here until the end of the function the trace stands in for the engine, so the object
    // must outlive the scenario.
    Replay replay(std::move(trace));
    scenario();
    // Closes the replay; differences are complete only after this.
    replay.finish();
    EXPECT_TRUE(replay.differences().empty()) << listed(replay.differences());
    // Guards against an empty success: a scenario that never reached the engine would have no
    // differing answers to show.
    EXPECT_GT(replay.calls_answered(), 0u);
  }

  // Tunes the first channel of the first transponder of 19.2E.
  static std::vector<std::shared_ptr<CChannel>> scan_and_tune() {
    std::vector<std::shared_ptr<CChannel>> found;
    CScanner scanner(true, false);
    // Paired with DestroyEnvironment below; both belong to the recorded calls, so dropping or
    // moving either one makes the kept traces differ.
    scanner.CreateEnvironment(dish(192));
    EXPECT_TRUE(scanner.ScanTrasponder(sim::transponder_plan(ETunerTypes::DVB_S, 192).at(0), found));
    scanner.DestroyEnvironment();
    EXPECT_FALSE(found.empty());
    // The expectation above does not stop the function, and a fatal one is not allowed where a
    // value is returned, so the first channel is guarded by hand.
    if (!found.empty()) {
      EXPECT_TRUE(Engine::SetChannel(found[0], std::make_shared<CDiseqTreeItem>(dish(192))));
    }
    return found;
  }
};

TEST_F(KeptTrace, AStart) {
  // The name picks the file, here start.trace; renaming it means recording the trace again.
  check("start", [this] {
    ASSERT_TRUE(start());
    CAboutEngine about;
    about.Get();
    EXPECT_TRUE(about.m_ExtName.has_value());
    std::vector<std::shared_ptr<CDeviceInfo>> devices;
    Device::GetList(devices, false);
    EXPECT_FALSE(devices.empty());
    // Stopping is part of the scenario, so the shutdown calls are recorded and compared as well.
    Engine::Stop();
  });
}

TEST_F(KeptTrace, AScan) {
  check("scan", [this] {
    ASSERT_TRUE(start());
    EXPECT_GT(scan(dish(192), ETunerTypes::DVB_S, 192).size(), 5u);
    Engine::Stop();
  });
}

TEST_F(KeptTrace, ATuneWithEpg) {
  check("tune_epg", [this] {
    ASSERT_TRUE(start());
    std::vector<std::shared_ptr<CChannel>> changed;
    // Declared after the list it fills, so it unsubscribes before the list is destroyed.
    ScopedSubscription after(Engine::OnAfterChannelChange, [&](std::shared_ptr<CChannel> ch) { changed.push_back(ch); });
    scan_and_tune();
    EXPECT_EQ(changed.size(), 1u);
    EPGStreamManager::Enable();
    // Read before the stream is disabled. During a replay these events come out of the trace.
    EXPECT_GT(EPGStreamManager::GetCount(), 3);
    EPGStreamManager::Disable();
    Engine::Stop();
  });
}

TEST_F(KeptTrace, ACiDialogue) {
  check("ci_dialogue", [this] {
    ASSERT_TRUE(start());
    scan_and_tune();
    std::vector<std::u16string> headers;
    std::vector<std::int32_t> asked;
    // Subscribed before the interface is enabled, so no menu of the dialogue is missed.
    ScopedSubscription menus(CI::OnUpdateMenu, [&](std::shared_ptr<CIMenu> menu) {
      headers.push_back(menu->m_Header.value_or(u""));
    });
    ScopedSubscription input(CI::OnRequestInput, [&](std::int32_t, bool, std::int32_t length) { asked.push_back(length); });
    CI::EnableCI(true);
    ASSERT_TRUE(CI::OpenMenu(0));
    EXPECT_TRUE(CI::Answer(0, 3, std::nullopt));  // parental control: behind the PIN
    EXPECT_TRUE(CI::Answer(0, 0, u"1234"));
    CI::CloseMenu(0);
    // The first answer leads to a request for four digits instead of a menu, which is why the
    // second answer carries the PIN.
    EXPECT_EQ(asked, std::vector<std::int32_t>{4});
    // The main menu, then the submenu once the PIN is accepted; asking for the PIN sends no menu
    // of its own.
    EXPECT_EQ(headers, (std::vector<std::u16string>{u"Selvane CAM", u"Parental control"}));
    Engine::Stop();
  });
}

TEST_F(KeptTrace, ARecording) {
  check("recording", [this] {
    ASSERT_TRUE(start());
    scan_and_tune();
    // A folder named the same on every machine and target, so the trace
    // holds one text for it.
    std::filesystem::create_directories("kept-recordings");
    // Takes the current settings and changes only the folder, so the rest go to the engine as they
    // were.
    CRecord::CRecordSettings settings = CRecord::GetSettings();
    settings.m_Directory1 = u"kept-recordings";
    CRecord::SetSettings(settings);
    std::vector<bool> reported;
    ScopedSubscription update(Engine::OnRecordStatusUpdate, [&](bool recording) { reported.push_back(recording); });
    ASSERT_TRUE(CRecord::Start(std::nullopt));
    // The clock is moved by hand, so the status is taken at the same simulated time on each run
    // instead of after a real wait.
    advance_clock(1000);
    const auto status = CRecord::GetStatus();
    ASSERT_TRUE(status);
    EXPECT_TRUE(CRecord::Stop());
    // One report for the start and one for the stop, and none in between.
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    Engine::Stop();
    // A folder that cannot be removed must not fail or throw in a scenario that has otherwise
    // passed.
    std::error_code ignored;
    std::filesystem::remove_all("kept-recordings", ignored);
  });
}

// --- A library that does otherwise.

class CountingActions : public IActionListInfo {
 public:
  // The count is what the library answers when the engine asks for its action list, so a different
  // count is a different answer in the trace.
  explicit CountingActions(std::int32_t count) : count_(count) {}
  std::int32_t GetItemCount() override { return count_; }
  std::shared_ptr<CActionListInfoItem> GetItems(std::int32_t) override { return nullptr; }
  std::int32_t SendRemoteControlKey(const Text&) override { return 0; }
  std::int32_t ExecCmdLine(const Text&) override { return 0; }

 private:
  std::int32_t count_;
};

// The knobs of one run. The defaults are the recorded session, and each differing case below
// changes a single one, so exactly one difference can be expected.
struct Session {
  std::int32_t actions = 2;
  std::int32_t volume = 30;
  bool reads_volume = true;
  bool reads_mute = false;
};

void run(const Session& s, const TestWindow& window) {
  // Set before the start, because the engine asks for the count while it is starting.
  Engine::SetActionListInfo(std::make_shared<CountingActions>(s.actions));
  CStartParams params;
  params.m_MainWindow.handle = window.handle();
  EXPECT_TRUE(Engine::Start(params));
  AV::SetVolume(s.volume, false);
  // Placed between setting and reading the volume, so the extra call arrives where the trace has
  // AV_GetVolume. Its result is dropped, as the trace holds no answer for it.
  if (s.reads_mute) (void)AV::GetMute();
  if (s.reads_volume) {
    // 40 is the fake engine's answer, not the volume just set; seeing it again in a replay shows
    // that it was read from the trace.
    EXPECT_EQ(AV::GetVolume(), 40);
  }
  Engine::Stop();
  // Takes the list away again, so the next run and later tests start without it.
  Engine::SetActionListInfo(nullptr);
}

TEST(TraceReplay, ALibraryThatAnswersCallsOrPassesOtherwiseIsCaughtAtItsFrame) {
  TestWindow window;
  TempDir dir;
  const auto path = dir.path() / "session.trace";
  {
    // Lives only in this block: once the replays begin, no fake engine is left and the answers
    // have to come from the trace.
    FakeEngine fake;
    // The notification is sent from inside the call, so its frame comes before that of
    // Engine_Start, which is complete only when it returns.
    fake.Engine_Start = [&] {
      // The engine counts the action list while it starts.
      fake.notify(engine::notification_codes::CMD_ACTION_LIST, 0, 0);
      return engine::bool8{1};
    };
    fake.AV_GetVolume = [] { return 40; };
    ASSERT_TRUE(engine::trace::start(path.u16string(), "test"));
    run(Session{}, window);
    ASSERT_TRUE(engine::trace::stop());
  }
  // Frames: 1 Engine_SetStartParams, 2 notification 1161, 3 Engine_Start,
  // 4 OSD_SubtitleWindow_Enable, 5 AV_SetVolume, 6 AV_GetVolume, 7 Engine_Stop.
  struct Case {
    const char* name;
    Session session;
    // Frames are numbered from 1, so 0 is free to mean that no difference is expected.
    std::size_t frame;
    const char* what;
  } cases[] = {
      {"the same library", Session{}, 0, ""},
      {"another answer to the engine", Session{3, 30, true, false}, 2,
       "notification 1161: the library answered 3, the trace has 2"},
      {"another argument", Session{2, 31, true, false}, 5, "AV_SetVolume volume is 31, the trace has 30"},
      {"a call left out", Session{2, 30, false, false}, 6, "the library did not call AV_GetVolume here"},
      {"a call the trace lacks", Session{2, 30, true, true}, 6,
       "the library called AV_GetMute, the trace has AV_GetVolume here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read afresh for each case, since the replay takes the contents over.
    Contents trace = engine::trace::read_file(path.string());
    // The frame numbers in the table hold only for a session of exactly these seven frames.
    ASSERT_EQ(trace.frames.size(), 7u);
    Replay replay(std::move(trace));
    run(c.session, window);
    replay.finish();
    if (c.frame == 0) {
      EXPECT_TRUE(replay.differences().empty()) << listed(replay.differences());
      continue;
    }
    // One deviation gives one difference: the replay finds its place again. With the extra
    // AV_GetMute, frame 6 stays open and the AV_GetVolume that follows still gets 40; with the
    // read left out, Engine_Stop is matched at frame 7.
    ASSERT_EQ(replay.differences().size(), 1u) << listed(replay.differences());
    EXPECT_EQ(replay.differences()[0].frame, c.frame);
    EXPECT_EQ(replay.differences()[0].what, c.what);
  }
}

TEST(TraceReplay, TheEngineSideIsAnsweredFromTheTraceRecordsIncluded) {
  TestWindow window;
  TempDir dir;
  const auto path = dir.path() / "session.trace";
  {
    FakeEngine fake;
    fake.AV_GetMute = [] { return engine::bool8{1}; };
    // This answer comes back through pointers as well as the return value, so the trace must hold
    // what was written to them.
    fake.Device_GetSignalState = [](std::int32_t* level, std::int32_t* quality, engine::bool8* locked) {
      *level = 71;
      *quality = 62;
      *locked = 1;
      return engine::bool8{1};
    };
    ASSERT_TRUE(engine::trace::start(path.u16string(), "test"));
    EXPECT_TRUE(AV::GetMute());
    EXPECT_EQ(Device::GetSignalState().m_Level, 71);
    ASSERT_TRUE(engine::trace::stop());
  }
  // The fake engine is gone by now, and the same two calls follow in the recorded order.
  Replay replay(engine::trace::read_file(path.string()));
  EXPECT_TRUE(AV::GetMute()) << "the recorded answer";
  const CSignalInfo signal = Device::GetSignalState();
  EXPECT_EQ(signal.m_Level, 71) << "the recorded record";
  // Quality and lock differ from zero, so a replay that returned an untouched record would show
  // here.
  EXPECT_EQ(signal.m_Quality, 62);
  EXPECT_TRUE(signal.m_bLocked);
  replay.finish();
  EXPECT_TRUE(replay.differences().empty()) << listed(replay.differences());
}

TEST(TraceReplay, CallsTheEngineMadeBetweenTheLibrarysCallsAreDeliveredInTheirOrder) {
  TempDir dir;
  const auto path = dir.path() / "session.trace";
  // An event as the engine hands it over: raw bytes, all zero except for the fields set below.
  std::vector<std::uint8_t> event(sizeof(EPGEventEngine), 0);
  // The record begins with its own size in four bytes.
  const std::uint32_t size = EPGEventEngine::record_size;
  std::memcpy(event.data(), &size, sizeof size);
  // Ten bytes are the four UTF-16 units of the word and the terminating zero.
  std::memcpy(event.data() + 28, u"News", 10);  // Caption
  // Calls the library's callbacks directly, as the engine would. In the mouse message the low half
  // 0x0032 is x = 50 and the high half 0x0064 is y = 100.
  const auto engine_calls = [&] {
    (void)CmdCallBackProc(engine::notification_codes::CMD_RECORD_STATUS_UPDATE, 1, 0);
    EPGStreamManager_StreamCallback(reinterpret_cast<const EPGEventEngine*>(event.data()));
    (void)VideoWindowEventCallBackProc(nullptr, 0x0201, 0, 0x00640032);  // WM_LBUTTONDOWN at 50, 100
  };
  ASSERT_TRUE(engine::trace::start(path.u16string(), "test"));
  engine_calls();
  ASSERT_TRUE(engine::trace::stop());
  // The recording already delivered the event for real; this comes before the replay so that the
  // one event counted later is the replayed one.
  EPGStreamManager::Disable();

  std::vector<std::string> heard;
  // Subscribed only after the recording, so whatever is heard was delivered by the replay.
  ScopedSubscription recording(Engine::OnRecordStatusUpdate,
                               [&](bool on) { heard.push_back(on ? "recording" : "not recording"); });
  ScopedSubscription clicks(CVideoWindow::OnMouseDown, [&](const void*, const selvane::MouseData& m) {
    heard.push_back("click " + std::to_string(m.x) + "," + std::to_string(m.y));
  });
  Replay replay(engine::trace::read_file(path.string()));
  // No library call is made in this replay, so there is none to wait for: all three notifications
  // have been delivered once this returns.
  replay.finish();
  EXPECT_TRUE(replay.differences().empty()) << listed(replay.differences());
  EXPECT_EQ(replay.notifications_delivered(), 3u);
  // Two entries for three notifications: the guide event has no subscriber here and is found
  // through the stream manager below.
  EXPECT_EQ(heard, (std::vector<std::string>{"recording", "click 50,100"}));
  ASSERT_EQ(EPGStreamManager::GetCount(), 1);
  EXPECT_EQ(EPGStreamManager::GetItem(0)->m_Caption, u"News");
  // The stream manager is shared by the whole program, so the event is not left for the next test.
  EPGStreamManager::Disable();
}

}  // namespace
}  // namespace selvane::testing
