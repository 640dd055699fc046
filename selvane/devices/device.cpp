// SPDX-License-Identifier: MIT
#include "selvane/devices/device.hpp"

#include <algorithm>

#include "selvane/boundary/binding.hpp"
#include "selvane/engine/engine_window_scope.hpp"
#include "selvane/model/language_id.hpp"

namespace SelvaneEngine {
namespace {

using selvane::packed::from_bool8;
using selvane::packed::to_bool8;
using selvane::engine::EngineApi;

// Device_GetList is passed no capacity, so the array must have room for as many records as the
// engine may write; a smaller value here would let it write past the end.
constexpr std::int32_t device_list_capacity = 50;
constexpr std::int32_t caps_line_capacity = 20;

// Asks the engine `query` about one device, named by the address of its
// packed id, or by a null pointer for the device in use (m_DllID 0). Every
// per-device call goes through here, so the rule holds in one place.
template <class Function>
auto ask_about(const CDeviceID& id, Function EngineApi::*query) {
  const auto& api = selvane::engine::api();
  if (id.m_DllID == 0) return (api.*query)(nullptr);
  ChListFormat::TDeviceID record{};
  // The record lives in this frame, so its address holds only for the duration of the call.
  id.ToEngineFormat(&record);
  return (api.*query)(&record);
}

// The first `count` of `room` places, with a negative count as none and a
// count past the room as the room: the engine's count is never trusted past
// what it was given.
std::size_t places_filled(std::int32_t count, std::int32_t room) {
  // With a room of 50, a count of -1 gives 0 and a count of 60 gives 50.
  return static_cast<std::size_t>(std::clamp(count, 0, room));
}

}  // namespace

CDeviceInfo::CDeviceInfo(const TDeviceInfo* info) {
  // m_ID keeps its default here, and its m_DllID of 0 makes ask_about pass a null pointer, so this
  // entry's queries go to the device in use.
  if (info == nullptr) {
    m_Name = u"Current";
    // Set explicitly because an untouched Text would be absent, which is not the same as empty.
    m_FileName = std::u16string();
    m_bEnabled = true;
    m_bCanStart = true;
    return;
  }
  m_Name = info->Name.read();
  m_FileName = info->FileName.read();
  m_Version = info->Version;
  m_ApiVersion = info->ApiVersion;
  m_Caps = info->Caps;
  m_bEnabled = from_bool8(info->bEnabled);
  m_bHaveOSD2 = from_bool8(info->bHaveOSD2);
  m_bCanStart = from_bool8(info->bCanStart);
  m_ID.FromEngineFormat(&info->ID);
}

// Mirrors the reading constructor field by field; a field handled in only one of the two would be
// lost between GetList and Set.
void CDeviceInfo::ToEngineFormat(TDeviceInfo* info) const {
  info->Name.write(m_Name);
  info->FileName.write(m_FileName);
  info->Version = m_Version;
  info->ApiVersion = m_ApiVersion;
  info->Caps = m_Caps;
  info->bEnabled = to_bool8(m_bEnabled);
  info->bHaveOSD2 = to_bool8(m_bHaveOSD2);
  info->bCanStart = to_bool8(m_bCanStart);
  m_ID.ToEngineFormat(&info->ID);
}

std::vector<std::u16string> CDeviceInfo::GetCapsAsStringCollection() const {
  std::vector<std::u16string> lines;
  TStringItem items[caps_line_capacity]{};
  // The capacity limits the engine's writing and then the returned count as well, so the loop
  // stays inside the array whatever the answer is.
  const std::size_t count = places_filled(
      selvane::engine::api().Device_PrintCapsToList(m_Caps, items, caps_line_capacity),
      caps_line_capacity);
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lines.push_back(items[i].Text.read());
  return lines;
}

bool CDeviceInfo::ShowDialog() const {
  // Needs a name: an unnamed temporary would end with this statement, before the dialog opens. As
  // a local it lasts until the engine's answer has been taken.
  const selvane::detail::engine_window_scope open_window;
  return from_bool8(ask_about(m_ID, &EngineApi::Device_ShowDialog));
}

std::int8_t CDeviceInfo::GetTunerType() const {
  return ask_about(m_ID, &EngineApi::Device_GetTunerType);
}

bool CDeviceInfo::IsStarted() const {
  return from_bool8(ask_about(m_ID, &EngineApi::Device_IsStarted));
}

bool CDeviceInfo::IsStreamSource() const {
  return from_bool8(ask_about(m_ID, &EngineApi::Device_IsStreamSource));
}

bool CDeviceInfo::IsNoTuner() const {
  return from_bool8(ask_about(m_ID, &EngineApi::Device_IsNoTuner));
}

bool CDeviceInfo::IsHaveFilters() const {
  return from_bool8(ask_about(m_ID, &EngineApi::Device_IsHaveFilters));
}

bool CDeviceInfo::IsHaveGetChannels() const {
  return from_bool8(ask_about(m_ID, &EngineApi::Device_IsHaveGetChannels));
}

void Device::GetList(std::vector<std::shared_ptr<CDeviceInfo>>& list, bool is_started) {
  TDeviceInfo records[device_list_capacity]{};
  const std::int32_t filled = selvane::engine::api().Device_GetList(records, to_bool8(is_started));
  // Drops only the list's own references; entries that callers still hold live on as older
  // snapshots.
  list.clear();
  const std::size_t count = places_filled(filled, device_list_capacity);
  list.reserve(count);
  // The constructor reads the values out of the record, so the entries do not depend on the local
  // array after the return.
  for (std::size_t i = 0; i < count; ++i) list.push_back(std::make_shared<CDeviceInfo>(&records[i]));
}

bool Device::Set(const std::vector<std::shared_ptr<CDeviceInfo>>& dev_info_list) {
  TDeviceInfo records[device_list_capacity]{};
  std::int32_t count = 0;
  for (const auto& entry : dev_info_list) {
    // Tested before the write, so records[50] is never touched.
    if (count == device_list_capacity) break;
    if (!entry) continue;
    entry->ToEngineFormat(&records[count]);
    // Advances only for entries written, which leaves no gaps: a list of A, null, B fills records
    // 0 and 1 and passes a count of 2.
    ++count;
  }
  return from_bool8(selvane::engine::api().Device_Set(records, count));
}

CSignalInfo Device::GetSignalState() {
  std::int32_t level = 0;
  std::int32_t quality = 0;
  // The engine writes its own bool8 type, so it gets a local of that type, converted afterwards,
  // rather than the address of the bool member.
  selvane::engine::bool8 locked = 0;
  selvane::engine::api().Device_GetSignalState(&level, &quality, &locked);
  CSignalInfo reading;
  reading.m_Level = level;
  reading.m_Quality = quality;
  reading.m_bLocked = from_bool8(locked);
  return reading;
}

bool Device::IsHardMode() { return from_bool8(selvane::engine::api().Device_IsHardMode()); }

bool Device::ShowDialogOfCurrentDevice() {
  const selvane::detail::engine_window_scope open_window;
  // The null pointer names the device in use, just as ask_about does for m_DllID 0.
  return from_bool8(selvane::engine::api().Device_ShowDialog(nullptr));
}

// The null record selects the constructor's fixed entry, so m_Name is "Current" rather than the
// device's real name.
std::shared_ptr<CDeviceInfo> Device::GetCurrentDevice() { return std::make_shared<CDeviceInfo>(nullptr); }

}  // namespace SelvaneEngine
