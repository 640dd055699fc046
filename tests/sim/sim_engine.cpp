// SPDX-License-Identifier: MIT
#include "tests/sim/sim_engine.hpp"

#include <algorithm>

#include "selvane/boundary/binding.hpp"
#include "selvane/scan/scanner.hpp"
#include "sim/satellite_plans.hpp"

#include "sim/sim.hpp"

#if defined(_WIN32)
#include "selvane/platform/win32api.hpp"
#endif

namespace selvane::testing {
namespace {

#if defined(_WIN32)
// A function SelvaneEngine.dll exports beside the engine's.
template <class Function>
Function* dll_function(const char* name) {
  // GetModuleHandleW finds only a module that is already loaded and takes no reference to it. The
  // result is therefore null before engine::load or after engine::unload, and a returned function
  // must not be kept past the unload.
  const HMODULE module = GetModuleHandleW(L"SelvaneEngine.dll");
  if (module == nullptr) return nullptr;
  // A name the module doesn't export comes back as null, which the callers check before they call.
  // The step through void (*)() keeps compilers from warning about a cast between unlike function
  // types.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
#endif

void reset_engine() {
#if defined(_WIN32)
  const auto reset = dll_function<void()>("selvane_sim_reset");
  ASSERT_NE(reset, nullptr);
  reset();
#endif
  // On Windows this program's own view of the world, which the tests read
  // their expectations from.
  sim::reset();
}

}  // namespace

// Binding comes first because on Windows the reset is itself an export of the DLL and can't be
// found until the DLL is loaded.
void SimEngineTest::SetUp() {
#if defined(_WIN32)
  ASSERT_TRUE(engine::load(u"SelvaneEngine.dll"));
#else
  engine::bind(sim::engine_table());
#endif
  reset_engine();
}

// The reverse order of SetUp: the reset must run while the engine is still bound.
void SimEngineTest::TearDown() {
  reset_engine();
#if defined(_WIN32)
  engine::unload();
#else
  engine::unbind();
#endif
}

bool SimEngineTest::start() {
  SelvaneEngine::CStartParams params;
  params.m_MainWindow.handle = window_.handle();
  return SelvaneEngine::Engine::Start(params);
}

// On Windows this moves the DLL's clock only; the clock in this program's own copy of the
// simulation stays where it is.
void SimEngineTest::advance_clock(std::uint32_t milliseconds) {
#if defined(_WIN32)
  const auto advance = dll_function<void(std::uint32_t)>("selvane_sim_advance_clock");
  ASSERT_NE(advance, nullptr);
  advance(milliseconds);
#else
  sim::advance_clock(milliseconds);
#endif
}

void SimDrivenTest::SetUp() {
  SimEngineTest::SetUp();
  // Advancing by 0 moves nothing but stops the clock, and doing so before start() means the engine
  // never runs on a moving one.
  advance_clock(0);
  ASSERT_TRUE(start());
  channels_ = scan(dish(192), SelvaneEngine::ETunerTypes::DVB_S, 192);
}

std::shared_ptr<SelvaneEngine::CChannel> SimDrivenTest::channel(const std::u16string& caption) const {
  const auto found =
      std::find_if(channels_.begin(), channels_.end(), [&](const auto& ch) { return ch->m_Caption == caption; });
  return found != channels_.end() ? *found : nullptr;
}

// EXPECT rather than ASSERT, since gtest's fatal checks can't be used in a function that returns a
// value; a failure is recorded and reported as 0.
std::size_t SimEngineTest::use_plans(const std::filesystem::path& dir) {
  const auto taken = sim::bound_engine_use_satellite_plans(dir);
  EXPECT_TRUE(taken.has_value()) << "SelvaneEngine.dll took another number of plans, or cannot take them";
  return taken ? taken->size() : 0;
}

SelvaneEngine::CDiseqTreeItem SimEngineTest::dish(std::int32_t position, std::int32_t port) {
  // A satellite of this position on switch input `port`, as the world would
  // have it: the dish the world names for it.
  return sim::dish_for(sim::world_satellite{position, u"", port});
}

SelvaneEngine::CDeviceID SimEngineTest::device(SelvaneEngine::ETunerTypes type) {
  const sim::world_device* found = sim::find_device_of_type(type);
  return found != nullptr ? sim::device_id(*found) : SelvaneEngine::CDeviceID();
}

std::vector<std::shared_ptr<SelvaneEngine::CChannel>> SimEngineTest::scan(
    const SelvaneEngine::CDiseqTreeItem& dish, SelvaneEngine::ETunerTypes network, std::int32_t position) {
  std::vector<std::shared_ptr<SelvaneEngine::CChannel>> found;
  SelvaneEngine::CScanner scanner(true, false);
  scanner.CreateEnvironment(dish);
  // Each call gets the same `found`, so channels gather over the whole plan. A transponder that
  // fails is recorded without ending the loop, so DestroyEnvironment is still reached. The plan
  // comes from this program's view of the world, which must therefore match the engine's.
  for (const auto& tr : sim::transponder_plan(network, position)) EXPECT_TRUE(scanner.ScanTrasponder(tr, found));
  scanner.DestroyEnvironment();
  return found;
}

}  // namespace selvane::testing
