// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "selvane/devices/device.hpp"
#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::FakeEngine;
using Positioner = Device::DiseqPositioner;

TEST(Positioner, CommandsPassArgumentsAndAnswersThrough) {
  FakeEngine fake;
  // Goto and Store append to this one vector, so its final content depends on the order of the
  // command table below.
  std::vector<std::int32_t> arguments;
  fake.Device_Diseq_Goto = [&](std::int32_t position, std::int32_t alias) {
    arguments.insert(arguments.end(), {position, alias});
    return std::uint8_t{1};
  };
  fake.Device_Diseq_Store = [&](std::int32_t position) {
    arguments.push_back(position);
    return std::uint8_t{2};  // any non-zero byte is true
  };
  fake.Device_Diseq_Stop = [] { return std::uint8_t{1}; };
  fake.Device_Diseq_GoEast = [] { return std::uint8_t{1}; };
  fake.Device_Diseq_GoWest = [] { return std::uint8_t{1}; };
  fake.Device_Diseq_EastLimit = [] { return std::uint8_t{1}; };
  fake.Device_Diseq_WestLimit = [] { return std::uint8_t{1}; };
  fake.Device_Diseq_ResetLimits = [] { return std::uint8_t{1}; };

  const struct {
    const char* function;
    std::function<bool()> command;
  } commands[] = {
      {"Device_Diseq_Goto", [] { return Positioner::Goto(-3, 70000); }},
      {"Device_Diseq_Stop", [] { return Positioner::Stop(); }},
      {"Device_Diseq_Store", [] { return Positioner::Store(12); }},
      {"Device_Diseq_GoEast", [] { return Positioner::GoEast(); }},
      {"Device_Diseq_GoWest", [] { return Positioner::GoWest(); }},
      {"Device_Diseq_EastLimit", [] { return Positioner::EastLimit(); }},
      {"Device_Diseq_WestLimit", [] { return Positioner::WestLimit(); }},
      {"Device_Diseq_ResetLimits", [] { return Positioner::ResetLimits(); }},
  };
  for (const auto& c : commands) {
    // Emptying the call log first lets the check below prove that this command reached exactly one
    // engine function, and the right one.
    fake.clear_calls();
    EXPECT_TRUE(c.command()) << c.function;
    EXPECT_EQ(fake.call_names(), std::vector<std::string>{c.function});
  }
  // Goto contributes -3 and 70000, Store contributes 12. A negative value and one above 16 bits
  // would expose a lost sign or a narrowed argument.
  EXPECT_EQ(arguments, (std::vector<std::int32_t>{-3, 70000, 12}));

  // With its handler removed, the same command that answered true in the loop must answer false.
  fake.Device_Diseq_GoEast = nullptr;
  EXPECT_FALSE(Positioner::GoEast());
}

TEST(Positioner, SetUsalsSettingsSendsTheValuesUncut) {
  FakeEngine fake;
  // Starts at 9, so the 1 expected below can only come from the call.
  std::uint8_t enabled = 9;
  double latitude = 0;
  double longitude = 0;
  fake.Device_Diseq_SetUsalsSettings = [&](std::uint8_t e, double lat, double lon) {
    enabled = e, latitude = lat, longitude = lon;
    return std::uint8_t{1};
  };
  Device::CUsalsSettings s;
  s.m_bEnabled = true;
  s.m_Latitude = 48.1234;
  s.m_Longitude = -12.34567;
  EXPECT_TRUE(Positioner::SetUsalsSettings(s));
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(latitude, 48.1234);
  EXPECT_EQ(longitude, -12.34567);
}

TEST(Positioner, GetUsalsSettingsCutsToFourPlacesTowardZero) {
  FakeEngine fake;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double engine;
    double expected;
  } cases[] = {
      {48.1234, 48.1233},  // 48.1234 * 10000.0 falls just short of 481234
      {51.5, 51.5},
      {-0.1278, -0.1278},
      {12.34567, 12.3456},
      {-12.34567, -12.3456},
      {0.0007, 0.0007},  // its product rounds up to exactly 7.0 in double precision
      {-0.0013, -0.0013},
      {0.00009, 0.0},
      {1e300, 1e300},  // beyond any coordinate: no 32-bit step to cut to
      {-1e10, -1e10},
  };
  for (const auto& c : cases) {
    // Reassigned on each pass because the lambda answers with the current case; it writes 2 as the
    // flag to show that any non-zero byte reads as true.
    fake.Device_Diseq_GetUsalsSettings = [&](std::uint8_t* enabled, double* latitude, double* longitude) {
      *enabled = 2;
      *latitude = c.engine;
      *longitude = -c.engine;  // a value of its own, cut the same way toward zero
      return std::uint8_t{0};  // not looked at
    };
    const Device::CUsalsSettings s = Positioner::GetUsalsSettings();
    EXPECT_TRUE(s.m_bEnabled);
    EXPECT_EQ(s.m_Latitude, c.expected) << c.engine;
    // For 0.00009 this compares with -0.0, which equals 0.0, so the sign of a zero result doesn't
    // matter.
    EXPECT_EQ(s.m_Longitude, -c.expected) << c.engine;
  }

  fake.Device_Diseq_GetUsalsSettings = [&](std::uint8_t*, double* latitude, double*) {
    *latitude = nan;
    return std::uint8_t{1};
  };
  // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(Positioner::GetUsalsSettings().m_Latitude));
}

TEST(Positioner, GetUsalsSettingsFromAnEngineThatWritesNothing) {
  FakeEngine fake;
  // No handler is assigned, so the false and zeros below show that the results don't depend on the
  // engine filling them in; the call is still logged.
  const Device::CUsalsSettings s = Positioner::GetUsalsSettings();
  EXPECT_FALSE(s.m_bEnabled);
  EXPECT_EQ(s.m_Latitude, 0.0);
  EXPECT_EQ(s.m_Longitude, 0.0);
  EXPECT_EQ(fake.call_names(), std::vector<std::string>{"Device_Diseq_GetUsalsSettings"});
}

}  // namespace
}  // namespace SelvaneEngine
