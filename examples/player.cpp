// SPDX-License-Identifier: MIT
// A tiny player: binds an engine, starts it with a main window, listens to
// its notifications, scans a satellite into a channel list, saves and loads
// the list, tunes the first TV channel, collects EPG events and shuts down.
//
//   selvane_example_player [DIRECTORY]
//
// On posix it binds the simulated engine in-process; on Windows it loads
// SelvaneEngine.dll from its own directory (the simulated one, or the real
// engine when it stands there).

#include <cstdio>
#include <filesystem>
#include <string>

#include "selvane/selvane.hpp"
#if defined(SELVANE_EXAMPLE_IN_PROCESS_ENGINE)
#include "sim/sim.hpp"
#endif

using namespace SelvaneEngine;

namespace {

std::string utf8(const selvane::Text& text) { return text ? selvane::utf16_to_utf8(*text) : std::string(); }

bool bind_engine() {
#if defined(SELVANE_EXAMPLE_IN_PROCESS_ENGINE)
  selvane::engine::bind(selvane::sim::engine_table());
  return true;
#else
  return selvane::engine::load();
#endif
}

// The application's main window; the engine needs one to start. On
// Windows it is the player's own; on posix one of the library's window
// system, which the engine's windows live in.
selvane::HostWindow create_main_window() {
#if defined(_WIN32)
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ExamplePlayer";
  RegisterClassExW(&wc);
  return selvane::HostWindow{CreateWindowExW(0, wc.lpszClassName, L"Example player", WS_OVERLAPPEDWINDOW, 0, 0,
                                             640, 480, nullptr, nullptr, wc.hInstance, nullptr)};
#else
  return selvane::platform::posix::create_main_window(u"Example player");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path directory =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "selvane-example";
  std::filesystem::create_directories(directory);
  const std::u16string prefix = (directory / "").u16string();

  if (!bind_engine()) {
    std::puts("no engine: SelvaneEngine.dll is not beside this program");
    return 1;
  }

  // Notifications arrive on the engine's thread, while the engine waits.
  int notifications = 0;
  const auto changed = Engine::OnAfterChannelChange.subscribe([&](std::shared_ptr<CChannel> ch) {
    ++notifications;
    std::printf("  now playing: %s\n", ch ? utf8(ch->m_Caption).c_str() : "(none)");
  });
  const auto graph = Engine::OnAfterGraphCreate.subscribe([&] { ++notifications; });
  const auto render = Engine::OnAfterRenderInit.subscribe([&] { ++notifications; });

  CStartParams start;
  start.m_MainWindow = create_main_window();
  if (!Engine::Start(start)) {
    std::puts("the engine did not start");
    return 1;
  }
  CAboutEngine about;
  about.Get();
  std::printf("engine %s started\n", selvane::utf16_to_utf8(Engine::VersionAsString(about.m_EngineVerion)).c_str());

  // The channel list: the one on disk, or a scan of the first satellite.
  auto channels = ChFormat::List::LoadChannelList(prefix);
  if (!channels || channels->empty()) {
    channels.emplace();
    // The dish: a universal LNB on the first input of a DiSEqC 1.0 switch,
    // fed by the first satellite tuner the engine lists.
    CDiseqTreeItem dish;
    dish.m_Position = 192;
    dish.m_LnbType = ELnbTypes::LT_LINE_KU;
    dish.m_LOF1 = 9'750'000;
    dish.m_LOF2 = 10'600'000;
    dish.m_Switch = 11'700'000;
    dish.m_Power = true;
    dish.m_DiseqType = EDiseqTypes::DT_10;
    std::vector<std::shared_ptr<CDeviceInfo>> devices;
    Device::GetList(devices, false);
    for (const auto& device : devices) {
      if (device && device->m_ID.m_Type == ETunerTypes::DVB_S) {
        dish.m_DeviceID = device->m_ID;
        break;
      }
    }
    CScanner scanner(true, false);
    scanner.CreateEnvironment(dish);
    // A player keeps a transponder plan for each satellite; this is the
    // start of the simulated 19.2E (frequency in kHz, symbol rate in kSym/s).
    const struct {
      std::int32_t frequency, symbol_rate;
    } plan[] = {{11'362'000, 22'000}, {11'494'000, 22'000}, {11'720'000, 27'500},
                {11'836'000, 27'500}, {11'953'000, 27'500}, {12'109'000, 27'500}};
    for (const auto& entry : plan) {
      CTransponderInfo transponder;
      transponder.m_Frequency = entry.frequency;
      transponder.m_SymbolRate = entry.symbol_rate;
      scanner.ScanTrasponder(transponder, *channels);
    }
    scanner.DestroyEnvironment();
    std::printf("scanned %zu channels\n", channels->size());
    if (!ChFormat::List::SaveChannelList(prefix, *channels)) std::puts("could not save the channel list");
    channels = ChFormat::List::LoadChannelList(prefix);
  }
  std::printf("%zu channels in %s\n", channels ? channels->size() : 0, directory.string().c_str());

  // Tune the first TV channel.
  for (const auto& channel : channels.value_or(ChFormat::ChannelList{})) {
    if (channel->GetChannelType() != EChannelType::Tv) continue;
    std::printf("tuning %s\n", utf8(channel->m_Caption).c_str());
    Engine::SetChannel(channel, nullptr);
    break;
  }

  // Programme events come through the engine's EPG stream.
  EPGStreamManager::Enable();
  std::printf("%d EPG events collected\n", EPGStreamManager::GetCount());
  for (std::int32_t i = 0; i < EPGStreamManager::GetCount() && i < 3; ++i)
    if (const auto event = EPGStreamManager::GetItem(i)) std::printf("  %s\n", utf8(event->m_Caption).c_str());
  EPGStreamManager::Disable();

  Engine::Stop();
  Engine::OnAfterChannelChange.unsubscribe(changed);
  Engine::OnAfterGraphCreate.unsubscribe(graph);
  Engine::OnAfterRenderInit.unsubscribe(render);
  std::printf("stopped after %d notifications\n", notifications);
  return notifications > 0 ? 0 : 1;
}
