// SPDX-License-Identifier: MIT
#include "selvane/engine/engine.hpp"

#include <mutex>
#include <utility>

#include "selvane/boundary/binding.hpp"
#include "selvane/boundary/lifecycle_records.hpp"
#include "selvane/engine/engine_window_scope.hpp"
#include "selvane/engine/notification.hpp"

namespace SelvaneEngine {

using selvane::packed::from_bool8;
using selvane::packed::to_bool8;
namespace engine = selvane::engine;
namespace platform = selvane::platform;

bool Engine::Start(const CStartParams& params) {
  TStartParams rec{};
  rec.bNoGraphMode = to_bool8(params.m_bNoGraphMode);
  rec.bNoRecreateGraphMode = to_bool8(params.m_bNoRecreateGraphMode);
  rec.bDebugMode = to_bool8(params.m_bDebugMode);
  rec.LngVersion = params.m_LngVersion;
  rec.CmdCallBack = platform::address32(&CmdCallBackProc);
  rec.MainWindow = platform::handle32(params.m_MainWindow.handle);
  const auto& api = engine::api();
  api.Engine_SetStartParams(&rec);
  // Taken from the record after the call above, not from params, so a handle the engine replaced
  // there is the one kept.
  m_hMainWindow = platform::handle_from32<HWND>(rec.MainWindow);
  const bool started = from_bool8(api.Engine_Start());
  // The subtitle window is wanted even when the start failed.
  api.OSD_SubtitleWindow_Enable(to_bool8(true), to_bool8(false), params.m_SubtitleBackColor.argb);
  return started;
}

void Engine::Stop() { engine::api().Engine_Stop(); }

bool Engine::IsStarted() { return from_bool8(engine::api().Engine_IsStarted()); }

void Engine::Suspend() { engine::api().Engine_Suspend(); }

void Engine::Resume() { engine::api().Engine_Resume(); }

bool Engine::PowerOff(bool force) { return from_bool8(engine::api().Engine_PowerOff(to_bool8(force))); }

bool Engine::TrackPopupMenu(const selvane::HostWindow& /*wnd*/, std::int32_t x, std::int32_t y) {
  const HMENU menu = engine::api().Engine_GetPluginsMenu();
  if (menu == nullptr) return false;
  // Placed after the null check, so a missing menu is never counted as an open window; the count
  // drops again when the function returns.
  selvane::detail::engine_window_scope open_window;
  // The menu's answer is not used: a chosen item arrives as WM_COMMAND.
  (void)::TrackPopupMenu(menu, TPM_VERTICAL, x, y, 0, m_hMainWindow, nullptr);
  return true;
}

bool Engine::IsEngineWindowsShow() { return m_ShowWindowCounter > 0; }

std::intptr_t Engine::SendWmUser(std::intptr_t wParam, std::intptr_t lParam) {
  const std::uint32_t answer = engine::api().Engine_SendModuleMessage(
      WM_USER, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
  // Going through the signed 32-bit type extends the sign: 0xFFFFFFFF comes back as -1, not as
  // 4294967295 in a 64-bit build.
  return static_cast<std::intptr_t>(static_cast<std::int32_t>(answer));
}

std::u16string Engine::VersionAsString(std::int32_t version) {
  const std::int32_t major = version / 100;
  // For 1234, major is 12, this is (1234 - 1200) / 10 = 3 and hundredths is 1234 - 1230 = 4,
  // giving "12.34".
  const std::int32_t tenths = (version - (version / 100) * 100) / 10;
  const std::int32_t hundredths = version - (version / 10) * 10;
  const std::string text =
      std::to_string(major) + "." + std::to_string(tenths) + std::to_string(hundredths);
  return std::u16string(text.begin(), text.end());
}

namespace {
// The player registers its action list on its thread while the engine's
// thread may be reading it for a request.
std::mutex action_list_mutex;
}  // namespace

void Engine::SetActionListInfo(std::shared_ptr<IActionListInfo> al) {
  // Declared outside the locked block because the provider's destructor is application code: if it
  // called GetActionListInfo while this non-recursive mutex was held, the thread would deadlock.
  std::shared_ptr<IActionListInfo> previous;
  {
    const std::lock_guard lock(action_list_mutex);
    previous = std::exchange(m_pActionListInfo, std::move(al));
  }
  // The old provider, if this was its last holder, goes outside the lock.
}

std::shared_ptr<IActionListInfo> Engine::GetActionListInfo() {
  // The returned copy is made before the lock is released, so the caller's share keeps the
  // provider alive even if another thread replaces it at once.
  const std::lock_guard lock(action_list_mutex);
  return m_pActionListInfo;
}

void COptions::Set() const {
  TOptions2 rec{};
  rec.bPsiCheckCRC = to_bool8(m_bPsiCheckCRC);
  rec.SetPluginAPI = m_SetPluginAPI;
  rec.bResfeshLevel = to_bool8(m_bResfeshLevel);
  rec.bSetDiseqAndTunerEveryTime = to_bool8(m_bSetDiseqAndTunerEveryTime);
  rec.bPlayTimePmtParser = to_bool8(m_bPlayTimePmtParser);
  engine::api().Engine_SetOptions(&rec);
}

void COptions::Get() {
  // Zeroed first, because a stub leaves the record untouched: with no engine bound, the members
  // then become false and 0 instead of stack garbage.
  TOptions2 rec{};
  engine::api().Engine_GetOptions(&rec);
  m_bPsiCheckCRC = from_bool8(rec.bPsiCheckCRC);
  m_SetPluginAPI = rec.SetPluginAPI;
  m_bResfeshLevel = from_bool8(rec.bResfeshLevel);
  m_bSetDiseqAndTunerEveryTime = from_bool8(rec.bSetDiseqAndTunerEveryTime);
  m_bPlayTimePmtParser = from_bool8(rec.bPlayTimePmtParser);
}

void CAboutEngine::Get() {
  TAboutEngine rec{};
  engine::api().Engine_About(&rec);
  // Without an extension record there is nothing to read through.
  const auto* ext = platform::from_address32<const TAboutEngine::TExt*>(rec.pExt);
  if (ext != nullptr) {
    m_ExtName = ext->ExtName.read();
    m_EngineApiVersion = ext->EngineApiVersion;
  } else {
    // Overwrites whatever an earlier Get left, so a stale extension name or version does not
    // survive.
    m_ExtName = std::u16string();
    m_EngineApiVersion = 0;
  }
  m_EngineVerion = rec.EngineVerion;
  m_ModuleApiVersion = rec.ModuleApiVersion;
  m_PluginApiVersion = rec.PluginApiVersion;
  m_bRelease = from_bool8(rec.bRelease);
  m_CurDevice = rec.CurDevice.read();
  m_CurDeviceFile = rec.CurDeviceFile.read();
  m_CurDeviceID = rec.CurDeviceID;
}

}  // namespace SelvaneEngine
