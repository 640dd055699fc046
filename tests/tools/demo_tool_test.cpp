// `selvane demo --json`, run as a process against the simulated engine: the
// whole tour, its notifications and its summary.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

TEST(DemoTool, TheTourEndsWellAndItsSummaryCountsThePlugIns) {
  TempDir dir;
  const auto run = run_tool({"demo", "--json", "--dir", dir_name(dir)});
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  std::vector<nlohmann::json> records;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
  std::map<std::string, int> kinds;
  std::vector<int> codes;
  for (const auto& r : records) {
    ++kinds[r.at("kind").get<std::string>()];
    if (r.at("kind") == "notification") codes.push_back(r.at("code").get<int>());
  }
  EXPECT_EQ(kinds["failure"], 0);
  EXPECT_EQ(kinds["epg_line"], 2);
  EXPECT_EQ(kinds["osd"], 1);
  EXPECT_EQ(kinds["menu_item"], 17);
  // Tuning, the pages of teletext, the OSD switched off, the guide chosen
  // in the plug-in menu.
  EXPECT_EQ(codes, (std::vector<int>{1162, 1173, 1154, 1153, 1152, 1177, 1177, 1177, 1177, 1171, 1152}));

  ASSERT_FALSE(records.empty());
  const auto& summary = records.back();
  ASSERT_EQ(summary.at("kind"), "summary");
  EXPECT_EQ(summary.at("ok"), true);
  EXPECT_EQ(summary.at("epg_lines"), 2);
  EXPECT_EQ(summary.at("osd_drawn"), true);
  EXPECT_EQ(summary.at("osd_hidden"), 1);
  EXPECT_EQ(summary.at("menu_items"), 17);
  EXPECT_EQ(summary.at("menu_checked"), 5);
}

}  // namespace
}  // namespace selvane::testing
