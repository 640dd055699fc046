// SPDX-License-Identifier: MIT
#pragma once

// The simulated engine for end-to-end tests, bound as each target binds its
// engine: in-process on posix, and on Windows as SelvaneEngine.dll loaded by
// name from the test program's directory, so the real dynamic binding is
// what the tests go through. Every test starts from a freshly reset engine.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "selvane/engine/engine.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/tuning.hpp"
#include "sim/world.hpp"
#include "tests/support/test_window.hpp"

namespace selvane::testing {

class SimEngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the engine with the test window as its main window.
  bool start();

  // Drives the engine's clock: it stands still from the first call on and
  // moves by `milliseconds` at each, until the engine is reset.
  static void advance_clock(std::uint32_t milliseconds);

  // The dish of the satellite tuner: its device, `position`, a DiSEqC 1.0
  // switch on `port` (sim::dish_for of such a satellite).
  [[nodiscard]] static SelvaneEngine::CDiseqTreeItem dish(std::int32_t position, std::int32_t port = 0);
  // The world device of a kind and its id.
  [[nodiscard]] static SelvaneEngine::CDeviceID device(SelvaneEngine::ETunerTypes type);
  // Scans every transponder of a plan with `dish`; the channels found.
  [[nodiscard]] static std::vector<std::shared_ptr<SelvaneEngine::CChannel>> scan(
      const SelvaneEngine::CDiseqTreeItem& dish, SelvaneEngine::ETunerTypes network, std::int32_t position);

  // Gives the world's satellites the real plans in `dir`, in the engine and
  // in this program's view of the world alike
  // (sim::bound_engine_use_satellite_plans); how many satellites took one.
  // TearDown brings the built-in plans back.
  static std::size_t use_plans(const std::filesystem::path& dir);

  TestWindow window_;
};

// The engine started, the channels of 19.2E scanned, and its clock standing
// still until a test advances it: for what runs by the clock.
class SimDrivenTest : public SimEngineTest {
 protected:
  void SetUp() override;

  // The scanned channel with this caption, or none.
  [[nodiscard]] std::shared_ptr<SelvaneEngine::CChannel> channel(const std::u16string& caption) const;

  std::vector<std::shared_ptr<SelvaneEngine::CChannel>> channels_;
};

}  // namespace selvane::testing
