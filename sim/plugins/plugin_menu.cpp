// SPDX-License-Identifier: MIT
// The plug-in menu of the simulated engine and the commands of its items.
//
//   Programme guide            (default) shows the EPG line of what plays
//   Teletext                   checked while the parser is on; grayed
//                              without teletext on the playing channel
//   Common interface  >        Enabled (checked while CI is on), a
//                              separator, one item per slot: the CAM's
//                              opens its menu, the empty slot is grayed
//   -------------
//   Modules  >                 one item per module, checked when it is on;
//                              choosing it switches the module
//   Actions  >                 the application's action list; choosing an
//                              entry runs its command (1161, sub-code 2)
//
// The menu is made afresh when asked for, so it shows the state of the
// moment; the one handed out before is destroyed then.

#include <string>

#include "selvane/platform/ansi.hpp"
#include "sim/plugins/cam.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/notifications.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim {
namespace {

constexpr std::uint32_t command_message = 0x0111;  // WM_COMMAND

// Command ids of the items.
constexpr UINT_PTR menu_epg = 1001;
constexpr UINT_PTR menu_teletext = 1002;
constexpr UINT_PTR menu_ci_enabled = 1101;
constexpr UINT_PTR menu_first_slot = 1110;
constexpr UINT_PTR menu_first_module = 1200;
constexpr UINT_PTR menu_first_action = 2000;

UINT state_flags(bool checked, bool grayed) {
  return MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED) | (grayed ? MF_GRAYED : MF_ENABLED);
}

void append(HMENU menu, UINT flags, UINT_PTR id, const std::u16string& caption) {
  AppendMenuW(menu, flags, id, platform::wide(caption));
}

void append_popup(HMENU menu, HMENU popup, const std::u16string& caption) {
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), platform::wide(caption));
}

HMENU ci_menu() {
  const bool on = state().ci_enabled;
  const HMENU menu = CreatePopupMenu();
  append(menu, state_flags(on, false), menu_ci_enabled, u"Enabled");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  append(menu, state_flags(false, !on), menu_first_slot + cam_slot, u"Slot 1: Selvane CAM");
  append(menu, state_flags(false, true), menu_first_slot + empty_slot, u"Slot 2: empty");
  return menu;
}

HMENU modules_menu() {
  const HMENU menu = CreatePopupMenu();
  UINT_PTR id = menu_first_module;
  for (const sim_module& module : state().plugins.modules) append(menu, state_flags(module.enabled, false), id++, module.name);
  return menu;
}

HMENU actions_menu() {
  const HMENU menu = CreatePopupMenu();
  UINT_PTR id = menu_first_action;
  for (const std::string& caption : state().action_captions) append(menu, MF_STRING, id++, platform::ansi_to_utf16(caption));
  if (state().action_captions.empty()) append(menu, state_flags(false, true), 0, u"(no actions)");
  return menu;
}

HMENU build_menu() {
  const engine_state& s = state();
  const HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return nullptr;
  const bool teletext = s.channel && s.channel->TeletextPID != 0 && module_enabled(SelvaneEngine::Modules::EModuleClass::Teletext);
  append(menu, state_flags(false, !module_enabled(SelvaneEngine::Modules::EModuleClass::EPG)), menu_epg, u"Programme guide");
  append(menu, state_flags(s.plugins.teletext_parser, !teletext), menu_teletext, u"Teletext");
  append_popup(menu, ci_menu(), u"Common interface");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  append_popup(menu, modules_menu(), u"Modules");
  append_popup(menu, actions_menu(), u"Actions");
  SetMenuDefaultItem(menu, static_cast<UINT>(menu_epg), FALSE);
  return menu;
}

// Runs the item `id`; false for an id the menu does not have.
bool run_command(std::uint32_t id) {
  engine_state& s = state();
  if (id == menu_epg) {
    report_current_epg_line();
    return true;
  }
  // The engine's teletext window is not drawn by the simulation.
  if (id == menu_teletext) return true;
  if (id == menu_ci_enabled) {
    functions::Device_CI_Enable(s.ci_enabled ? 0 : 1);
    return true;
  }
  if (id == menu_first_slot + cam_slot) return functions::Device_CI_OpenMenu(cam_slot) != 0;
  if (id >= menu_first_module && id - menu_first_module < s.plugins.modules.size()) {
    sim_module& module = s.plugins.modules[id - menu_first_module];
    module.enabled = !module.enabled;
    return true;
  }
  if (id >= menu_first_action && id - menu_first_action < s.action_commands.size()) {
    // A copy: the application may read its action list again meanwhile.
    const std::string command = s.action_commands[id - menu_first_action];
    run_action(command);
    return true;
  }
  return false;
}

}  // namespace

namespace functions {

HMENU SELVANE_STDCALL Engine_GetPluginsMenu() {
  plugins_state& plugins = state().plugins;
  if (plugins.menu != nullptr) DestroyMenu(plugins.menu);
  plugins.menu = state().started ? build_menu() : nullptr;
  return plugins.menu;
}

// WM_COMMAND runs the item with that id, as choosing it in the menu does:
// 1 when the menu has it, else 0. The modules handle no other message.
std::uint32_t SELVANE_STDCALL Engine_SendModuleMessage(std::uint32_t message, std::uint32_t wparam, std::uint32_t) {
  if (message != command_message || !state().started) return 0;
  return run_command(wparam) ? 1 : 0;
}

}  // namespace functions
}  // namespace selvane::sim
