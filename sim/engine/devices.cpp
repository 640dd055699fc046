// SPDX-License-Identifier: MIT
// The device catalogue of the simulated engine.

#include <bit>
#include <string>

#include "sim/engine/functions.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim::functions {
namespace {

// Room the library provides for the device list.
constexpr std::size_t max_devices = 50;

// Not a state of the device itself: it counts as started while the engine runs and its enabled
// flag is set, so Device_Set can change the answer at once.
bool is_started(const world_device& device) {
  return state().started && state().device_enabled.at(device_index(device));
}

// Answers 0 both for a device that named_device does not find and for a query that says no; the
// query runs only when there is a device.
template <class Query>
bool8 ask(ChListFormat::TDeviceID* device, Query query) {
  const world_device* d = named_device(device);
  return d != nullptr && query(*d) ? 1 : 0;
}

}  // namespace

std::int32_t SELVANE_STDCALL Device_GetList(SelvaneEngine::TDeviceInfo* devices, bool8 is_started_only) {
  if (devices == nullptr) return 0;
  std::int32_t count = 0;
  for (const world_device& d : world_devices()) {
    // The caller passes no capacity, so this check is what bounds the writes; the array must have
    // room for max_devices records.
    if (static_cast<std::size_t>(count) == max_devices) break;
    if (is_started_only != 0 && !is_started(d)) continue;
    SelvaneEngine::TDeviceInfo& rec = devices[count++];
    // Clears whatever the caller's memory held, so fields not set below do not carry old data.
    rec = {};
    rec.Name.write(d.name);
    rec.FileName.write(d.file_name);
    rec.Version = d.version;
    rec.ApiVersion = d.api_version;
    rec.bEnabled = state().device_enabled.at(device_index(d)) ? 1 : 0;
    rec.bHaveOSD2 = d.have_osd2 ? 1 : 0;
    rec.Caps = d.caps;
    rec.bCanStart = 1;
    rec.ID.SubID = d.sub_id;
    rec.ID.Type = static_cast<std::int8_t>(d.type);
    rec.ID.DllID = d.dll_id;
  }
  return count;
}

// Takes the enabled flags of the devices it knows; false when the list
// names a device the engine does not have (the others are taken all the same).
bool8 SELVANE_STDCALL Device_Set(SelvaneEngine::TDeviceInfo* devices, std::int32_t count) {
  // An empty list is valid, even with a null pointer, and answers 1. A negative count or a missing
  // list answers 0 before any flag changes.
  if (count < 0 || (devices == nullptr && count > 0)) return 0;
  bool all_known = true;
  for (std::int32_t i = 0; i < count; ++i) {
    const ChListFormat::TDeviceID id = devices[i].ID;
    const world_device* d = find_device(id);
    if (d == nullptr) {
      all_known = false;
      continue;
    }
    // Only the flag is taken; the rest of the record, such as Name or Caps, is ignored.
    state().device_enabled.at(device_index(*d)) = devices[i].bEnabled != 0;
  }
  return all_known ? 1 : 0;
}

bool8 SELVANE_STDCALL Device_IsHardMode() { return 0; }

// The simulation has no dialog to show; it counts as shown and closed.
bool8 SELVANE_STDCALL Device_ShowDialog(ChListFormat::TDeviceID* device) {
  return named_device(device) != nullptr ? 1 : 0;
}

std::int8_t SELVANE_STDCALL Device_GetTunerType(ChListFormat::TDeviceID* device) {
  const world_device* d = named_device(device);
  return static_cast<std::int8_t>(d != nullptr ? d->type : SelvaneEngine::ETunerTypes::TUNER_ERROR);
}

bool8 SELVANE_STDCALL Device_IsStarted(ChListFormat::TDeviceID* device) {
  return ask(device, [](const world_device& d) { return is_started(d); });
}

bool8 SELVANE_STDCALL Device_IsStreamSource(ChListFormat::TDeviceID* device) {
  return ask(device, [](const world_device& d) { return d.stream_source; });
}

bool8 SELVANE_STDCALL Device_IsNoTuner(ChListFormat::TDeviceID* device) {
  return ask(device, [](const world_device& d) { return d.no_tuner; });
}

bool8 SELVANE_STDCALL Device_IsHaveFilters(ChListFormat::TDeviceID* device) {
  return ask(device, [](const world_device& d) { return d.have_filters; });
}

bool8 SELVANE_STDCALL Device_IsHaveGetChannels(ChListFormat::TDeviceID* device) {
  return ask(device, [](const world_device& d) { return d.have_get_channels; });
}

std::int32_t SELVANE_STDCALL Device_PrintCapsToList(std::uint32_t caps, SelvaneEngine::TStringItem* items,
                                                    std::int32_t capacity) {
  if (items == nullptr || capacity <= 0) return 0;
  std::int32_t count = 0;
  // Walks from bit 0 up; shifting bit 31 out of the unsigned value leaves 0 and ends the loop. A
  // mask of 0x5 gives two items, for 0x1 and 0x4.
  for (std::uint32_t bit = 1; bit != 0 && count < capacity; bit <<= 1) {
    if ((caps & bit) == 0) continue;
    const char16_t* name = capability_name(bit);
    SelvaneEngine::TStringItem& item = items[count++];
    item = {};
    if (name != nullptr) {
      item.Text.write(name);
    } else {
      // countr_zero turns the mask back into a position: an unnamed 0x40 is written as "Capability
      // bit 6". The text is plain ASCII, so widening it char by char below gives correct UTF-16.
      const std::string text = "Capability bit " + std::to_string(std::countr_zero(bit));
      item.Text.write(std::u16string(text.begin(), text.end()));
    }
  }
  return count;
}

}  // namespace selvane::sim::functions
