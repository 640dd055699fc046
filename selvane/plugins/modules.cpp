// SPDX-License-Identifier: MIT
#include "selvane/plugins/modules.hpp"

#include <algorithm>
#include <iterator>

#include "selvane/boundary/binding.hpp"
#include "selvane/engine/engine_window_scope.hpp"
#include "selvane/model/channel.hpp"

namespace SelvaneEngine {
namespace {

using selvane::packed::from_bool8;
using selvane::packed::read_units;
using selvane::packed::to_bool8;

constexpr std::int32_t module_list_capacity = 50;
constexpr std::size_t epg_line_capacity = 2300;
constexpr std::size_t teletext_page_capacity = 1201;
constexpr std::uint32_t flag_have_dialog = 0x100;
constexpr std::int32_t teletext_pseudo_code_page = 0xFE00;

// Keeps no text (null) apart from an empty text (a pointer to a terminator). The pointer borrows
// from `text`, so it must be used while that lives.
const char16_t* text_or_null(const selvane::Text& text) { return text ? text->c_str() : nullptr; }

void enable_teletext(bool enable, Modules::ETeletextCodePage cp) {
  selvane::engine::api().ModuleList_Teletext_Enable(to_bool8(enable), static_cast<std::int32_t>(cp));
}

}  // namespace

// A null record leaves the members at their defaults.
CModuleInfo::CModuleInfo(const TModuleInfo2* info) {
  if (info == nullptr) return;
  m_Name = info->Name.read();
  m_FileName = info->FileName.read();
  m_Version = info->Version;
  m_ApiVersion = info->ApiVersion;
  m_bEnabled = from_bool8(info->bEnabled);
  m_bHaveOSD2 = from_bool8(info->bHaveOSD2);
  m_bHaveDialog = (info->Flags & flag_have_dialog) != 0;
}

// Flags is left as the caller had it, so m_bHaveDialog does not travel back to the engine.
void CModuleInfo::ToEngineFormat(TModuleInfo2* info) const {
  info->Name.write(m_Name);
  info->FileName.write(m_FileName);
  info->Version = m_Version;
  info->ApiVersion = m_ApiVersion;
  info->bEnabled = to_bool8(m_bEnabled);
  info->bHaveOSD2 = to_bool8(m_bHaveOSD2);
}

std::vector<std::shared_ptr<CModuleInfo>> Modules::GetList(bool only_loaded) {
  TModuleInfo2 records[module_list_capacity]{};
  // The call passes no capacity, only the array.
  const std::int32_t filled = selvane::engine::api().ModuleList_GetList(records, to_bool8(only_loaded));
  // The engine's count is never trusted past the room it was given.
  const auto count = static_cast<std::size_t>(std::clamp(filled, 0, module_list_capacity));
  std::vector<std::shared_ptr<CModuleInfo>> modules;
  modules.reserve(count);
  for (std::size_t i = 0; i < count; ++i) modules.push_back(std::make_shared<CModuleInfo>(&records[i]));
  return modules;
}

// Null entries are skipped without using up a record, so the records sent are contiguous; once 50
// are filled, the rest of the list is dropped.
void Modules::UpdateEnabledModules(const std::vector<std::shared_ptr<CModuleInfo>>& modules) {
  TModuleInfo2 records[module_list_capacity]{};
  std::int32_t count = 0;
  for (const auto& module : modules) {
    if (count == module_list_capacity) break;
    if (!module) continue;
    module->ToEngineFormat(&records[count]);
    ++count;
  }
  selvane::engine::api().ModuleList_UpdateEnabledModules(records, count);
}

bool Modules::ShowDialog(const std::shared_ptr<CModuleInfo>& module) {
  TModuleInfo2 record{};
  // Without a module the engine gets an all-zero record, not a null pointer.
  if (module) module->ToEngineFormat(&record);
  // Being a named local, the scope lasts until the engine call in the return statement has
  // finished.
  const selvane::detail::engine_window_scope open_window;
  return from_bool8(selvane::engine::api().ModuleList_ShowDialog(&record));
}

std::shared_ptr<CModuleInfo> Modules::FindModuleByClass(EModuleClass cl) {
  TModuleInfo2 record{};
  if (!from_bool8(selvane::engine::api().ModuleList_FindModuleByClass(static_cast<std::int32_t>(cl), &record)))
    return nullptr;
  return std::make_shared<CModuleInfo>(&record);
}

void Modules::SendCommand(const selvane::Text& module, const selvane::Text& command) {
  selvane::engine::api().ModuleList_SendCommand(text_or_null(module), text_or_null(command));
}

void Modules::UpdateChannelForPlugins(const std::shared_ptr<CChannel>& ch) {
  // The engine takes a record and reads it; a null one is nothing it knows.
  if (!ch) return;
  ChListFormat::TChannelInfoStruct record{};
  ch->ToEngineFormat(&record);
  selvane::engine::api().ModuleList_UpdateChannelForPlugins(&record);
}

std::u16string Modules::Epg_GetLine(std::int32_t line) {
  char16_t buffer[epg_line_capacity] = {};
  // A line the engine does not fill reads as the empty text, whatever it
  // answers.
  (void)selvane::engine::api().ModuleList_Epg_GetLine(line, buffer, static_cast<std::int32_t>(epg_line_capacity));
  return read_units(buffer, epg_line_capacity);
}

// Calls nest: enabling twice and disabling twice reaches the engine once each way, at counts 0 to
// 1 and 1 to 0. The code page of an inner enable is not used. A disable at count 0 leaves the
// count there but still sends the switch-off.
void Modules::EnableTeletextParser(bool enable, ETeletextCodePage cp) {
  if (enable) {
    if (m_TeletextEnableCounter == 0) enable_teletext(true, cp);
    ++m_TeletextEnableCounter;
    return;
  }
  if (m_TeletextEnableCounter > 0) --m_TeletextEnableCounter;
  if (m_TeletextEnableCounter == 0) enable_teletext(false, ETeletextCodePage::Unknow);
}

// The engine takes the code page only along with the on/off state, so the current state is sent
// again with it.
void Modules::SetCodePageTeletextParser(ETeletextCodePage cp) { enable_teletext(m_TeletextEnableCounter > 0, cp); }

selvane::Text Modules::GetTeletextPage(std::int32_t page, std::int32_t subpage) {
  char16_t buffer[teletext_page_capacity] = {};
  // A refused page gives no text, which callers can tell from a page that is there but empty.
  if (!from_bool8(selvane::engine::api().ModuleList_Teletext_GetPage(page, subpage, buffer))) return std::nullopt;
  // The last unit is ours: a page that fills the rest stops there.
  buffer[teletext_page_capacity - 1] = 0;
  return read_units(buffer, teletext_page_capacity);
}

std::int32_t Modules::GetTeletextPsevdoCodepage() { return teletext_pseudo_code_page; }

}  // namespace SelvaneEngine
