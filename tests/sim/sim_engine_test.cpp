// SPDX-License-Identifier: MIT
// The simulated engine through the library's facades: start and stop, the
// requests it makes of the application at start, version and options, the
// device catalogue, the positioner and the language tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "selvane/boundary/binding.hpp"
#include "selvane/devices/device.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/model/language_id.hpp"
#include "tests/sim/sim_engine.hpp"
#include "tests/support/events.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::ScopedSubscription;
using SimEngine = selvane::testing::SimEngineTest;
using ChannelList = std::vector<std::shared_ptr<CChannel>>;

bool contains(const std::vector<std::u16string>& list, const std::u16string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

TEST_F(SimEngine, BindsEveryEngineFunction) {
  EXPECT_TRUE(selvane::engine::missing_functions().empty());
}

// A refused start must leave the engine stopped but still able to start, so the same test goes on
// to start it with a real window.
TEST_F(SimEngine, StartsOnlyWithAMainWindowAndStops) {
  CStartParams no_window;
  EXPECT_FALSE(Engine::Start(no_window));
  EXPECT_FALSE(Engine::IsStarted());

  ASSERT_TRUE(start());
  EXPECT_TRUE(Engine::IsStarted());
  EXPECT_TRUE(start());  // a second start finds it running
  Engine::Stop();
  EXPECT_FALSE(Engine::IsStarted());
  EXPECT_EQ(Engine::GetCurrentChannel(), nullptr);
}

TEST_F(SimEngine, ReportsItsVersionAndKeepsOptions) {
  ASSERT_TRUE(start());
  CAboutEngine about;
  about.Get();
  EXPECT_EQ(about.m_ExtName, u"Selvane simulated engine");
  EXPECT_EQ(Engine::VersionAsString(about.m_EngineVerion), u"2.50");
  EXPECT_EQ(about.m_EngineApiVersion, 118);
  EXPECT_TRUE(about.m_bRelease);
  EXPECT_EQ(about.m_CurDevice, u"Selvane Sim DVB-S2 Tuner");
  EXPECT_EQ(about.m_CurDeviceFile, u"SimSatellite.dll");

  // Two flags are switched on and two are left alone, so a mix-up of fields on the way through the
  // engine would show when they are read back. The negative number checks that the sign survives
  // too.
  COptions set;
  set.m_bPsiCheckCRC = true;
  set.m_SetPluginAPI = -7;
  set.m_bPlayTimePmtParser = true;
  set.Set();
  COptions got;
  got.Get();
  EXPECT_TRUE(got.m_bPsiCheckCRC);
  EXPECT_EQ(got.m_SetPluginAPI, -7);
  EXPECT_FALSE(got.m_bResfeshLevel);
  EXPECT_FALSE(got.m_bSetDiseqAndTunerEveryTime);
  EXPECT_TRUE(got.m_bPlayTimePmtParser);
}

// Offers two actions and notes each index asked for, in order, so a test can tell which items were
// read and how often. The key and command calls do nothing but return 0.
class RecordingActions : public IActionListInfo {
 public:
  std::int32_t GetItemCount() override { return 2; }
  std::shared_ptr<CActionListInfoItem> GetItems(std::int32_t index) override {
    asked.push_back(index);
    auto item = std::make_shared<CActionListInfoItem>();
    item->m_Caption = index == 0 ? u"Mute" : u"Next";
    return item;
  }
  std::int32_t SendRemoteControlKey(const selvane::Text&) override { return 0; }
  std::int32_t ExecCmdLine(const selvane::Text&) override { return 0; }
  std::vector<std::int32_t> asked;
};

TEST_F(SimEngine, AtStartReadsTheActionListAndAsksForAllChannels) {
  const auto actions = std::make_shared<RecordingActions>();
  Engine::SetActionListInfo(actions);
  std::vector<ESubListType> kinds;
  ChannelList handed_over;
  // The handler runs once for the count and once for the fetch, and has to give the same number of
  // channels both times. `kinds` is declared before the subscription, so it outlives the handler
  // that refers to it.
  ScopedSubscription lists(Engine::OnGetChannelList, [&](ESubListType kind) -> std::optional<ChannelList> {
    kinds.push_back(kind);
    return ChannelList{std::make_shared<CChannel>(), std::make_shared<CChannel>()};
  });

  const bool started = start();
  // The provider is withdrawn before the ASSERT, as a failed one would leave the test at once with
  // the provider still registered.
  Engine::SetActionListInfo(nullptr);
  ASSERT_TRUE(started);
  EXPECT_EQ(actions->asked, (std::vector<std::int32_t>{0, 1}));
  // The count, then the fetch into a buffer of that many records.
  EXPECT_EQ(kinds, (std::vector<ESubListType>{ESubListType::All, ESubListType::All}));
}

TEST_F(SimEngine, ThePluginMenuOffersTheApplicationsActions) {
  EXPECT_FALSE(Engine::TrackPopupMenu(selvane::HostWindow{window_.handle()}, 0, 0));  // not started

  Engine::SetActionListInfo(std::make_shared<RecordingActions>());
  const bool started = start();
  // The provider is already gone when the menu is built below, so the two actions found there are
  // the ones the engine read during start.
  Engine::SetActionListInfo(nullptr);
  ASSERT_TRUE(started);
  const HMENU menu = selvane::engine::api().Engine_GetPluginsMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 6);  // guide, teletext, CI, a separator, modules, the actions
  // Menu positions count from 0, so 5 is the last of the six entries. The ids of its items are
  // 2000 plus the action's index.
  const HMENU actions = GetSubMenu(menu, 5);
  ASSERT_NE(actions, nullptr);
  ASSERT_EQ(GetMenuItemCount(actions), 2);
  EXPECT_EQ(GetMenuItemID(actions, 0), 2000u);
  EXPECT_EQ(GetMenuItemID(actions, 1), 2001u);

  bool shown_while_open = false;
  // Tracking a popup menu doesn't return until the menu closes, so the closing has to be arranged
  // beforehand. The callback runs while the menu is open, the only time its effect on
  // IsEngineWindowsShow can be seen.
  selvane::testing::close_next_popup_menu(window_, [&] { shown_while_open = Engine::IsEngineWindowsShow(); });
  EXPECT_TRUE(Engine::TrackPopupMenu(selvane::HostWindow{window_.handle()}, 10, 10));
  EXPECT_TRUE(shown_while_open);
}

TEST_F(SimEngine, ListsItsDevicesWithTheirAnswers) {
  ASSERT_TRUE(start());
  std::vector<std::shared_ptr<CDeviceInfo>> devices;
  Device::GetList(devices, false);
  // The loop below pairs devices with the table by index, so a wrong count has to end the test
  // here.
  ASSERT_EQ(devices.size(), 4u);

  const struct {
    ETunerTypes type;
    const char16_t* name;
    bool stream_source;
    bool no_tuner;
    bool filters;
    bool get_channels;
  } expected[] = {
      {ETunerTypes::DVB_S, u"Selvane Sim DVB-S2 Tuner", false, false, true, false},
      {ETunerTypes::DVB_C, u"Selvane Sim DVB-C Tuner", false, false, true, false},
      {ETunerTypes::DVB_T, u"Selvane Sim DVB-T Tuner", false, false, true, false},
      {ETunerTypes::IPTV, u"Selvane Sim IPTV Source", true, true, false, true},
  };
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const CDeviceInfo& d = *devices[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(d.m_ID.m_Type, expected[i].type);
    EXPECT_EQ(d.m_Name, expected[i].name);
    EXPECT_TRUE(d.m_bEnabled);
    EXPECT_EQ(d.GetTunerType(), static_cast<std::int8_t>(expected[i].type));
    EXPECT_TRUE(d.IsStarted());
    EXPECT_EQ(d.IsStreamSource(), expected[i].stream_source);
    EXPECT_EQ(d.IsNoTuner(), expected[i].no_tuner);
    EXPECT_EQ(d.IsHaveFilters(), expected[i].filters);
    EXPECT_EQ(d.IsHaveGetChannels(), expected[i].get_channels);
    EXPECT_TRUE(d.ShowDialog());
  }
  const auto caps = devices[0]->GetCapsAsStringCollection();
  EXPECT_TRUE(contains(caps, u"DVB-S2"));
  EXPECT_TRUE(contains(caps, u"DiSEqC 1.2 positioner"));
  EXPECT_TRUE(contains(caps, u"Common interface"));
  // The current-device entry asks about the satellite tuner the engine uses.
  EXPECT_EQ(Device::GetCurrentDevice()->GetTunerType(), static_cast<std::int8_t>(ETunerTypes::DVB_S));
}

TEST_F(SimEngine, DisabledDevicesAreNotStarted) {
  ASSERT_TRUE(start());
  std::vector<std::shared_ptr<CDeviceInfo>> devices;
  Device::GetList(devices, false);
  ASSERT_EQ(devices.size(), 4u);
  devices[1]->m_bEnabled = false;  // the cable tuner
  // Set takes the whole list, with the enabled flag of each device in it. The check below asks the
  // same CDeviceInfo object again, so IsStarted has to give the engine's present state and not one
  // kept from GetList.
  EXPECT_TRUE(Device::Set(devices));

  EXPECT_FALSE(devices[1]->IsStarted());
  std::vector<std::shared_ptr<CDeviceInfo>> started;
  // With true the list holds only started devices: four less the cable tuner makes three.
  Device::GetList(started, true);
  ASSERT_EQ(started.size(), 3u);
  for (const auto& d : started) EXPECT_NE(d->m_ID.m_Type, ETunerTypes::DVB_C);

  // A device the engine does not have is refused; the others still count.
  auto stranger = std::make_shared<CDeviceInfo>(*devices[0]);
  // The stranger is a copy, so changing its id leaves devices[0] a valid entry. One unknown device
  // makes Set return false, yet the cable tuner enabled in the same call does start.
  stranger->m_ID.m_DllID = 99;
  devices[1]->m_bEnabled = true;
  devices.push_back(stranger);
  EXPECT_FALSE(Device::Set(devices));
  EXPECT_TRUE(devices[1]->IsStarted());
}

TEST_F(SimEngine, HasNoSignalBeforeATune) {
  ASSERT_TRUE(start());
  const CSignalInfo signal = Device::GetSignalState();
  EXPECT_EQ(signal.m_Level, 0);
  EXPECT_EQ(signal.m_Quality, 0);
  EXPECT_FALSE(signal.m_bLocked);
}

TEST_F(SimEngine, PositionerStoresPositionsKeepsLimitsAndUsals) {
  using Positioner = Device::DiseqPositioner;
  ASSERT_TRUE(start());
  // Positions are in tenths of a degree, so 130 is 13.0E and 192 is 19.2E. The first argument is
  // the number of a stored position; the second is used when nothing is stored under that number.
  EXPECT_TRUE(Positioner::Goto(5, 130));  // no stored position 5: to 13.0E
  EXPECT_TRUE(Positioner::Store(5));
  // Moving away first makes the return to 5 a real move. That call passes 0 as its satellite
  // position, so it can succeed only through what Store kept.
  EXPECT_TRUE(Positioner::Goto(1, 192));
  EXPECT_TRUE(Positioner::Goto(5, 0));    // back to the stored 13.0E
  EXPECT_FALSE(Positioner::Goto(6, 7));   // neither stored nor a satellite

  // The limit is set where the dish stands, so the next step east is refused. One step west makes
  // room for one step east, which brings the dish back to the limit; the last GoEast can then
  // succeed only because ResetLimits came before it.
  EXPECT_TRUE(Positioner::EastLimit());
  EXPECT_FALSE(Positioner::GoEast());
  EXPECT_TRUE(Positioner::GoWest());
  EXPECT_TRUE(Positioner::GoEast());
  EXPECT_TRUE(Positioner::ResetLimits());
  EXPECT_TRUE(Positioner::GoEast());

  Device::CUsalsSettings usals;
  usals.m_bEnabled = true;
  usals.m_Latitude = 51.5;
  usals.m_Longitude = -0.1278;
  EXPECT_TRUE(Positioner::SetUsalsSettings(usals));
  const auto got = Positioner::GetUsalsSettings();
  EXPECT_TRUE(got.m_bEnabled);
  EXPECT_DOUBLE_EQ(got.m_Latitude, 51.5);
  // This value would show a loss of precision: -0.1278 has no exact binary form and would change
  // if narrowed to float, while 51.5 would pass unchanged. It also covers a longitude west of
  // Greenwich, given as negative.
  EXPECT_DOUBLE_EQ(got.m_Longitude, -0.1278);
  // Latitude ends at 90 degrees, so 91 has to be refused.
  usals.m_Latitude = 91.0;
  EXPECT_FALSE(Positioner::SetUsalsSettings(usals));
}

TEST_F(SimEngine, KnowsLanguagesByCodeAndName) {
  ASSERT_TRUE(start());
  const struct {
    const char* code;
    // German appears under both of its ISO 639-2 codes, deu and ger, and both have to lead to the
    // same name.
    const char16_t* name;
  } cases[] = {{"deu", u"German"}, {"ger", u"German"}, {"fra", u"French"}, {"eng", u"English"},
               {"ces", u"Czech"}};
  for (const auto& c : cases) {
    CLanguageID id;
    char bytes[4] = {c.code[0], c.code[1], c.code[2], 0};
    id.FromPChar(bytes);
    // The argument is the fallback for an unknown code, so a missed lookup would show as "?" in
    // the failure message.
    EXPECT_EQ(id.GetLanguage(u"?"), c.name) << c.code;
  }
  CLanguageID unknown;
  char xyz[4] = {'x', 'y', 'z', 0};
  unknown.FromPChar(xyz);
  // With no fallback given, an unknown code yields no value at all, which differs from an empty
  // name.
  EXPECT_EQ(unknown.GetLanguage(std::nullopt), std::nullopt);

  CLanguageID french;
  // The lower-case name still finds "French", so the lookup ignores case.
  EXPECT_TRUE(french.SetByLanguage(u"french"));
  EXPECT_EQ(french.GetLanguageID(), u"fra");  // the terminology code
  EXPECT_FALSE(french.SetByLanguage(u"Klingon"));

  const auto names = CLanguageID::GetList();
  EXPECT_TRUE(contains(names, u"English"));
  // Two codes share the name German, but the list of names must hold it only once.
  EXPECT_EQ(std::count(names.begin(), names.end(), u"German"), 1);
}

}  // namespace
}  // namespace SelvaneEngine
