// SPDX-License-Identifier: MIT
// The plug-in modules of the simulated engine: one of each class, which the
// application lists, switches on and off, opens and commands.
//
// Switching a module off unloads it: the EPG module then streams and lines
// nothing, the teletext module reads no pages; it keeps its place in the
// full list, and the loaded list leaves it out.

#include <algorithm>
#include <string_view>

#include "sim/engine/functions.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim {
namespace {

using SelvaneEngine::Modules;
using SelvaneEngine::TModuleInfo2;

constexpr std::int32_t list_room = 50;  // the records a list call has room for
constexpr std::uint32_t flag_have_dialog = 0x100;

void write(const sim_module& module, TModuleInfo2& record) {
  record = {};
  record.Name.write(module.name);
  record.FileName.write(module.file_name);
  record.Version = module.version;
  record.ApiVersion = module.api_version;
  record.bEnabled = module.enabled ? 1 : 0;
  record.bHaveOSD2 = module.have_osd2 ? 1 : 0;
  record.Flags = module.have_dialog ? flag_have_dialog : 0;
}

// The module a record names, by its file: names are for people.
sim_module* module_named(const TModuleInfo2& record) {
  const std::u16string file = record.FileName.read();
  for (sim_module& module : state().plugins.modules)
    if (module.file_name == file) return &module;
  return nullptr;
}

sim_module* module_by_name(const char16_t* name) {
  if (name == nullptr) return nullptr;
  for (sim_module& module : state().plugins.modules)
    if (module.name == name || module.file_name == name) return &module;
  return nullptr;
}

}  // namespace

std::vector<sim_module> hosted_modules() {
  using C = Modules::EModuleClass;
  const std::int32_t api = module_api_version;
  return {
      {u"Programme guide", u"Plugins\\EPG.dll", C::EPG, 210, api, true, true, true},
      {u"Teletext", u"Plugins\\Teletext.dll", C::Teletext, 145, api, true, true, true},
      {u"DVB subtitles", u"Plugins\\Subtitles.dll", C::Subtitle, 120, api, true, false, true},
      {u"Common interface", u"Plugins\\CI.dll", C::CI, 301, api, false, true, true},
      {u"Recording scheduler", u"Plugins\\Scheduler.dll", C::Scheduler, 100, api, false, true, false},
  };
}

bool module_enabled(Modules::EModuleClass module_class) {
  const auto& modules = state().plugins.modules;
  return std::any_of(modules.begin(), modules.end(),
                     [&](const sim_module& m) { return m.module_class == module_class && m.enabled; });
}

void plugins_after_tune() {
  report_current_epg_line();
  report_teletext_pages();
}

void stop_plugins() {
  plugins_state& plugins = state().plugins;
  plugins.plugins_channel.reset();
  plugins.teletext_parser = false;
  plugins.osd_windows.clear();
  if (plugins.menu != nullptr) DestroyMenu(plugins.menu);
  plugins.menu = nullptr;
}

namespace functions {

std::int32_t SELVANE_STDCALL ModuleList_GetList(TModuleInfo2* records, bool8 only_loaded) {
  if (records == nullptr) return 0;
  std::int32_t count = 0;
  for (const sim_module& module : state().plugins.modules) {
    if (count == list_room) break;
    if (only_loaded != 0 && !module.enabled) continue;
    write(module, records[count++]);
  }
  return count;
}

void SELVANE_STDCALL ModuleList_UpdateEnabledModules(TModuleInfo2* records, std::int32_t count) {
  if (records == nullptr) return;
  // A record the engine does not host is passed over.
  for (std::int32_t i = 0; i < std::min(count, list_room); ++i)
    if (sim_module* module = module_named(records[i])) module->enabled = records[i].bEnabled != 0;
}

// The dialog opens and, as the user closes it, the call returns.
bool8 SELVANE_STDCALL ModuleList_ShowDialog(TModuleInfo2* record) {
  const sim_module* module = record != nullptr ? module_named(*record) : nullptr;
  return module != nullptr && module->enabled && module->have_dialog ? 1 : 0;
}

bool8 SELVANE_STDCALL ModuleList_FindModuleByClass(std::int32_t module_class, TModuleInfo2* record) {
  if (record == nullptr) return 0;
  for (const sim_module& module : state().plugins.modules) {
    if (static_cast<std::int32_t>(module.module_class) != module_class || !module.enabled) continue;
    write(module, *record);
    return 1;
  }
  return 0;
}

// The EPG module shows or hides its line on "show" and "hide"; the other
// modules take no commands.
void SELVANE_STDCALL ModuleList_SendCommand(const char16_t* module, const char16_t* command) {
  const sim_module* target = module_by_name(module);
  if (target == nullptr || !target->enabled || command == nullptr) return;
  if (target->module_class != Modules::EModuleClass::EPG) return;
  const std::u16string_view what(command);
  if (what == u"show" || what == u"hide") report_plugins_epg_line(what == u"show");
}

void SELVANE_STDCALL ModuleList_UpdateChannelForPlugins(ChListFormat::TChannelInfoStruct* channel) {
  plugins_state& plugins = state().plugins;
  if (channel != nullptr) {
    plugins.plugins_channel = *channel;
  } else {
    plugins.plugins_channel.reset();
  }
  report_plugins_epg_line();
}

}  // namespace functions
}  // namespace selvane::sim
