// SPDX-License-Identifier: MIT
// Start, stop, options and version of the simulated engine.

#include <string>

#include "selvane/platform/ansi.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/media.hpp"
#include "sim/engine/notifications.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim::functions {
namespace {

// Version numbers as the engine reports them: 250 is "2.50".
constexpr std::int32_t engine_version = 250;
constexpr std::int32_t engine_api_version = 118;
constexpr std::int32_t plugin_api_version = 7;

// What the channel-list requests of a start ask for: the count of All (0)
// and the fetch of All (1).
constexpr std::uint32_t count_all = 0;
constexpr std::uint32_t fetch_all = 1;

const SelvaneEngine::TAboutEngine::TExt& extension_record() {
  static const SelvaneEngine::TAboutEngine::TExt ext = [] {
    SelvaneEngine::TAboutEngine::TExt e{};
    e.ExtName.write(u"Selvane simulated engine");
    e.EngineApiVersion = engine_api_version;
    return e;
  }();
  return ext;
}

}  // namespace

void SELVANE_STDCALL Engine_SetStartParams(SelvaneEngine::TStartParams* params) {
  if (params != nullptr) state().start = *params;
}

bool8 SELVANE_STDCALL Engine_Start() {
  engine_state& s = state();
  if (s.started) return 1;
  // The engine renders into the application's main window; without one it
  // does not start.
  if (s.start.MainWindow == 0) return 0;
  s.started = true;
  s.suspended = false;
  // The engine's plug-ins learn the application's actions and channels.
  read_action_list();
  s.application_channels = request_channel_list(count_all, fetch_all);
  return 1;
}

void SELVANE_STDCALL Engine_Stop() {
  engine_state& s = state();
  stop_media();
  s.started = false;
  s.tuned = nullptr;
  s.channel.reset();
  s.environments.clear();
  s.cam_shown = cam_screen::closed;
  stop_plugins();
}

void SELVANE_STDCALL Engine_Suspend() { state().suspended = true; }

void SELVANE_STDCALL Engine_Resume() { state().suspended = false; }

bool8 SELVANE_STDCALL Engine_IsStarted() { return state().started ? 1 : 0; }

// A simulation never powers the machine off; it declines.
bool8 SELVANE_STDCALL Engine_PowerOff(bool8 /*force*/) { return 0; }

void SELVANE_STDCALL Engine_SetOptions(SelvaneEngine::TOptions2* options) {
  if (options != nullptr) state().options = *options;
}

void SELVANE_STDCALL Engine_GetOptions(SelvaneEngine::TOptions2* options) {
  if (options != nullptr) *options = state().options;
}

void SELVANE_STDCALL Engine_About(SelvaneEngine::TAboutEngine* about) {
  if (about == nullptr) return;
  const world_device& device = current_device();
  *about = {};
  about->EngineVerion = engine_version;
  about->ModuleApiVersion = module_api_version;
  about->PluginApiVersion = plugin_api_version;
  about->bRelease = 1;
  about->CurDevice.write(device.name);
  about->CurDeviceFile.write(device.file_name);
  about->pExt = platform::address32(&extension_record());
  about->CurDeviceID = static_cast<std::int32_t>(device.dll_id);
}

}  // namespace selvane::sim::functions
