// SPDX-License-Identifier: MIT
#include "selvane/boundary/binding.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace selvane::engine {
namespace {

const EngineFunctionInfo& info(std::string_view name) {
  for (const auto& f : engine_functions)
    if (f.name == name) return f;
  static const EngineFunctionInfo none{"", 0};
  ADD_FAILURE() << "no engine function " << name;
  return none;
}

TEST(EngineFunctions, DecoratedNamesCountArgumentBytesOfThe32BitAbi) {
  const struct {
    const char* name;
    const char* decorated;
  } cases[] = {
      {"Engine_Start", "_Engine_Start@0"},
      {"OSD_Canvas_BitBlt", "_OSD_Canvas_BitBlt@36"},
      // bool, double, double: 4 + 8 + 8.
      {"Device_Diseq_SetUsalsSettings", "_Device_Diseq_SetUsalsSettings@20"},
      // Three pointers, whatever this build's pointer width.
      {"Device_Diseq_GetUsalsSettings", "_Device_Diseq_GetUsalsSettings@12"},
      {"AV_SetPictureParams", "_AV_SetPictureParams@12"},
      {"Record_GetStatus", "_Record_GetStatus@20"},
      {"Scanner_CreateEnvironment", "_Scanner_CreateEnvironment@20"},
  };
  for (const auto& c : cases) EXPECT_EQ(decorated_name(info(c.name)), c.decorated);
}

TEST(EngineFunctions, ListHas118DistinctNames) {
  std::set<std::string_view> names;
  for (const auto& f : engine_functions) names.insert(f.name);
  EXPECT_EQ(names.size(), 118u);
}

class Binding : public ::testing::Test {
 protected:
  void TearDown() override { unbind(); }
};

TEST_F(Binding, UnboundFunctionsAreStubsThatAnswerZero) {
  unbind();
  EXPECT_EQ(missing_functions().size(), 118u);
  EXPECT_EQ(api().Engine_Start(), 0);
  EXPECT_EQ(api().Engine_GetCurrentChannel(), nullptr);
  EXPECT_EQ(api().Engine_SendModuleMessage(1, 2, 3), 0u);
  EXPECT_EQ(api().Engine_GetPluginsMenu(), nullptr);
  api().Engine_Stop();
}

bool8 SELVANE_STDCALL answer_started() { return 7; }
std::int32_t SELVANE_STDCALL answer_volume() { return 42; }

TEST_F(Binding, NullMembersOfABoundTableAreListedAsMissing) {
  EngineApi table;
  table.Engine_IsStarted = &answer_started;
  table.AV_GetVolume = &answer_volume;
  bind(table);
  EXPECT_EQ(api().Engine_IsStarted(), 7);
  EXPECT_EQ(api().AV_GetVolume(), 42);
  EXPECT_EQ(api().Engine_Start(), 0);
  const auto missing = missing_functions();
  EXPECT_EQ(missing.size(), 116u);
  EXPECT_EQ(missing.front(), "Engine_SetStartParams");
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "Engine_IsStarted"), 0);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "AV_GetVolume"), 0);

  unbind();
  EXPECT_EQ(api().Engine_IsStarted(), 0);
}

}  // namespace
}  // namespace selvane::engine
