// SPDX-License-Identifier: MIT
#include "selvane/engine/engine.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "selvane/boundary/lifecycle_records.hpp"
#include "selvane/engine/engine_window_scope.hpp"
#include "selvane/engine/notification.hpp"
#include "tests/support/fake_engine.hpp"
#include "tests/support/test_window.hpp"

#if !defined(_WIN32)
#include "selvane/platform/posix/test_hooks.hpp"
#endif

namespace SelvaneEngine {
namespace {

using selvane::testing::FakeEngine;
using selvane::testing::TestWindow;
namespace platform = selvane::platform;

// Copies the four bytes instead of casting the pointer, because the record is packed and its
// fields lie at odd offsets such as 7, 11 and 15. The caller must make sure that offset + 4 lies
// within the record; nothing is checked here.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// The pop-up menu tests need this first: the menu's owner is the window kept from the start, not
// the one passed to TrackPopupMenu. Whether the start succeeded does not matter here.
void start_with_main_window(const TestWindow& window) {
  CStartParams params;
  params.m_MainWindow.handle = window.handle();
  Engine::Start(params);
}

// The text is the hundreds, a point, then the tens digit and the units digit. For 5 that gives 0,
// 0 and 5, so "0.05". For -123 the three parts are -1, -2 and -3, and each one prints its own
// sign.
TEST(EngineVersion, VersionAsString) {
  const struct {
    std::int32_t version;
    const char16_t* text;
  } cases[] = {
      {123, u"1.23"}, {5, u"0.05"},  {1000, u"10.00"}, {987, u"9.87"},
      {0, u"0.00"},   {-123, u"-1.-2-3"},  // each part truncates toward zero
  };
  for (const auto& c : cases) EXPECT_EQ(Engine::VersionAsString(c.version), c.text) << c.version;
}

TEST(EngineStart, WritesTheStartRecordByteByByte) {
  FakeEngine fake;
  TestWindow main_window;
  CStartParams params;
  params.m_bNoGraphMode = true;
  params.m_bNoRecreateGraphMode = false;
  params.m_bDebugMode = true;
  // 258 is 0x0102, so its two low bytes differ and a swapped byte order would show in the record.
  params.m_LngVersion = 258;
  params.m_MainWindow.handle = main_window.handle();
  fake.Engine_Start = [] { return 1; };

  EXPECT_TRUE(Engine::Start(params));

  // The order matters as well as the names: the parameters go in before the engine starts, and the
  // subtitle window is enabled after it.
  EXPECT_EQ(fake.call_names(), (std::vector<std::string>{"Engine_SetStartParams", "Engine_Start",
                                                         "OSD_SubtitleWindow_Enable"}));
  const auto rec = fake.calls_to("Engine_SetStartParams").at(0).records.at(0);
  // Three flag bytes and six 4-byte fields make 27, so the record has no padding after the flags.
  ASSERT_EQ(rec.size(), 27u);
  EXPECT_EQ(rec[0], 1);  // bNoGraphMode
  EXPECT_EQ(rec[1], 0);  // bNoRecreateGraphMode
  EXPECT_EQ(rec[2], 1);  // bDebugMode
  EXPECT_EQ(std::vector<std::uint8_t>(rec.begin() + 3, rec.begin() + 7),
            (std::vector<std::uint8_t>{0x02, 0x01, 0x00, 0x00}));  // LngVersion 258
  using callback = std::int32_t(SELVANE_STDCALL*)(std::uint32_t, WPARAM, LPARAM);
  // The record holds the callback as a 32-bit address. It is turned back into a function pointer
  // and compared with the dispatcher itself.
  EXPECT_EQ(platform::from_address32<callback>(u32_at(rec, 7)), &CmdCallBackProc);  // CmdCallBack
  EXPECT_EQ(u32_at(rec, 11), 0u);                                                   // reserved
  EXPECT_EQ(u32_at(rec, 15), platform::handle32(main_window.handle()));              // MainWindow
  for (std::size_t offset = 19; offset < 27; ++offset) EXPECT_EQ(rec[offset], 0) << offset;
}

// Each start flag set alone, so that two flags that trade places show.
TEST(EngineStart, EachFlagHasAByteOfItsOwn) {
  // The index in this array is also the expected byte offset in the record, so the order of the
  // entries matters.
  bool CStartParams::*const flags[] = {&CStartParams::m_bNoGraphMode, &CStartParams::m_bNoRecreateGraphMode,
                                       &CStartParams::m_bDebugMode};  // bytes 0, 1 and 2
  for (std::size_t set = 0; set < 3; ++set) {
    // A fresh fake in each round makes at(0) below the call of this round and not of an earlier
    // one.
    FakeEngine fake;
    CStartParams params;
    params.*flags[set] = true;
    Engine::Start(params);
    const auto rec = fake.calls_to("Engine_SetStartParams").at(0).records.at(0);
    for (std::size_t flag = 0; flag < 3; ++flag) EXPECT_EQ(rec.at(flag), flag == set ? 1 : 0) << set << " " << flag;
  }
}

// Start returns what the engine answered, but the subtitle call is made in both cases, also after
// a failed start.
TEST(EngineStart, EnablesTheSubtitleWindowWhateverTheStartAnswers) {
  for (const bool started : {true, false}) {
    FakeEngine fake;
    std::vector<std::uint32_t> colours;
    fake.Engine_Start = [&] { return started ? 1 : 0; };
    fake.OSD_SubtitleWindow_Enable = [&](std::uint8_t enable, std::uint8_t flag, std::uint32_t c) {
      EXPECT_EQ(enable, 1);
      EXPECT_EQ(flag, 0);
      colours.push_back(c);
    };
    CStartParams unset_colour;
    CStartParams red;
    red.m_SubtitleBackColor = selvane::Colour{0xFFFF0000};
    EXPECT_EQ(Engine::Start(unset_colour), started);
    EXPECT_EQ(Engine::Start(red), started);
    // A colour that was never set reaches the engine as 0; a set one arrives unchanged as alpha,
    // red, green, blue.
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0, 0xFFFF0000}));
  }
}

TEST(EngineStart, KeepsTheMainWindowAsTheEngineLeavesIt) {
  FakeEngine fake;
  TestWindow given;
  TestWindow replaced;
  // The engine may write into the start record. This lambda swaps the window during the call, so
  // Start has to take the handle from the record afterwards and not from its parameters.
  fake.Engine_SetStartParams = [&](TStartParams* rec) {
    rec->MainWindow = platform::handle32(replaced.handle());
  };
  CStartParams params;
  params.m_MainWindow.handle = given.handle();
  Engine::Start(params);

  // The pop-up menu's owner is the main window the engine left in the record.
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 7, platform::wide(u"item"));
  fake.Engine_GetPluginsMenu = [&] { return menu; };
  // This has to come before the call below, since showing a pop-up menu does not return until the
  // menu is closed.
  selvane::testing::close_next_popup_menu(replaced, nullptr);
  EXPECT_TRUE(Engine::TrackPopupMenu(selvane::HostWindow{given.handle()}, 10, 20));
  // Windows sends WM_INITMENUPOPUP to the menu's owner. The count of 0 here and 1 on the next line
  // show that the replaced window owns the menu, although the given one was passed in.
  EXPECT_EQ(given.messages_of(WM_INITMENUPOPUP).size(), 0u);
  EXPECT_EQ(replaced.messages_of(WM_INITMENUPOPUP).size(), 1u);
  DestroyMenu(menu);
}

TEST(EnginePopupMenu, WithoutAPluginMenuNothingIsShown) {
  FakeEngine fake;
  TestWindow owner;
  start_with_main_window(owner);
  // Drops the calls made by the start, so that the list compared below holds only what the menu
  // request caused.
  fake.clear_calls();

  EXPECT_FALSE(Engine::TrackPopupMenu(selvane::HostWindow{owner.handle()}, 0, 0));
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
  // IsEngineWindowsShow was asked too and does not appear here, so it answers without calling the
  // engine.
  EXPECT_EQ(fake.call_names(), std::vector<std::string>{"Engine_GetPluginsMenu"});
  EXPECT_TRUE(owner.messages_of(WM_INITMENUPOPUP).empty());
}

TEST(EnginePopupMenu, CountsAsAnEngineWindowWhileShown) {
  FakeEngine fake;
  TestWindow owner;
  start_with_main_window(owner);
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, platform::wide(u"first"));
  AppendMenuW(menu, MF_STRING, 2, platform::wide(u"second"));
  fake.Engine_GetPluginsMenu = [&] { return menu; };

  bool shown_while_open = false;
  // The state is read from inside the open menu, the only moment it can be true: the count rises
  // before the menu is shown and is back down when TrackPopupMenu returns.
  selvane::testing::close_next_popup_menu(owner, [&] { shown_while_open = Engine::IsEngineWindowsShow(); });
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
  EXPECT_TRUE(Engine::TrackPopupMenu(selvane::HostWindow{owner.handle()}, 5, 6));
  EXPECT_TRUE(shown_while_open);
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
  DestroyMenu(menu);
}

#if !defined(_WIN32)
// The posix layer's menu hook sees what Windows is asked to show.
TEST(EnginePopupMenu, ShowsTheMenuVerticallyAtThePointGiven) {
  FakeEngine fake;
  TestWindow owner;
  TestWindow other;
  start_with_main_window(owner);
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, platform::wide(u"first"));
  fake.Engine_GetPluginsMenu = [&] { return menu; };
  struct {
    HMENU menu = nullptr;
    UINT flags = 0;
    int x = 0, y = 0;
    HWND owner = nullptr;
  } seen;
  platform::posix::set_popup_menu_handler([&](HMENU shown, UINT flags, int x, int y, HWND shown_owner) -> UINT {
    // Only copies the arguments; they are compared after the call. The 0 returned next does not
    // make TrackPopupMenu report failure, as the check after it shows.
    seen = {shown, flags, x, y, shown_owner};
    return 0;
  });
  // The window passed differs from the one given at the start, so the owner check below can tell
  // them apart. The negative x must arrive as it is, because points left of the primary screen are
  // valid.
  EXPECT_TRUE(Engine::TrackPopupMenu(selvane::HostWindow{other.handle()}, -40, 25));
  // The handler refers to locals of this test, so it must be gone before they are.
  platform::posix::set_popup_menu_handler(nullptr);
  EXPECT_EQ(seen.menu, menu);
  EXPECT_EQ(seen.flags, static_cast<UINT>(TPM_VERTICAL));  // and no other flag
  EXPECT_EQ(seen.x, -40);
  EXPECT_EQ(seen.y, 25);
  EXPECT_EQ(seen.owner, owner.handle());
  DestroyMenu(menu);
}
#endif

// Stop does not forget the window: a menu requested after it still has the owner given at the
// start.
TEST(EngineStop, LeavesTheMainWindowToThePopupMenu) {
  FakeEngine fake;
  TestWindow owner;
  start_with_main_window(owner);
  Engine::Stop();
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, platform::wide(u"first"));
  fake.Engine_GetPluginsMenu = [&] { return menu; };
  selvane::testing::close_next_popup_menu(owner, nullptr);
  EXPECT_TRUE(Engine::TrackPopupMenu(selvane::HostWindow{owner.handle()}, 5, 6));
  EXPECT_EQ(owner.messages_of(WM_INITMENUPOPUP).size(), 1u);
  DestroyMenu(menu);
}

// Two scopes are open when the exception leaves the block, so unwinding must take the count down
// twice. A single step down would leave it at 1 and the last check would fail.
TEST(EngineWindowScope, CounterComesDownWhenTheCallThrows) {
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
  try {
    selvane::detail::engine_window_scope outer;
    selvane::detail::engine_window_scope inner;
    EXPECT_TRUE(Engine::IsEngineWindowsShow());
    throw std::runtime_error("dialog failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
}

TEST(EngineControl, PassesCallsAndAnswersThrough) {
  FakeEngine fake;
  std::vector<std::uint8_t> forces;
  fake.Engine_IsStarted = [] { return 2; };  // any non-zero byte is true
  // Echoes the flag, so one lambda shows both that true and false go in as 1 and 0 and that the
  // answer comes back as a bool.
  fake.Engine_PowerOff = [&](std::uint8_t force) {
    forces.push_back(force);
    return force;
  };
  EXPECT_TRUE(Engine::IsStarted());
  EXPECT_TRUE(Engine::PowerOff(true));
  EXPECT_FALSE(Engine::PowerOff(false));
  Engine::Stop();
  Engine::Suspend();
  Engine::Resume();
  EXPECT_EQ(forces, (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(fake.call_names(),
            (std::vector<std::string>{"Engine_IsStarted", "Engine_PowerOff", "Engine_PowerOff",
                                      "Engine_Stop", "Engine_Suspend", "Engine_Resume"}));
}

// The engine takes and returns 32-bit values while the wrapper works in pointer size. The answer
// 0xFFFFFFFE has to be read as signed before it is widened: it becomes -2, not 4294967294.
TEST(EngineControl, SendWmUserPassesLow32BitsAndWidensTheSignedAnswer) {
  FakeEngine fake;
  std::uint32_t seen[3] = {};
  fake.Engine_SendModuleMessage = [&](std::uint32_t m, std::uint32_t w, std::uint32_t l) {
    seen[0] = m, seen[1] = w, seen[2] = l;
    return 0xFFFFFFFEu;
  };
  // With 64-bit pointers the value has a bit above the low 32, which must be cut off to leave 5.
  // With 32-bit pointers that value would not fit, so plain 5 is used.
  const std::intptr_t wide_wparam = static_cast<std::intptr_t>(sizeof(std::intptr_t) > 4 ? 0x100000005LL : 5);
  EXPECT_EQ(Engine::SendWmUser(wide_wparam, -1), -2);
  // 0x400 is WM_USER; the wrapper supplies it, the caller passes only the two parameters.
  EXPECT_EQ(seen[0], 0x400u);
  EXPECT_EQ(seen[1], 5u);
  EXPECT_EQ(seen[2], 0xFFFFFFFFu);
}

TEST(EngineOptions, RoundTripThroughAnEngineThatKeepsThem) {
  FakeEngine fake;
  TOptions2 kept{};
  // Set and Get are linked only through this copy, so what Get returns below must have passed
  // through the record.
  fake.Engine_SetOptions = [&](TOptions2* rec) { kept = *rec; };
  fake.Engine_GetOptions = [&](TOptions2* rec) { *rec = kept; };

  COptions set;
  set.m_bPsiCheckCRC = true;
  set.m_SetPluginAPI = -70000;
  set.m_bResfeshLevel = false;
  set.m_bSetDiseqAndTunerEveryTime = true;
  set.m_bPlayTimePmtParser = false;
  set.Set();

  const auto rec = fake.calls_to("Engine_SetOptions").at(0).records.at(0);
  // -70000 is 0xFFFEEE90, stored low byte first at offset 1 directly after the first flag. The
  // record is therefore packed into 8 bytes.
  EXPECT_EQ(rec, (std::vector<std::uint8_t>{
                     0x01,                    // bPsiCheckCRC
                     0x90, 0xEE, 0xFE, 0xFF,  // SetPluginAPI -70000
                     0x00,                    // bResfeshLevel
                     0x01,                    // bSetDiseqAndTunerEveryTime
                     0x00,                    // bPlayTimePmtParser
                 }));

  // A second object, so that no value can be left over from the one that was set.
  COptions got;
  got.Get();
  EXPECT_EQ(got.m_bPsiCheckCRC, true);
  EXPECT_EQ(got.m_SetPluginAPI, -70000);
  EXPECT_EQ(got.m_bResfeshLevel, false);
  EXPECT_EQ(got.m_bSetDiseqAndTunerEveryTime, true);
  EXPECT_EQ(got.m_bPlayTimePmtParser, false);
}

// The four flags of the options record, with the byte of each.
struct OptionFlag {
  const char* name;
  bool COptions::*member;
  std::size_t offset;
};
// Offsets 1 to 4 are missing because SetPluginAPI lies there.
constexpr OptionFlag option_flags[] = {
    {"bPsiCheckCRC", &COptions::m_bPsiCheckCRC, 0},
    {"bResfeshLevel", &COptions::m_bResfeshLevel, 5},
    {"bSetDiseqAndTunerEveryTime", &COptions::m_bSetDiseqAndTunerEveryTime, 6},
    {"bPlayTimePmtParser", &COptions::m_bPlayTimePmtParser, 7},
};

// Each flag set alone, so that two flags that trade places show both ways.
TEST(EngineOptions, EachFlagHasAByteOfItsOwn) {
  for (const OptionFlag& set : option_flags) {
    FakeEngine fake;
    COptions options;
    options.*set.member = true;
    options.Set();
    const auto written = fake.calls_to("Engine_SetOptions").at(0).records.at(0);
    // Both loops run over the same array by reference, so comparing addresses tells whether this
    // is the flag that was set.
    for (const OptionFlag& flag : option_flags)
      EXPECT_EQ(written.at(flag.offset), &flag == &set ? 1 : 0) << set.name << " set, " << flag.name << " written";

    // The read direction starts from raw bytes and not from record fields, so it does not depend
    // on the write direction being right.
    std::uint8_t engine_rec[8] = {};
    engine_rec[set.offset] = 1;
    fake.Engine_GetOptions = [&](TOptions2* rec) { std::memcpy(static_cast<void*>(rec), engine_rec, 8); };
    COptions read;
    read.Get();
    for (const OptionFlag& flag : option_flags)
      EXPECT_EQ(read.*flag.member, &flag == &set) << set.name << " set, " << flag.name << " read";
  }
}

TEST(EngineAbout, ReadsTheRecordAndItsExtension) {
  FakeEngine fake;
  // The record carries only the address of the extension, so the object must still exist when Get
  // follows it.
  static TAboutEngine::TExt ext{};
  ext.ExtName.write(u"Sim extension");
  ext.EngineApiVersion = 31;
  fake.Engine_About = [&](TAboutEngine* rec) {
    rec->EngineVerion = 123;
    rec->ModuleApiVersion = 4;
    rec->PluginApiVersion = 5;
    // 9 stands for any non-zero byte: the flag is expected as true, not only for 1.
    rec->bRelease = 9;
    rec->CurDevice.write(u"DVB-S2 card");
    // A file name that fills its field with no terminator.
    std::memset(rec->CurDeviceFile.bytes, 'f', sizeof rec->CurDeviceFile.bytes);
    rec->pExt = platform::address32(&ext);
    rec->CurDeviceID = -3;
  };
  CAboutEngine about;
  about.Get();
  EXPECT_EQ(about.m_ExtName, u"Sim extension");
  EXPECT_EQ(about.m_EngineApiVersion, 31);
  EXPECT_EQ(about.m_EngineVerion, 123);
  EXPECT_EQ(about.m_ModuleApiVersion, 4);
  EXPECT_EQ(about.m_PluginApiVersion, 5);
  EXPECT_TRUE(about.m_bRelease);
  EXPECT_EQ(about.m_CurDevice, u"DVB-S2 card");
  // The field was filled with the byte 0x66, so each UTF-16 unit reads 0x6666. All 198 units (396
  // bytes) belong to the text, and reading must stop at the field's end without a terminator.
  EXPECT_EQ(about.m_CurDeviceFile, std::u16string(198, u'\u6666'));
  EXPECT_EQ(about.m_CurDeviceID, -3);
}

TEST(EngineAbout, WithoutAnExtensionNothingIsReadThroughIt) {
  FakeEngine fake;
  fake.Engine_About = [](TAboutEngine* rec) { rec->EngineVerion = 7; };
  CAboutEngine about;
  // Stale values go in first: a Get that merely skipped a missing extension would leave them
  // standing.
  about.m_ExtName = u"stale";
  about.m_EngineApiVersion = 99;
  about.Get();
  EXPECT_EQ(about.m_ExtName, u"");
  EXPECT_EQ(about.m_EngineApiVersion, 0);
  EXPECT_EQ(about.m_EngineVerion, 7);
}

// The least that satisfies the interface. The test compares pointers only, so none of these
// answers is used.
class RecordingActionList : public IActionListInfo {
 public:
  std::int32_t GetItemCount() override { return 0; }
  std::shared_ptr<CActionListInfoItem> GetItems(std::int32_t) override { return nullptr; }
  std::int32_t SendRemoteControlKey(const selvane::Text&) override { return 0; }
  std::int32_t ExecCmdLine(const selvane::Text&) override { return 0; }
};

TEST(EngineActionList, StaysRegisteredUntilReplaced) {
  EXPECT_EQ(Engine::GetActionListInfo(), nullptr);
  const auto provider = std::make_shared<RecordingActionList>();
  Engine::SetActionListInfo(provider);
  EXPECT_EQ(Engine::GetActionListInfo(), provider);
  // Null clears the registration. It also leaves the state as the first check of this test needs
  // it, should the test run again in the same process.
  Engine::SetActionListInfo(nullptr);
  EXPECT_EQ(Engine::GetActionListInfo(), nullptr);
}

}  // namespace
}  // namespace SelvaneEngine
