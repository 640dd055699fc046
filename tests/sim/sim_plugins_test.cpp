// SPDX-License-Identifier: MIT
// The plug-in side of the simulated engine through the library's facades:
// the module list, the EPG line, teletext pages as they arrive, OSD windows
// drawn from bitmaps, and the plug-in menu tree with its commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"
#include "selvane/plugins/plugin_menu.hpp"
#include "sim/sim.hpp"
#include "tests/sim/sim_engine.hpp"
#include "tests/support/events.hpp"
#include "tests/support/gdi_objects.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::live_gdi_objects;
using selvane::testing::ScopedSubscription;
using SimModules = selvane::testing::SimEngineTest;
using SimOsd = selvane::testing::SimEngineTest;
using ChannelList = std::vector<std::shared_ptr<CChannel>>;
using CodePage = Modules::ETeletextCodePage;

std::string utf8(const selvane::Text& text) { return text ? selvane::utf16_to_utf8(*text) : "<none>"; }

// The channel of that name among the channels of 19.2E.
std::shared_ptr<CChannel> channel(const ChannelList& channels, const std::u16string& caption) {
  const auto found = std::find_if(channels.begin(), channels.end(),
                                  [&](const auto& ch) { return ch->m_Caption == caption; });
  return found != channels.end() ? *found : nullptr;
}

class SimPlugins : public selvane::testing::SimEngineTest {
 protected:
  void SetUp() override {
    SimEngineTest::SetUp();
    ASSERT_TRUE(start());
    channels_ = scan(dish(192), ETunerTypes::DVB_S, 192);
    ASSERT_FALSE(channels_.empty());
  }
  [[nodiscard]] std::shared_ptr<CChannel> tune(const std::u16string& caption) {
    auto ch = channel(channels_, caption);
    EXPECT_TRUE(ch && Engine::SetChannel(ch, nullptr)) << selvane::utf16_to_utf8(caption);
    return ch;
  }
  ChannelList channels_;
};

// --- The module list -------------------------------------------------------

std::string describe(const CModuleInfo& m) {
  return utf8(m.m_Name) + " | " + utf8(m.m_FileName) + " | " + std::to_string(m.m_Version) + " " +
         std::to_string(m.m_ApiVersion) + (m.m_bEnabled ? " on" : " off") + (m.m_bHaveOSD2 ? " osd2" : "") +
         (m.m_bHaveDialog ? " dialog" : "");
}

std::vector<std::string> describe(const std::vector<std::shared_ptr<CModuleInfo>>& modules) {
  std::vector<std::string> lines;
  for (const auto& m : modules) lines.push_back(describe(*m));
  return lines;
}

TEST_F(SimModules, ListsOneModuleOfEachClass) {
  ASSERT_TRUE(start());
  EXPECT_EQ(describe(Modules::GetList(false)), (std::vector<std::string>{
                                                   "Programme guide | Plugins\\EPG.dll | 210 12 on osd2 dialog",
                                                   "Teletext | Plugins\\Teletext.dll | 145 12 on osd2 dialog",
                                                   "DVB subtitles | Plugins\\Subtitles.dll | 120 12 on osd2",
                                                   "Common interface | Plugins\\CI.dll | 301 12 on dialog",
                                                   "Recording scheduler | Plugins\\Scheduler.dll | 100 12 off dialog",
                                               }));
  // A module that is off is not loaded.
  EXPECT_EQ(Modules::GetList(true).size(), 4u);

  const auto teletext = Modules::FindModuleByClass(Modules::EModuleClass::Teletext);
  ASSERT_TRUE(teletext);
  EXPECT_EQ(teletext->m_FileName, u"Plugins\\Teletext.dll");
  EXPECT_EQ(Modules::FindModuleByClass(Modules::EModuleClass::Scheduler), nullptr);
  EXPECT_EQ(Modules::FindModuleByClass(static_cast<Modules::EModuleClass>(9)), nullptr);
}

TEST_F(SimModules, SwitchesHandedBackAreKeptAcrossARestart) {
  ASSERT_TRUE(start());
  auto modules = Modules::GetList(false);
  ASSERT_EQ(modules.size(), 5u);
  modules[1]->m_bEnabled = false;  // teletext
  modules[4]->m_bEnabled = true;   // scheduler
  // Only the switch counts: a name the engine does not know names nothing.
  auto stranger = std::make_shared<CModuleInfo>(nullptr);
  stranger->m_FileName = u"Plugins\\Other.dll";
  stranger->m_bEnabled = true;
  modules.push_back(stranger);
  Modules::UpdateEnabledModules(modules);

  Engine::Stop();
  ASSERT_TRUE(start());
  const auto back = Modules::GetList(false);
  ASSERT_EQ(back.size(), 5u);
  EXPECT_FALSE(back[1]->m_bEnabled);
  EXPECT_TRUE(back[4]->m_bEnabled);
  EXPECT_TRUE(back[0]->m_bEnabled);
  EXPECT_EQ(Modules::FindModuleByClass(Modules::EModuleClass::Teletext), nullptr);
  ASSERT_TRUE(Modules::FindModuleByClass(Modules::EModuleClass::Scheduler));
}

TEST_F(SimModules, DialogsOpenForLoadedModulesThatHaveOne) {
  ASSERT_TRUE(start());
  const auto modules = Modules::GetList(false);
  ASSERT_EQ(modules.size(), 5u);
  EXPECT_TRUE(Modules::ShowDialog(modules[0]));   // the guide
  EXPECT_FALSE(Modules::ShowDialog(modules[2]));  // subtitles have none
  EXPECT_FALSE(Modules::ShowDialog(modules[4]));  // the scheduler is not loaded
  EXPECT_FALSE(Modules::ShowDialog(nullptr));
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
}

TEST_F(SimPlugins, ModulesThatAreOffServeNothing) {
  (void)tune(u"Rhein TV HD");
  auto modules = Modules::GetList(false);
  for (const auto& m : modules) m->m_bEnabled = false;
  Modules::UpdateEnabledModules(modules);

  EPGStreamManager::Enable();
  EXPECT_EQ(EPGStreamManager::GetCount(), 0);
  EPGStreamManager::Disable();
  EXPECT_EQ(Modules::Epg_GetLine(0), u"");
  Modules::EnableTeletextParser(true, CodePage::Unknow);
  EXPECT_EQ(Modules::GetTeletextPage(100, 0), std::nullopt);
  Modules::EnableTeletextParser(false, CodePage::Unknow);
}

// --- The EPG line ----------------------------------------------------------

using LineUpdates = std::vector<std::pair<bool, bool>>;  // IsShow, IsCurrent

TEST_F(SimPlugins, EpgLinesDescribeWhatPlaysAndAreAnnounced) {
  LineUpdates updates;
  ScopedSubscription line(Engine::OnEpgLineUpdate, [&](bool show, bool current) { updates.emplace_back(show, current); });
  EXPECT_EQ(Modules::Epg_GetLine(0), u"");  // nothing plays

  (void)tune(u"Rhein TV HD");
  EXPECT_EQ(updates, (LineUpdates{{true, true}}));  // 1152: the line of what plays
  EXPECT_EQ(Modules::Epg_GetLine(0), u"06:00-06:30 Morning news - Morning news on Rhein TV HD.");
  EXPECT_EQ(Modules::Epg_GetLine(1), u"06:30-07:00 Weather - Weather on Rhein TV HD.");
  EXPECT_EQ(Modules::Epg_GetLine(23), u"17:30-18:00 Night music - Night music on Rhein TV HD.");
  EXPECT_EQ(Modules::Epg_GetLine(24), u"");
  EXPECT_EQ(Modules::Epg_GetLine(-1), u"");

  // The application shows the line of another channel: radio, hour-long.
  Modules::UpdateChannelForPlugins(channel(channels_, u"Wellenklang"));
  EXPECT_EQ(Modules::Epg_GetLine(0), u"06:00-07:00 Breakfast show - Breakfast show on Wellenklang.");
  Modules::SendCommand(u"Programme guide", u"hide");
  Modules::UpdateChannelForPlugins(nullptr);  // none: the engine is not called
  Modules::UpdateChannelForPlugins(channel(channels_, u"Rhein TV HD"));  // back to what plays
  Modules::SendCommand(u"Plugins\\EPG.dll", u"hide");
  Modules::SendCommand(std::nullopt, u"show");  // to no module
  Modules::SendCommand(u"Teletext", u"show");   // a command the module does not know
  EXPECT_EQ(updates, (LineUpdates{{true, true}, {true, false}, {false, false}, {true, true}, {false, true}}));
  EXPECT_EQ(Modules::Epg_GetLine(0), u"06:00-06:30 Morning news - Morning news on Rhein TV HD.");

  // A bare transponder has no line to show.
  ASSERT_TRUE(Engine::SetTransponder(selvane::sim::transponder_plan(ETunerTypes::DVB_S, 192)[0], dish(192)));
  EXPECT_EQ(updates.back(), (std::pair<bool, bool>{false, true}));
  EXPECT_EQ(Modules::Epg_GetLine(0), u"");
}

TEST_F(SimPlugins, TheEpgStreamCarriesTheScheduleOfTheService) {
  (void)tune(u"Rhein Radio");
  EPGStreamManager::Enable();
  ASSERT_EQ(EPGStreamManager::GetCount(), 12);  // hour-long radio programmes, repeats dropped
  const auto first = EPGStreamManager::GetItem(0);
  const auto last = EPGStreamManager::GetItem(11);
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->m_Caption, u"Breakfast show");
  EXPECT_EQ(first->m_Duration, std::chrono::hours(1));
  EXPECT_EQ(last->m_Time.civil(), (selvane::CivilTime{2026, 12, 22, 17, 0, 0, 0}));
  EPGStreamManager::Disable();
}

// --- Teletext --------------------------------------------------------------

// A teletext row: 40 characters.
std::u16string row(std::u16string text) {
  text.resize(40, u' ');
  return text;
}

using Pages = std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>>;  // page, subpage, count

TEST_F(SimPlugins, TeletextPagesArriveInOrderOnceTheParserIsOn) {
  Pages arrived;
  ScopedSubscription pages(Modules::OnTeletextPageUpdated,
                           [&](std::int32_t page, std::int32_t subpage, std::int32_t count) {
                             arrived.emplace_back(page, subpage, count);
                           });
  (void)tune(u"Rhein TV HD");
  EXPECT_TRUE(arrived.empty());  // the parser is off

  const Pages on_air{{100, 0, 1}, {101, 1, 2}, {101, 2, 2}, {102, 0, 1}};
  Modules::EnableTeletextParser(true, CodePage::Unknow);
  EXPECT_EQ(arrived, on_air);
  Modules::EnableTeletextParser(true, CodePage::Unknow);  // a second caller: nothing new
  EXPECT_EQ(arrived, on_air);

  // A new channel brings its pages; one without teletext brings none.
  arrived.clear();
  (void)tune(u"Nordlicht HD");
  EXPECT_EQ(arrived, on_air);
  arrived.clear();
  (void)tune(u"Rhein Radio");
  EXPECT_TRUE(arrived.empty());

  (void)tune(u"Nordlicht HD");
  const auto news = Modules::GetTeletextPage(101, 0);  // the sub-page on air
  ASSERT_TRUE(news);
  EXPECT_EQ(news->substr(0, 40), row(u" P101  Nordlicht HD"));
  EXPECT_EQ(news->substr(80, 10), u" News 1/2 ");
  EXPECT_EQ(Modules::GetTeletextPage(101, 2)->substr(80, 10), u" News 2/2 ");
  EXPECT_EQ(Modules::GetTeletextPage(101, 3), std::nullopt);
  EXPECT_EQ(Modules::GetTeletextPage(100, 1), std::nullopt);
  Modules::EnableTeletextParser(false, CodePage::Unknow);
  Modules::EnableTeletextParser(false, CodePage::Unknow);
  EXPECT_EQ(Modules::GetTeletextPage(100, 0), std::nullopt);
}

// Row 4 of the weather page, where the national characters are.
std::u16string weather_row() {
  const auto page = Modules::GetTeletextPage(102, 0);
  return page ? page->substr(4 * 40, 40) : u"<none>";
}


// The counter of EnableTeletextParser decides which caller's code page the
// engine renders with; the page shows it.
TEST_F(SimPlugins, TheFirstCallerToSwitchTeletextOnChoosesTheCodePage) {
  (void)tune(u"Rhein TV HD");
  const std::u16string german = row(u"  München    sonnig        4 °C");
  const std::u16string french = row(u"  Mûnchen    sonnig        4 èC");
  const std::u16string swedish = row(u"  Månchen    sonnig        4 éC");

  Modules::EnableTeletextParser(true, CodePage::French);
  Modules::EnableTeletextParser(true, CodePage::Swedish);  // changes nothing
  EXPECT_EQ(weather_row(), french);
  Modules::SetCodePageTeletextParser(CodePage::Swedish);
  EXPECT_EQ(weather_row(), swedish);
  Modules::SetCodePageTeletextParser(CodePage::Unknow);  // what the broadcaster signals
  EXPECT_EQ(weather_row(), german);
  Modules::SetCodePageTeletextParser(CodePage::Polish);  // no table: the same
  EXPECT_EQ(weather_row(), german);

  Modules::EnableTeletextParser(false, CodePage::Unknow);
  EXPECT_EQ(weather_row(), german);  // one caller still holds it on
  Modules::EnableTeletextParser(false, CodePage::Unknow);
  EXPECT_EQ(weather_row(), u"<none>");
}

// --- OSD windows -----------------------------------------------------------

OSD::OSDWindowParams osd_params(std::int32_t width, std::int32_t height) {
  OSD::OSDWindowParams params;
  params.Left = 40;
  params.Top = 400;
  params.Right = 40 + width;
  params.Bottom = 400 + height;
  params.Name = u"Now playing";
  params.m_TransparencyColor = selvane::Colour{0xFF000000};
  return params;
}

std::uint32_t handle_of(std::int64_t id) { return static_cast<std::uint32_t>(id); }

std::uint32_t pixel(const selvane::Bitmap& b, std::int32_t x, std::int32_t y) {
  return b.pixels.at(static_cast<std::size_t>(y * b.width + x));
}

TEST_F(SimOsd, PixelsDrawnArriveInTheWindowsCanvas) {
  ASSERT_TRUE(start());
  const std::int64_t id = OSD::Create(osd_params(8, 4));
  ASSERT_GT(id, 0x7FFF'FFFF);  // the engine's handles lie above 2^31
  auto view = selvane::sim::bound_engine_osd_window(handle_of(id));
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->visible);
  EXPECT_EQ(view->canvas, (selvane::Bitmap{8, 4, std::vector<std::uint32_t>(32, 0)}));

  // A 3x2 bitmap lands at the top left corner, the rest stays as it was.
  OSD::Draw(id, selvane::Bitmap{3, 2, {0xFF112233, 0x80445566, 0xFFFFFFFF, 0x01000000, 0xFF00FF00, 0x7F0000FF}});
  view = selvane::sim::bound_engine_osd_window(handle_of(id));
  ASSERT_TRUE(view);
  EXPECT_EQ(std::vector<std::uint32_t>(view->canvas.pixels.begin(), view->canvas.pixels.begin() + 4),
            (std::vector<std::uint32_t>{0xFF112233, 0x80445566, 0xFFFFFFFF, 0}));  // row 0
  EXPECT_EQ(std::vector<std::uint32_t>(view->canvas.pixels.begin() + 8, view->canvas.pixels.begin() + 12),
            (std::vector<std::uint32_t>{0x01000000, 0xFF00FF00, 0x7F0000FF, 0}));  // row 1
  EXPECT_EQ(pixel(view->canvas, 0, 2), 0u);

  // A bitmap larger than the window is cut at its edges.
  selvane::Bitmap large{10, 6, std::vector<std::uint32_t>(60, 0xFF0000AA)};
  large.pixels[3 * 10 + 7] = 0xFFABCDEF;  // x 7, y 3: the window's bottom row
  OSD::Draw(id, large);
  view = selvane::sim::bound_engine_osd_window(handle_of(id));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->canvas.pixels.size(), 32u);
  EXPECT_EQ(pixel(view->canvas, 7, 3), 0xFFABCDEFu);
  EXPECT_EQ(pixel(view->canvas, 0, 0), 0xFF0000AAu);

  OSD::Show(id, true);
  EXPECT_TRUE(selvane::sim::bound_engine_osd_window(handle_of(id))->visible);
  OSD::Show(id, false);
  EXPECT_FALSE(selvane::sim::bound_engine_osd_window(handle_of(id))->visible);
  OSD::Destroy(id);
  EXPECT_EQ(selvane::sim::bound_engine_osd_window(handle_of(id)), std::nullopt);
}

TEST_F(SimOsd, DrawingReleasesItsGdiObjects) {
  ASSERT_TRUE(start());
  const std::int64_t id = OSD::Create(osd_params(64, 32));
  ASSERT_NE(id, 0);
  const selvane::Bitmap banner{64, 32, std::vector<std::uint32_t>(64 * 32, 0xC0203040)};
  OSD::Draw(id, banner);  // anything made once per process is made now
  const std::size_t before = live_gdi_objects();
  for (int i = 0; i < 50; ++i) OSD::Draw(id, banner);
  EXPECT_EQ(live_gdi_objects(), before);
  EXPECT_EQ(selvane::sim::bound_engine_osd_window(handle_of(id))->canvas, banner);
  OSD::Destroy(id);
}

TEST_F(SimOsd, TheEngineKeepsAtMostItsMaximumOfWindows) {
  EXPECT_EQ(OSD::Create(osd_params(8, 8)), 0);  // not started
  ASSERT_TRUE(start());
  const std::int32_t most = OSD::GetMaxWindowCount();
  ASSERT_EQ(most, 8);
  std::vector<std::int64_t> ids;
  for (std::int32_t i = 0; i < most; ++i) ids.push_back(OSD::Create(osd_params(8, 8)));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0);
  EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(OSD::Create(osd_params(8, 8)), 0);
  OSD::Destroy(ids[3]);
  const std::int64_t again = OSD::Create(osd_params(8, 8));
  EXPECT_NE(again, 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), again), 0);  // handles are not given out twice
  // A window without an area is not made.
  EXPECT_EQ(OSD::Create(osd_params(0, 8)), 0);
}

TEST_F(SimOsd, SwitchingTheOsdOffHidesTheShownWindowsAndSaysSo) {
  ASSERT_TRUE(start());
  const std::int64_t shown = OSD::Create(osd_params(8, 8));
  const std::int64_t hidden = OSD::Create(osd_params(8, 8));
  OSD::Show(shown, true);
  std::vector<std::int64_t> reported;
  ScopedSubscription hide(OSD::OnHideWindow, [&](std::int64_t id) { reported.push_back(id); });

  OSD::SetSettings(false, 3000);
  EXPECT_EQ(reported, std::vector<std::int64_t>{shown});
  EXPECT_FALSE(selvane::sim::bound_engine_osd_window(handle_of(shown))->visible);
  OSD::Show(hidden, true);  // the OSD is off
  EXPECT_FALSE(selvane::sim::bound_engine_osd_window(handle_of(hidden))->visible);
  OSD::SetSettings(true, 3000);
  OSD::Show(hidden, true);
  EXPECT_TRUE(selvane::sim::bound_engine_osd_window(handle_of(hidden))->visible);
  EXPECT_EQ(reported.size(), 1u);
}

// --- The plug-in menu ------------------------------------------------------

// Two actions of a player, which the engine reads at start; it keeps the
// command lines it is asked to run and whether an engine window was open.
class PlayerActions : public IActionListInfo {
 public:
  std::int32_t GetItemCount() override { return 2; }
  std::shared_ptr<CActionListInfoItem> GetItems(std::int32_t index) override {
    auto item = std::make_shared<CActionListInfoItem>();
    item->m_Caption = index == 0 ? u"Next channel" : u"Mute";
    item->m_Command = index == 0 ? u"channel.next" : u"audio.mute";
    return item;
  }
  std::int32_t SendRemoteControlKey(const selvane::Text&) override { return 0; }
  std::int32_t ExecCmdLine(const selvane::Text& line) override {
    commands.push_back(utf8(line) + (Engine::IsEngineWindowsShow() ? " (in a window)" : ""));
    return 1;
  }
  std::vector<std::string> commands;
};

// The tree, one line per item, indented by depth.
void print(const CPluginMenuItem& item, int depth, std::vector<std::string>& lines) {
  if (!item.m_SubItems) return;
  for (const auto& sub : *item.m_SubItems) {
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    if (!sub) {
      line += "<none>";
    } else if (sub->m_bSeparator) {
      line += "---";
    } else {
      // An item that opens a sub-menu sends no command.
      line += utf8(sub->m_Capttion) + (sub->m_SubItems ? " >" : " #" + std::to_string(sub->m_ID)) +
              (sub->m_bChecked ? " checked" : "") + (sub->m_bGrayed ? " grayed" : "") +
              (sub->m_bDefault ? " default" : "");
    }
    lines.push_back(line);
    if (sub) print(*sub, depth + 1, lines);
  }
}

std::vector<std::string> menu_tree() {
  const auto root = CPluginMenuItem::GetPluginsMenuTree();
  std::vector<std::string> lines;
  if (root) print(*root, 0, lines);
  return lines;
}

class SimPluginMenuTest : public selvane::testing::SimEngineTest {
 protected:
  void SetUp() override {
    SimEngineTest::SetUp();
    Engine::SetActionListInfo(actions_);
    ASSERT_TRUE(start());
  }
  void TearDown() override {
    Engine::SetActionListInfo(nullptr);
    SimEngineTest::TearDown();
  }
  std::shared_ptr<PlayerActions> actions_ = std::make_shared<PlayerActions>();
};

TEST_F(SimPluginMenuTest, TheTreeShowsTheEnginesMenuWithItsStates) {
  const std::vector<std::string> fresh = {
      "Programme guide #1001 default",
      "Teletext #1002 grayed",  // nothing plays
      "Common interface >",
      "  Enabled #1101 checked",
      "  ---",
      "  Slot 1: Selvane CAM #1110",
      "  Slot 2: empty #1111 grayed",
      "---",
      "Modules >",
      "  Programme guide #1200 checked",
      "  Teletext #1201 checked",
      "  DVB subtitles #1202 checked",
      "  Common interface #1203 checked",
      "  Recording scheduler #1204",
      "Actions >",
      "  Next channel #2000",
      "  Mute #2001",
  };
  EXPECT_EQ(menu_tree(), fresh);

  // The menu follows the engine: a channel with teletext and the parser on,
  // the CI switched off.
  const auto channels = scan(dish(192), ETunerTypes::DVB_S, 192);
  ASSERT_TRUE(Engine::SetChannel(channel(channels, u"Rhein TV HD"), nullptr));
  Modules::EnableTeletextParser(true, CodePage::Unknow);
  CI::EnableCI(false);
  std::vector<std::string> now = fresh;
  now[1] = "Teletext #1002 checked";
  now[3] = "  Enabled #1101";
  now[5] = "  Slot 1: Selvane CAM #1110 grayed";
  EXPECT_EQ(menu_tree(), now);
  Modules::EnableTeletextParser(false, CodePage::Unknow);

  Engine::Stop();
  EXPECT_EQ(CPluginMenuItem::GetPluginsMenuTree(), nullptr);
}

TEST_F(SimPluginMenuTest, ClicksReachTheEngineWithTheItemsCommand) {
  // An action runs the application's command line, inside an engine window.
  CPluginMenuItem::MenuClick(2001);
  EXPECT_EQ(actions_->commands, std::vector<std::string>{"audio.mute (in a window)"});

  // A module item switches its module.
  CPluginMenuItem::MenuClick(1204);
  EXPECT_TRUE(Modules::GetList(false).at(4)->m_bEnabled);
  EXPECT_EQ(menu_tree().at(13), "  Recording scheduler #1204 checked");
  CPluginMenuItem::MenuClick(1204);
  EXPECT_FALSE(Modules::GetList(false).at(4)->m_bEnabled);

  // The CAM's slot opens its menu; the switch turns the CI off.
  std::vector<std::string> menus;
  ScopedSubscription ci(CI::OnUpdateMenu, [&](std::shared_ptr<CIMenu> menu) { menus.push_back(utf8(menu->m_Header)); });
  CPluginMenuItem::MenuClick(1110);
  EXPECT_EQ(menus, std::vector<std::string>{"Selvane CAM"});
  CPluginMenuItem::MenuClick(1101);
  EXPECT_FALSE(CI::IsCiEnabled());

  // The guide shows the line of what plays; nothing plays.
  LineUpdates updates;
  ScopedSubscription line(Engine::OnEpgLineUpdate, [&](bool show, bool current) { updates.emplace_back(show, current); });
  CPluginMenuItem::MenuClick(1001);
  EXPECT_EQ(updates, (LineUpdates{{false, true}}));

  // Ids the menu does not have do nothing.
  CPluginMenuItem::MenuClick(2002);
  CPluginMenuItem::MenuClick(0);
  EXPECT_EQ(actions_->commands.size(), 1u);
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
}

}  // namespace
}  // namespace SelvaneEngine
