// SPDX-License-Identifier: MIT
// Real transponder plans in the simulated world: which files a satellite
// takes, the scan that walks them through the library's scanner, and the
// package's own Astra 19.2E file when it is installed.

#include "sim/satellite_plans.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "selvane/scan/scanner.hpp"
#include "tests/sim/sim_engine.hpp"
#include "tests/support/peers.hpp"
#include "tests/support/temp_dir.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::TempDir;
using SimPlans = selvane::testing::SimEngineTest;
using ChannelList = std::vector<std::shared_ptr<CChannel>>;
namespace sim = selvane::sim;

std::string transponder(const char* label, const char* delivery, const char* frequency, const char* polarization,
                        const char* symbol_rate) {
  return std::string("[") + label + "]\n\tDELIVERY_SYSTEM = " + delivery + "\n\tFREQUENCY = " + frequency +
         "\n\tPOLARIZATION = " + polarization + "\n\tSYMBOL_RATE = " + symbol_rate + "\n\tINNER_FEC = AUTO\n\n";
}

// Two plan files at 19.2E (the second has one transponder the first already
// gave, 1 MHz off), one at a position the world has no satellite at, and a
// file of another folder.
void write_plans(const TempDir& dir) {
  std::filesystem::create_directories(dir.path() / "dvb-s");
  std::filesystem::create_directories(dir.path() / "dvb-c");
  dir.write("dvb-s/Alpha-19.2E", transponder("SES", "DVBS2", "12603000", "HORIZONTAL", "22000000") +
                                     transponder("CHANNEL", "DVBS", "10744000", "HORIZONTAL", "22000000") +
                                     transponder("Broken", "DVBS", "11x", "V", "22000000") +
                                     transponder("Sky UK", "DVBS", "10744000", "VERTICAL", "27500000"));
  dir.write("dvb-s/Beta-19.2E", transponder("SES", "DVBS2", "12604000", "H", "22000000") +
                                    transponder("channel 11000000", "DVBS", "11000000", "V", "27500000"));
  dir.write("dvb-s/Gamma-13.5E", transponder("CHANNEL", "DVBS", "11000000", "V", "27500000"));
  dir.write("dvb-c/Alpha-19.2E", transponder("CHANNEL", "DVBS", "11500000", "V", "27500000"));
}

struct Planned {
  std::int32_t frequency;
  bool vertical;
  std::int32_t symbol_rate;
  bool dvb_s2;
};

TEST_F(SimPlans, ASatelliteTakesTheMergedPlanOfItsPosition) {
  const TempDir dir;
  write_plans(dir);
  EXPECT_EQ(use_plans(dir.path()), 1u);
  const auto plans = sim::find_satellite_plans(dir.path());
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].position, 192);
  EXPECT_EQ(plans[0].files, (std::vector<std::u16string>{u"Alpha-19.2E", u"Beta-19.2E"}));

  // By frequency, horizontal first; 12604 H was 12603 H again.
  const Planned expected[] = {{10744000, false, 22000, false},
                              {10744000, true, 27500, false},
                              {11000000, true, 27500, false},
                              {12603000, false, 22000, true}};
  const auto plan = sim::transponder_plan(ETunerTypes::DVB_S, 192);
  ASSERT_EQ(plan.size(), std::size(expected));
  for (std::size_t i = 0; i < plan.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plan[i].m_Frequency, expected[i].frequency);
    EXPECT_EQ(plan[i].m_IsVertPol, expected[i].vertical);
    EXPECT_EQ(plan[i].m_SymbolRate, expected[i].symbol_rate);
    EXPECT_EQ(plan[i].m_bDVB_S2, expected[i].dvb_s2);
  }
  EXPECT_EQ(plan[0].m_ChName, u"10744 H");
  EXPECT_EQ(plan[1].m_ChName, u"10744 V");
  // The other satellites keep their built-in plans.
  EXPECT_EQ(sim::transponder_plan(ETunerTypes::DVB_S, 130).size(), 5u);
}

TEST_F(SimPlans, AScanWalksTheWrittenPlan) {
  const TempDir dir;
  write_plans(dir);
  ASSERT_EQ(use_plans(dir.path()), 1u);
  ASSERT_TRUE(start());
  const ChannelList found = scan(dish(192), ETunerTypes::DVB_S, 192);

  std::size_t services = 0;
  std::set<std::uint16_t> tids;
  for (const auto& tr : sim::transponder_plan(ETunerTypes::DVB_S, 192)) {
    const auto* world = sim::find_transponder(ETunerTypes::DVB_S, 192, tr.m_Frequency, tr.m_IsVertPol, 0, 0);
    ASSERT_NE(world, nullptr);
    EXPECT_GE(world->services.size(), 1u);
    EXPECT_LE(world->services.size(), 4u);
    services += world->services.size();
    tids.insert(world->tid);
  }
  EXPECT_EQ(tids.size(), 4u);
  ASSERT_EQ(found.size(), services);
  for (const auto& ch : found) EXPECT_EQ(ch->m_ID.m_SatPosition, 192);

  // Services are named after the provider their section names, else the
  // network's; numbered per provider.
  const auto named = [&](const std::u16string& caption) {
    return std::any_of(found.begin(), found.end(), [&](const auto& ch) { return ch->m_Caption == caption; });
  };
  EXPECT_TRUE(named(u"SES TV 1 HD"));
  EXPECT_TRUE(named(u"Sky UK TV 1"));
  EXPECT_TRUE(named(u"Selvane Media TV 1"));
  EXPECT_TRUE(named(u"Selvane Media TV 2"));

  // The same files make the same world.
  const auto again = scan(dish(192), ETunerTypes::DVB_S, 192);
  ASSERT_EQ(again.size(), found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(again[i]->m_Caption, found[i]->m_Caption);
    EXPECT_EQ(again[i]->m_ID.m_SID, found[i]->m_ID.m_SID);
  }

  // A channel of the real plan tunes like any other.
  const auto tv = std::find_if(found.begin(), found.end(), [](const auto& ch) {
    return ch->GetChannelType() == EChannelType::Tv && !ch->IsScrambled();
  });
  ASSERT_NE(tv, found.end());
  EXPECT_TRUE(Engine::SetChannel(*tv, std::make_shared<CDiseqTreeItem>(dish(192))));
}

TEST_F(SimPlans, WithoutPlanFilesTheBuiltInPlanStands) {
  const TempDir dir;
  EXPECT_EQ(use_plans(dir.path() / "missing"), 0u);
  EXPECT_EQ(sim::transponder_plan(ETunerTypes::DVB_S, 192).size(), 8u);
  // A plan file whose sections are all rejected gives no plan either.
  std::filesystem::create_directories(dir.path() / "dvb-s");
  dir.write("dvb-s/Bad-19.2E", transponder("CHANNEL", "DVBT", "474000000", "H", "0"));
  EXPECT_EQ(use_plans(dir.path()), 0u);
  EXPECT_EQ(sim::transponder_plan(ETunerTypes::DVB_S, 192).size(), 8u);

  // Real plans last until a reset, which brings back the built-in world.
  write_plans(dir);
  ASSERT_EQ(use_plans(dir.path()), 1u);
  EXPECT_EQ(sim::transponder_plan(ETunerTypes::DVB_S, 192).size(), 4u);
  EXPECT_EQ(use_plans({}), 0u);
  EXPECT_EQ(sim::transponder_plan(ETunerTypes::DVB_S, 192).size(), 8u);
}

TEST_F(SimPlans, ThePackagesAstraPlanIsScanned) {
  const std::filesystem::path astra = sim::default_plans_directory() / "dvb-s" / "Astra-19.2E";
  const sim::dvbv5_plan file = sim::read_dvbv5_plan(astra);
  SELVANE_NEEDS_PEER(file.status != sim::plan_status::not_found, astra << " (Debian package dtv-scan-tables)");
  ASSERT_EQ(file.status, sim::plan_status::read);
  ASSERT_FALSE(file.entries.empty());
  // The package's first transponder there carries the SDT of the satellite.
  const sim::world_transponder& first = file.entries.front().transponder;
  EXPECT_EQ(first.frequency, 11362000);
  EXPECT_FALSE(first.vertical);
  EXPECT_EQ(first.symbol_rate, 22000);
  EXPECT_TRUE(first.dvb_s2);
  EXPECT_EQ(first.fec, EFecValues::FEC_2_3);
  EXPECT_EQ(first.qam, 3u);

  ASSERT_GE(use_plans(sim::default_plans_directory()), 1u);
  const auto plans = sim::find_satellite_plans(sim::default_plans_directory());
  const auto at_192 = std::find_if(plans.begin(), plans.end(), [](const auto& p) { return p.position == 192; });
  ASSERT_NE(at_192, plans.end());
  EXPECT_NE(std::find(at_192->files.begin(), at_192->files.end(), u"Astra-19.2E"), at_192->files.end());
  const auto plan = sim::transponder_plan(ETunerTypes::DVB_S, 192);
  EXPECT_EQ(plan.size(), at_192->transponders.size());
  EXPECT_TRUE(std::any_of(plan.begin(), plan.end(), [](const CTransponderInfo& tr) {
    return tr.m_Frequency == 11362000 && !tr.m_IsVertPol && tr.m_bDVB_S2;
  }));

  ASSERT_TRUE(start());
  const ChannelList found = scan(dish(192), ETunerTypes::DVB_S, 192);
  EXPECT_GE(found.size(), plan.size());
}

}  // namespace
}  // namespace SelvaneEngine
