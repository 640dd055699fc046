// SPDX-License-Identifier: MIT
#include "tests/sim/sim_engine.hpp"

#include <algorithm>

#include "selvane/engine/binding.hpp"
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
  const HMODULE module = GetModuleHandleW(L"SelvaneEngine.dll");
  if (module == nullptr) return nullptr;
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

void SimEngineTest::SetUp() {
#if defined(_WIN32)
  ASSERT_TRUE(engine::load(u"SelvaneEngine.dll"));
#else
  engine::bind(sim::engine_table());
#endif
  reset_engine();
}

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
  advance_clock(0);
  ASSERT_TRUE(start());
  channels_ = scan(dish(192), SelvaneEngine::ETunerTypes::DVB_S, 192);
}

std::shared_ptr<SelvaneEngine::CChannel> SimDrivenTest::channel(const std::u16string& caption) const {
  const auto found =
      std::find_if(channels_.begin(), channels_.end(), [&](const auto& ch) { return ch->m_Caption == caption; });
  return found != channels_.end() ? *found : nullptr;
}

std::size_t SimEngineTest::use_plans(const std::filesystem::path& dir) {
  const std::size_t taken = sim::use_satellite_plans(dir).size();
#if defined(_WIN32)
  const auto use = dll_function<std::int32_t(const wchar_t*)>("selvane_sim_use_plans");
  EXPECT_NE(use, nullptr);
  if (use == nullptr) return 0;
  EXPECT_EQ(static_cast<std::size_t>(use(dir.c_str())), taken);
#endif
  return taken;
}

SelvaneEngine::CDiseqTreeItem SimEngineTest::dish(std::int32_t position, std::int32_t port) {
  SelvaneEngine::CDiseqTreeItem item;
  item.m_Position = position;
  item.m_LOF1 = 9750000;
  item.m_LOF2 = 10600000;
  item.m_Switch = 11700000;
  item.m_Power = true;
  item.m_DiseqType = SelvaneEngine::EDiseqTypes::DT_10;
  item.m_DiseqPort = port;
  item.m_DeviceID = device(SelvaneEngine::ETunerTypes::DVB_S);
  return item;
}

SelvaneEngine::CDeviceID SimEngineTest::device(SelvaneEngine::ETunerTypes type) {
  const sim::WorldDevice* found = sim::find_device_of_type(type);
  return found != nullptr ? sim::device_id(*found) : SelvaneEngine::CDeviceID();
}

std::vector<std::shared_ptr<SelvaneEngine::CChannel>> SimEngineTest::scan(
    const SelvaneEngine::CDiseqTreeItem& dish, SelvaneEngine::ETunerTypes network, std::int32_t position) {
  std::vector<std::shared_ptr<SelvaneEngine::CChannel>> found;
  SelvaneEngine::CScanner scanner(true, false);
  scanner.CreateEnvironment(dish);
  for (const auto& tr : sim::transponder_plan(network, position)) EXPECT_TRUE(scanner.ScanTrasponder(tr, found));
  scanner.DestroyEnvironment();
  return found;
}

}  // namespace selvane::testing
