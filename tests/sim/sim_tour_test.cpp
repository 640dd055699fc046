// SPDX-License-Identifier: MIT
// The player's main path against the simulated engine: scan, keep the
// channels in the player's files, load them back, tune with the
// notifications in order, and talk to the CAM.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "selvane/boundary/binding.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/devices/device.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/scan/scanner.hpp"
#include "selvane/storage/list.hpp"
#include "tests/sim/sim_engine.hpp"
#include "tests/support/events.hpp"
#include "tests/support/temp_dir.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::ScopedSubscription;
using selvane::testing::TempDir;
using SimScan = selvane::testing::SimEngineTest;
using SimTour = selvane::testing::SimEngineTest;
using SimCi = selvane::testing::SimEngineTest;
using ChannelList = std::vector<std::shared_ptr<CChannel>>;
namespace sim = selvane::sim;

// Drives the engine against a simulated world and checks the results partly against that world's
// own tables and partly against fixed totals, such as the 21 services at position 192, which
// change when the world does. Many tests start the engine, scan a position into a channel list and
// hand entries of that list to tuning, storage, EPG, teletext or CAM calls. Notifications are
// caught by subscriptions that have to exist before the call that triggers them.
// transponder_in_world dereferences its lookup directly, so it may be given only satellite
// transponders that exist at 192.
const sim::world_transponder& transponder_in_world(const CTransponderInfo& tr) {
  return *sim::find_transponder(ETunerTypes::DVB_S, 192, tr.m_Frequency, tr.m_IsVertPol, 0, 0);
}

// A channel whose stream list is null counts as having no stream of the type.
bool has_stream(const CChannel& ch, EStreamTypes type) {
  return ch.m_LngStreams && std::any_of(ch.m_LngStreams->begin(), ch.m_LngStreams->end(),
                                        [&](const CChannelLngStream& s) { return s.m_StreamType == type; });
}

TEST_F(SimScan, EachScanAppendsTheServicesOfItsTransponder) {
  ASSERT_TRUE(start());
  const auto plan = sim::transponder_plan(ETunerTypes::DVB_S, 192);
  ASSERT_EQ(plan.size(), 8u);
  CScanner scanner(true, false);
  // The environment ties the scanner to one dish; it is created before the first ScanTrasponder
  // and destroyed after the last.
  scanner.CreateEnvironment(dish(192));
  ChannelList found;
  for (const auto& tr : plan) {
    // The scanner appends to the shared list, so this size marks where the services of the current
    // transponder begin: service i is found[before + i], in the order of the world's table.
    const std::size_t before = found.size();
    ASSERT_TRUE(scanner.ScanTrasponder(tr, found));
    const auto& services = transponder_in_world(tr).services;
    ASSERT_EQ(found.size() - before, services.size()) << tr.m_Frequency;
    for (std::size_t i = 0; i < services.size(); ++i) {
      const CChannel& ch = *found[before + i];
      EXPECT_EQ(ch.m_ID.m_SID, services[i].sid);
      EXPECT_EQ(ch.m_Caption, services[i].name);
      EXPECT_EQ(ch.m_ID.m_SatPosition, 192);
      EXPECT_EQ(ch.m_ID.m_Frequency, tr.m_Frequency);
      EXPECT_EQ(ch.m_ID.m_DevID, device(ETunerTypes::DVB_S));
    }
  }
  // The same transponder again holds nothing new.
  EXPECT_TRUE(scanner.ScanTrasponder(plan[0], found));
  // The repeated scan returned true and yet the total stays at 21, so a true result means that the
  // transponder was scanned, not that channels were added.
  EXPECT_EQ(found.size(), 21u);
  scanner.DestroyEnvironment();
}

TEST_F(SimScan, ChannelsCarryTheirStreams) {
  ASSERT_TRUE(start());
  const ChannelList found = scan(dish(192), ETunerTypes::DVB_S, 192);
  ASSERT_FALSE(found.empty());
  std::size_t tv = 0, radio = 0, scrambled = 0;
  for (const auto& ch : found) {
    SCOPED_TRACE(selvane::utf16_to_utf8(ch->m_Caption.value_or(u"")));
    ASSERT_TRUE(ch->m_LngStreams);
    // PIDs up to 16 carry tables, such as the PAT on 0 and the NIT on 16, so an audio PID must lie
    // above them.
    EXPECT_GT(ch->GetAudioPid(), 16);
    EXPECT_EQ(ch->m_LngStreams->front().m_LanguageID.GetLanguageID(), u"deu");
    if (ch->GetChannelType() == EChannelType::Tv) {
      ++tv;
      EXPECT_NE(ch->m_TeletextPID, 0);
      EXPECT_TRUE(has_stream(*ch, EStreamTypes::EST_SUBTITLE));
      EXPECT_TRUE(has_stream(*ch, EStreamTypes::EST_TELETEXT_PAGE));
    } else {
      ++radio;
      EXPECT_EQ(ch->GetChannelType(), EChannelType::Radio);
    }
    if (ch->IsScrambled()) {
      ++scrambled;
      // The CA entry in the stream list and the channel's own ECM field describe the same stream
      // and have to agree. The iterator is checked against end() before it is used.
      const auto ca = std::find_if(ch->m_LngStreams->begin(), ch->m_LngStreams->end(), [](const auto& s) {
        return s.m_StreamType == EStreamTypes::EST_CA_SYSTEM;
      });
      ASSERT_NE(ca, ch->m_LngStreams->end());
      EXPECT_EQ(ca->GetECM(), ch->m_ECM_PID);
      EXPECT_NE(ca->GetProviderID(), 0u);
    } else {
      EXPECT_FALSE(has_stream(*ch, EStreamTypes::EST_CA_SYSTEM));
    }
  }
  // TV and radio split the 21 services as 14 + 7; the 4 scrambled ones are counted across both
  // kinds.
  EXPECT_EQ(tv, 14u);
  EXPECT_EQ(radio, 7u);
  EXPECT_EQ(scrambled, 4u);
}

TEST_F(SimScan, TheDishDecidesWhichSatelliteIsReceived) {
  ASSERT_TRUE(start());
  // Positions are tenths of a degree, so 130 is 13.0E. The rows for one satellite differ only in
  // how the dish is wired: 13.0E arrives on port 1 of the DT_10 switch, but not on port 0 or
  // without a switch.
  const struct {
    const char* what;
    std::int32_t position;
    EDiseqTypes type;
    std::int32_t port;
    bool positioner;
    bool receives;
  } cases[] = {
      {"13.0E on its switch input", 130, EDiseqTypes::DT_10, 1, false, true},
      {"13.0E on another input", 130, EDiseqTypes::DT_10, 0, false, false},
      {"13.0E without DiSEqC", 130, EDiseqTypes::DT_NONE, 0, false, false},
      {"19.2E without DiSEqC", 192, EDiseqTypes::DT_NONE, 0, false, true},
      {"23.5E on a switch", 235, EDiseqTypes::DT_10, 3, false, false},
      {"23.5E by the positioner", 235, EDiseqTypes::DT_NONE, 0, true, true},
  };
  for (const auto& c : cases) {
    CDiseqTreeItem item = dish(c.position, c.port);
    item.m_DiseqType = c.type;
    item.m_bPositioner = c.positioner;
    // The plan scanned is the one of the satellite asked for, so an empty result comes from the
    // dish settings and not from a wrong list of frequencies.
    const ChannelList found = scan(item, ETunerTypes::DVB_S, c.position);
    EXPECT_EQ(!found.empty(), c.receives) << c.what;
  }
}

// What the world offers a player for its dishes: each satellite received
// through the dish it names, and no other satellite through that dish.
TEST_F(SimScan, EverySatelliteIsReceivedThroughTheDishTheWorldNamesForIt) {
  ASSERT_TRUE(start());
  EXPECT_EQ(sim::first_satellite().position, 192);
  EXPECT_EQ(sim::dish_for(sim::first_satellite()).m_DiseqPort, 0);
  for (const sim::world_satellite& satellite : sim::world_satellites()) {
    SCOPED_TRACE(satellite.position);
    const CDiseqTreeItem item = sim::dish_for(satellite);
    EXPECT_EQ(item.m_Position, satellite.position);
    EXPECT_EQ(item.m_DeviceID, device(ETunerTypes::DVB_S));
    EXPECT_FALSE(scan(item, ETunerTypes::DVB_S, satellite.position).empty());
    for (const sim::world_satellite& other : sim::world_satellites()) {
      // A positioner can turn the dish to another satellite, so the check that nothing else is
      // received applies to fixed dishes alone.
      if (other.position == satellite.position || item.m_bPositioner) continue;
      // Keeps the port and switch type of the dish and changes the position alone, so the other
      // satellite is looked for on an input that does not carry it.
      CDiseqTreeItem elsewhere = item;
      elsewhere.m_Position = other.position;
      EXPECT_TRUE(scan(elsewhere, ETunerTypes::DVB_S, other.position).empty()) << other.position;
    }
  }
}

TEST_F(SimScan, CableTerrestrialAndIptvHaveTheirOwnNetworks) {
  ASSERT_TRUE(start());
  for (const ETunerTypes type : {ETunerTypes::DVB_C, ETunerTypes::DVB_T, ETunerTypes::IPTV}) {
    // The device is the one setting these networks need here; the switch and positioner fields
    // keep their defaults, and the scan is given position 0.
    CDiseqTreeItem item;
    item.m_DeviceID = device(type);
    const ChannelList found = scan(item, type, 0);
    ASSERT_FALSE(found.empty()) << static_cast<int>(type);
    for (const auto& ch : found) EXPECT_EQ(ch->m_ID.m_DevID.m_Type, type);
    // A satellite plan means nothing to these tuners.
    EXPECT_TRUE(scan(item, ETunerTypes::DVB_S, 192).empty());
  }
}

TEST_F(SimScan, UpdatingAChannelKeepsWhatTheUserChose) {
  ASSERT_TRUE(start());
  ChannelList found = scan(dish(192), ETunerTypes::DVB_S, 192);
  ASSERT_FALSE(found.empty());
  CChannel known;
  known.Assign(*found[0], true);
  known.m_Caption = u"My channel";
  known.m_VideoPID = 4000;  // stale
  known.m_ChannelNumber = 77;
  CChannel updated;
  CScanner scanner(true, false);
  // UpdateChannel works here without CreateEnvironment. It looks the service up by the ID in
  // `known`, takes the stream PIDs from the transponder, which replaces the stale 4000, and
  // carries the caption and number over from `known`.
  ASSERT_TRUE(scanner.UpdateChannel(known, updated));
  EXPECT_EQ(updated.m_Caption, u"My channel");
  EXPECT_EQ(updated.m_ChannelNumber, 77);
  EXPECT_EQ(updated.m_VideoPID, found[0]->m_VideoPID);

  // The frequency is still valid, so the update fails on the service lookup and not on reaching
  // the transponder.
  known.m_ID.m_SID = 9;  // not on the transponder
  EXPECT_FALSE(scanner.UpdateChannel(known, updated));
}

TEST_F(SimScan, ModesDecideWhatAScanTakes) {
  ASSERT_TRUE(start());
  const auto plan = sim::transponder_plan(ETunerTypes::DVB_S, 192);
  ChannelList found;
  {
    // Single-service mode takes the first service of a transponder only.
    CScanner single(true, true);
    single.CreateEnvironment(dish(192));
    ASSERT_TRUE(single.ScanTrasponder(plan[2], found));
    single.DestroyEnvironment();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->m_Caption, u"Rhein TV");
  }
  {
    // Beside playback the engine gets no transponder and scans the one it
    // plays; with nothing tuned there is nothing to scan.
    CScanner beside(false, false);
    beside.CreateEnvironment(dish(192));
    ChannelList none;
    EXPECT_FALSE(beside.ScanTrasponder(plan[2], none));
    // found[0] comes from the single-service scan above and lies on plan[2], so this block depends
    // on that one having run first.
    ASSERT_TRUE(Engine::SetChannel(found[0], nullptr));
    ChannelList tuned;
    ASSERT_TRUE(beside.ScanTrasponder(plan[0], tuned));  // plan[0] is not looked at
    beside.DestroyEnvironment();
    // The number of services is that of plan[2], which is being played, although plan[0] was asked
    // for.
    EXPECT_EQ(tuned.size(), transponder_in_world(plan[2]).services.size());
  }
  {
    // A handle kept after its environment is gone names no other one.
    CScanner first(true, false);
    first.CreateEnvironment(dish(192));
    // The copy refers to the same environment as `first`. Another environment is opened before the
    // copy is used, so a handle matched merely by "some environment is open" would wrongly
    // succeed.
    CScanner kept = first;
    first.DestroyEnvironment();
    CScanner second(true, false);
    second.CreateEnvironment(dish(192));
    ChannelList stale;
    EXPECT_FALSE(kept.ScanTrasponder(plan[0], stale));
    // The same transponder scans through `second`, which shows that the refusal above came from
    // the old handle and not from the plan.
    EXPECT_TRUE(second.ScanTrasponder(plan[0], stale));
    second.DestroyEnvironment();
  }
}

TEST_F(SimScan, ThePlayTimePmtParserRunsWhenTheOptionsSaySo) {
  ASSERT_TRUE(start());
  const ChannelList found = scan(dish(192), ETunerTypes::DVB_S, 192);
  auto playing = std::make_shared<CChannel>();
  playing->Assign(*found[0], true);
  playing->m_Caption = u"Renamed";
  playing->m_VideoPID = 4000;  // stale
  ASSERT_TRUE(Engine::SetChannel(playing, nullptr));
  // With a channel tuned but the option not yet set, the parser offers nothing: no channel info,
  // and no update to apply.
  EXPECT_EQ(CScanner::GetPlayTimePmtParserCurrentChannelInfo(), nullptr);
  EXPECT_FALSE(CScanner::UpdateCurrentChannelFromPlayTimePmtTable());

  COptions options;
  options.m_bPlayTimePmtParser = true;
  // Changing the field alone affects just this local object; Set hands the options to the engine,
  // and the parser answers from then on.
  options.Set();
  const auto parsed = CScanner::GetPlayTimePmtParserCurrentChannelInfo();
  ASSERT_TRUE(parsed);
  // The parsed channel mixes two sources: the caption stays as the user renamed it, while the
  // video PID is the one on air and no longer 4000.
  EXPECT_EQ(parsed->m_Caption, u"Renamed");
  EXPECT_EQ(parsed->m_VideoPID, found[0]->m_VideoPID);
  int updates = 0;
  ScopedSubscription update(Engine::OnPlayTimePmtParserChannelUpdate, [&] { ++updates; });
  EXPECT_TRUE(CScanner::UpdateCurrentChannelFromPlayTimePmtTable());
  EXPECT_EQ(updates, 1);
  // The update has to reach the channel being played, beyond the copy returned by the getter and
  // the single notification.
  EXPECT_EQ(Engine::GetCurrentChannel()->m_VideoPID, found[0]->m_VideoPID);
}

TEST_F(SimTour, ScanSaveLoadAndTuneWithTheNotificationsInOrder) {
  ASSERT_TRUE(start());
  const ChannelList scanned = scan(dish(192), ETunerTypes::DVB_S, 192);
  ASSERT_EQ(scanned.size(), 21u);

  TempDir dir;
  ChFormat::CTreeParams tree;
  // m_Tree is usable straight after construction, whereas m_Nodes and the m_IDs of a node are
  // created here before anything is put in them.
  tree.m_Tree->m_Caption = u"Favourites";
  tree.m_Nodes = std::make_shared<ChFormat::CTreeParams::NodeArray>(1);
  tree.m_Nodes->front().m_Caption = u"TV";
  tree.m_Nodes->front().m_IDs = std::make_shared<ChFormat::CTreeNode::IdArray>();
  for (const auto& ch : scanned)
    if (ch->GetChannelType() == EChannelType::Tv) tree.m_Nodes->front().m_IDs->push_back(ch->m_ID);
  ASSERT_TRUE(ChFormat::List::SaveChannelList(dir.prefix(), scanned));
  ASSERT_TRUE(ChFormat::List::SaveTree(dir.file("Favourites.tree"), tree));
  // The tree list stores file names, not trees, so the name has to match the file that SaveTree
  // wrote in the same directory.
  ASSERT_TRUE(ChFormat::List::SaveTreeList(dir.prefix(), {u"Favourites.tree"}));

  const auto loaded = ChFormat::List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), scanned.size());
  for (std::size_t i = 0; i < scanned.size(); ++i) {
    // CompareID returns 0 for equal IDs. Comparing by index also requires that saving and loading
    // keep the order of the scan.
    EXPECT_EQ((*loaded)[i]->m_ID.CompareID(scanned[i]->m_ID), 0) << i;
    EXPECT_EQ((*loaded)[i]->m_Caption, scanned[i]->m_Caption) << i;
  }
  EXPECT_EQ(ChFormat::List::LoadTreeList(dir.prefix()), std::vector<std::u16string>{u"Favourites.tree"});
  const auto tree_back = ChFormat::List::LoadTree(dir.file("Favourites.tree"));
  ASSERT_TRUE(tree_back && tree_back->m_Nodes);
  // Of the 21 scanned channels the 7 radio ones were left out of the node, which leaves 14 IDs.
  EXPECT_EQ(tree_back->m_Nodes->front().m_IDs->size(), 14u);

  std::vector<std::string> heard;
  std::shared_ptr<CChannel> reported;
  ScopedSubscription graph(Engine::OnAfterGraphCreate, [&] { heard.push_back("1173 graph"); });
  ScopedSubscription render(Engine::OnAfterRenderInit, [&] { heard.push_back("1154 render"); });
  ScopedSubscription changed(Engine::OnAfterChannelChange, [&](std::shared_ptr<CChannel> ch) {
    heard.push_back("1153 channel");
    reported = ch;
  });
  // The result is dereferenced without a check against end(). With 14 TV channels and 4 scrambled
  // services at this position, at least 10 entries qualify.
  const auto first_tv = *std::find_if(loaded->begin(), loaded->end(), [](const auto& ch) {
    return ch->GetChannelType() == EChannelType::Tv && !ch->IsScrambled();
  });
  ASSERT_TRUE(Engine::SetChannel(first_tv, std::make_shared<CDiseqTreeItem>(dish(192))));
  // Comparing the whole vector catches a repeated or extra notification as well as a wrong order.
  EXPECT_EQ(heard, (std::vector<std::string>{"1173 graph", "1154 render", "1153 channel"}));
  ASSERT_TRUE(reported);
  EXPECT_EQ(reported->m_Caption, first_tv->m_Caption);
  EXPECT_EQ(reported->m_ID.CompareID(first_tv->m_ID), 0);

  const auto playing = Engine::GetCurrentChannel();
  ASSERT_TRUE(playing);
  EXPECT_EQ(playing->m_ID.CompareID(first_tv->m_ID), 0);
  // The `false` takes the place that transponder_in_world fills from m_IsVertPol, so the expected
  // level and quality rely on the first clear TV channel being on a horizontal transponder.
  const auto& tr = *sim::find_transponder(ETunerTypes::DVB_S, 192, first_tv->m_ID.m_Frequency, false, 0, 0);
  const CSignalInfo signal = Device::GetSignalState();
  EXPECT_TRUE(signal.m_bLocked);
  EXPECT_EQ(signal.m_Level, tr.level);
  EXPECT_EQ(signal.m_Quality, tr.quality);
}

TEST_F(SimTour, TuningWhatIsNotThereChangesNothing) {
  ASSERT_TRUE(start());
  const ChannelList found = scan(dish(192), ETunerTypes::DVB_S, 192);
  ASSERT_FALSE(found.empty());
  int notifications = 0;
  // Subscribed before the three failing calls, so the count of 0 covers each of them: an unknown
  // service, a null channel and a frequency without a transponder.
  ScopedSubscription changed(Engine::OnAfterChannelChange, [&](std::shared_ptr<CChannel>) { ++notifications; });

  auto missing = std::make_shared<CChannel>();
  // Starting from a scanned channel and spoiling one field keeps the rest valid, so the refusal
  // can be put down to that field.
  missing->Assign(*found[0], true);
  missing->m_ID.m_SID = 9;
  EXPECT_FALSE(Engine::SetChannel(missing, nullptr));
  EXPECT_FALSE(Engine::SetChannel(nullptr, nullptr));
  auto off_air = std::make_shared<CChannel>();
  off_air->Assign(*found[0], true);
  off_air->m_ID.m_Frequency = 10700000;
  EXPECT_FALSE(Engine::SetChannel(off_air, nullptr));
  EXPECT_EQ(notifications, 0);
  // Nothing was tuned before these attempts, so the current channel must still be null.
  EXPECT_EQ(Engine::GetCurrentChannel(), nullptr);
}

// The EPG module streams the schedule of what is tuned from a thread of its
// own; the collection keeps one event per start time, in arrival order.
TEST_F(SimTour, TheEpgStreamDeliversTheScheduleOfWhatIsTuned) {
  ASSERT_TRUE(start());
  EPGStreamManager::Enable();
  EXPECT_EQ(EPGStreamManager::GetCount(), 0);  // nothing tuned, nothing streamed
  // Switched off again so that the Enable after tuning starts a new stream for the channel found
  // by the scan.
  EPGStreamManager::Disable();

  const ChannelList found = scan(dish(192), ETunerTypes::DVB_S, 192);
  ASSERT_FALSE(found.empty());
  ASSERT_TRUE(Engine::SetChannel(found[0], nullptr));
  EPGStreamManager::Enable();
  ASSERT_EQ(EPGStreamManager::GetCount(), 24);  // the repeats are dropped
  const auto first = EPGStreamManager::GetItem(0);
  const auto second = EPGStreamManager::GetItem(1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->m_Caption, u"Morning news");
  EXPECT_EQ(first->m_Text, u"Morning news on " + found[0]->m_Caption.value_or(u"") + u".");
  EXPECT_EQ(first->m_Time.civil(), (selvane::CivilTime{2026, 12, 22, 6, 0, 0, 0}));
  // The gap between the two starts equals the duration of the first event: 06:00 plus 30 minutes
  // is 06:30, where the second begins.
  EXPECT_EQ(second->m_Time - first->m_Time, std::chrono::minutes(30));
  EXPECT_EQ(first->m_Duration, std::chrono::minutes(30));
  EXPECT_NE(EPGStreamManager::FindObject(second->m_Time), nullptr);
  EPGStreamManager::Disable();
  // Disabling also empties the collection, so items have to be fetched while the module is on.
  EXPECT_EQ(EPGStreamManager::GetCount(), 0);
}

TEST_F(SimTour, TeletextPagesAreReadWhileTheParserIsOn) {
  ASSERT_TRUE(start());
  const ChannelList found = scan(dish(192), ETunerTypes::DVB_S, 192);
  std::shared_ptr<CChannel> with_teletext;
  // There is no break, so the last clear channel with teletext wins; the assertion after the loop
  // covers the case where none matches.
  for (const auto& ch : found)
    if (ch->m_TeletextPID != 0 && !ch->IsScrambled()) with_teletext = ch;
  ASSERT_NE(with_teletext, nullptr);
  ASSERT_TRUE(Engine::SetChannel(with_teletext, nullptr));
  EXPECT_EQ(Modules::GetTeletextPage(100, 0), std::nullopt);  // the parser is off

  Modules::EnableTeletextParser(true, Modules::ETeletextCodePage::Unknow);
  const auto index = Modules::GetTeletextPage(100, 0);
  ASSERT_TRUE(index);
  // A page is one flat string of 24 rows of 40 characters, 960 in all, without line separators;
  // row r starts at index r * 40.
  EXPECT_EQ(index->size(), 24u * 40u);
  EXPECT_EQ(index->substr(0, 6), u" P100 ");
  EXPECT_NE(index->find(u"News"), std::u16string::npos);
  // A page that is not broadcast gives the same empty result as a parser that is off, so the
  // caller cannot tell the two apart from the return value.
  EXPECT_EQ(Modules::GetTeletextPage(999, 0), std::nullopt);
  Modules::EnableTeletextParser(false, Modules::ETeletextCodePage::Unknow);
  // The page could be read a moment ago, so the empty result shows that pages are not served from
  // a store once the parser is off.
  EXPECT_EQ(Modules::GetTeletextPage(100, 0), std::nullopt);
}

TEST_F(SimTour, ABareTransponderIsReportedWithoutAChannel) {
  ASSERT_TRUE(start());
  std::vector<bool> with_channel;
  ScopedSubscription changed(Engine::OnAfterChannelChange,
                             [&](std::shared_ptr<CChannel> ch) { with_channel.push_back(ch != nullptr); });
  const auto plan = sim::transponder_plan(ETunerTypes::DVB_S, 192);
  EXPECT_TRUE(Engine::SetTransponder(plan[2], dish(192)));
  // Records whether a channel came with each notification; one `false` means exactly one
  // notification, carrying a null pointer.
  EXPECT_EQ(with_channel, std::vector<bool>{false});
  EXPECT_EQ(Engine::GetCurrentChannel(), nullptr);
  // The tuner is locked even though there is no current channel, so a null channel does not mean
  // that nothing is tuned.
  EXPECT_TRUE(Device::GetSignalState().m_bLocked);
}

// What the CAM said, in order.
struct CamLog {
  std::vector<std::string> lines;
  // Replaced by every menu or list that arrives, so it shows what the next answer will be applied
  // to.
  std::shared_ptr<CIMenu> last_menu;
};

TEST_F(SimCi, MenusListsAndThePinEnquiry) {
  ASSERT_TRUE(start());
  const auto& api = selvane::engine::api();
  // Declared before the subscriptions that capture it by reference, so it is destroyed after them.
  CamLog log;
  ScopedSubscription menus(CI::OnUpdateMenu, [&](std::shared_ptr<CIMenu> menu) {
    log.lines.push_back((menu->m_bIsMenu ? "menu " : "list ") + selvane::utf16_to_utf8(*menu->m_Header));
    log.last_menu = menu;
  });
  ScopedSubscription status(CI::OnStatusText, [&](std::int32_t slot, ECamSlotStatus state, const std::u16string& text) {
    log.lines.push_back("status " + std::to_string(slot) + " " + std::to_string(static_cast<int>(state)) + " " +
                        selvane::utf16_to_utf8(text));
  });
  ScopedSubscription input(CI::OnRequestInput, [&](std::int32_t slot, bool blind, std::int32_t length) {
    log.lines.push_back("input " + std::to_string(slot) + (blind ? " blind " : " ") + std::to_string(length));
  });

  EXPECT_EQ(api.Device_CI_IsEnabled(), 1);
  ASSERT_EQ(api.Device_CI_OpenMenu(0), 1);
  // Checked directly after OpenMenu, with no waiting: the menu callback has to have run before the
  // call returns.
  ASSERT_TRUE(log.last_menu);
  EXPECT_EQ(log.last_menu->m_Items.size(), 4u);
  EXPECT_EQ(log.last_menu->m_Items[0], u"Smart card information");
  // Answers count entries from 1, while 0 goes back. Entry 1 is therefore m_Items[0], and the list
  // it opens carries that entry's caption as its header.
  EXPECT_EQ(api.Device_CI_Answer(0, 1, nullptr), 1);  // the card's list
  EXPECT_FALSE(log.last_menu->m_bIsMenu);
  EXPECT_EQ(api.Device_CI_Answer(0, 0, nullptr), 1);  // back
  EXPECT_EQ(api.Device_CI_Answer(0, 3, nullptr), 1);  // parental control: the PIN first
  // A PIN travels in the text argument. The wrong one is still accepted as an answer, hence the 1;
  // the CAM then reports "Wrong PIN" and shows the main menu, so entry 3 has to be chosen again.
  EXPECT_EQ(api.Device_CI_Answer(0, 0, u"0000"), 1);
  EXPECT_EQ(api.Device_CI_Answer(0, 3, nullptr), 1);
  EXPECT_EQ(api.Device_CI_Answer(0, 0, u"1234"), 1);
  EXPECT_EQ(api.Device_CI_Answer(0, 9, nullptr), 1);  // any answer leads back
  EXPECT_EQ(api.Device_CI_Answer(0, 9, nullptr), 0);  // the main menu has no entry 9
  api.Device_CI_CloseMenu(0);
  // Entry 1 was valid while the menu was open; after closing, the same answer is refused.
  EXPECT_EQ(api.Device_CI_Answer(0, 1, nullptr), 0);

  // Ten lines for the whole dialogue. The two refused answers add none, and the blind input of
  // length 4 appears twice, once for each PIN attempt.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "status 0 2 Selvane CAM ready",
                           "menu Selvane CAM",
                           "list Smart card information",
                           "menu Selvane CAM",
                           "input 0 blind 4",
                           "status 0 2 Wrong PIN",
                           "menu Selvane CAM",
                           "input 0 blind 4",
                           "menu Parental control",
                           "menu Selvane CAM",
                       }));
}

TEST_F(SimCi, TheEmptySlotAndADisabledInterfaceOpenNothing) {
  ASSERT_TRUE(start());
  const auto& api = selvane::engine::api();
  std::vector<ECamSlotStatus> states;
  ScopedSubscription status(CI::OnStatusText,
                            [&](std::int32_t, ECamSlotStatus state, const std::u16string&) { states.push_back(state); });
  int menus = 0;
  ScopedSubscription menu(CI::OnUpdateMenu, [&](std::shared_ptr<CIMenu>) { ++menus; });

  // Opening slot 1 fails but still reports its state, so the caller learns why no menu came.
  EXPECT_EQ(api.Device_CI_OpenMenu(1), 0);
  EXPECT_EQ(states, std::vector<ECamSlotStatus>{ECamSlotStatus::Empty});
  api.Device_CI_Enable(0);
  EXPECT_EQ(api.Device_CI_IsEnabled(), 0);
  // Slot 0 is the one that opens a menu in the test above, so the refusal here comes from the
  // disabled interface.
  EXPECT_EQ(api.Device_CI_OpenMenu(0), 0);
  EXPECT_EQ(menus, 0);
}

TEST_F(SimCi, TuningAScrambledChannelReportsTheDescrambling) {
  ASSERT_TRUE(start());
  const ChannelList found = scan(dish(192), ETunerTypes::DVB_S, 192);
  // Relies on the scan holding at least one scrambled channel, since the result is dereferenced
  // unchecked.
  const auto pay = *std::find_if(found.begin(), found.end(), [](const auto& ch) { return ch->IsScrambled(); });
  std::vector<std::u16string> texts;
  ScopedSubscription status(CI::OnStatusText,
                            [&](std::int32_t, ECamSlotStatus, const std::u16string& text) { texts.push_back(text); });
  ASSERT_TRUE(Engine::SetChannel(pay, nullptr));
  // The vector must hold this single text, so tuning reports the descrambling once. The caption is
  // dereferenced and has to be set.
  EXPECT_EQ(texts, std::vector<std::u16string>{u"Descrambling " + *pay->m_Caption});
}

}  // namespace
}  // namespace SelvaneEngine
