// SPDX-License-Identifier: MIT
#include "selvane/media/debug.hpp"

#include <algorithm>

#include "selvane/boundary/binding.hpp"
#include "selvane/engine/engine_window_scope.hpp"
#include "selvane/model/language_id.hpp"

namespace SelvaneEngine {
namespace {

using selvane::packed::from_bool8;
using selvane::packed::to_bool8;

// Gives access to the engine's diagnostics: log switches, media analysis, the properties of the
// played media, the filter list and three windows of the engine. Queries let the engine write into
// local bytes or records and then convert them into the library's types. The calls that open a
// window hold an engine_window_scope around the engine call. This capacity sizes the buffer for
// the filter list, is told to the engine and limits how many entries are read back.
constexpr std::int32_t filter_list_capacity = 50;

}  // namespace

void Debug::SetParams(bool mpeg2Log, bool scannerLog, bool pluginsLog) {
  selvane::engine::api().Debug_SetParams(to_bool8(mpeg2Log), to_bool8(scannerLog), to_bool8(pluginsLog));
}

void Debug::GetParams(bool* mpeg2Log, bool* scannerLog, bool* pluginsLog) {
  // The engine writes bytes; a bool holding anything but 0 or 1 would be
  // undefined, so the answers go through bytes of our own.
  selvane::engine::bool8 mpeg2 = 0, scanner = 0, plugins = 0;
  // Starts each byte from the caller's current value, so a flag the engine does not write comes
  // back as it was. This reads the pointed-to bools, which must therefore be initialised before
  // the call.
  if (mpeg2Log != nullptr) mpeg2 = to_bool8(*mpeg2Log);
  if (scannerLog != nullptr) scanner = to_bool8(*scannerLog);
  if (pluginsLog != nullptr) plugins = to_bool8(*pluginsLog);
  // The engine gets three valid addresses even when the caller passed null for some; the answers
  // to those are dropped.
  selvane::engine::api().Debug_GetParams(&mpeg2, &scanner, &plugins);
  if (mpeg2Log != nullptr) *mpeg2Log = from_bool8(mpeg2);
  if (scannerLog != nullptr) *scannerLog = from_bool8(scanner);
  if (pluginsLog != nullptr) *pluginsLog = from_bool8(plugins);
}

void Debug::EnableMediaAnalysis(bool on) { selvane::engine::api().Debug_EnableMediaAnalysis(to_bool8(on)); }

CMediaProperties Debug::GetMediaProperties() {
  // Zeroed so that fields the engine leaves alone read as zero numbers and not as stack contents.
  TMediaProperties2 rec{};
  selvane::engine::api().Debug_GetMediaProperties(&rec);
  CMediaProperties properties;
  properties.m_Width = rec.Width;
  properties.m_Height = rec.Height;
  properties.m_FrameRate = rec.FrameRate.read();
  properties.m_Ratio = rec.Ratio.read();
  properties.m_VideoBitrate = rec.VideoBitrate;
  properties.m_AudioBitrare = rec.AudioBitrare;
  properties.m_AudioFormat = rec.AudioFormat.read();
  properties.m_RenderMode = rec.RenderMode.read();
  properties.m_WidthAfterCut = rec.WidthAfterCut;
  properties.m_HeightAfterCut = rec.HeightAfterCut;
  return properties;
}

std::vector<std::shared_ptr<CStringTag>> Debug::GetFilterList() {
  std::vector<std::shared_ptr<CStringTag>> filters;
  // 20400 bytes: on the heap rather than the caller's stack, released on return.
  const auto items = std::make_unique<TStringItem[]>(filter_list_capacity);
  const std::int32_t count = selvane::engine::api().Debug_GetFilterList(items.get(), filter_list_capacity);
  // A negative answer becomes 0 and gives an empty list; 60 becomes 50, the number of items
  // allocated.
  const std::int32_t filled = std::clamp(count, 0, filter_list_capacity);
  filters.reserve(static_cast<std::size_t>(filled));
  for (std::int32_t i = 0; i < filled; ++i) {
    const TStringItem& item = items[static_cast<std::size_t>(i)];
    auto filter = std::make_shared<CStringTag>();
    filter->m_Name = item.Text.read();
    // Widened before narrowing, so the upper half is dropped on purpose: 0x0000000100000005 gives
    // 5, and 0x00000000FFFFFFFE gives -2 on 32-bit and 64-bit builds alike.
    const std::int64_t tag = item.Tag;
    // The engine's values are 32-bit; the low half, sign-extended.
    filter->m_Tag = static_cast<std::intptr_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(tag)));
    filters.push_back(std::move(filter));
  }
  return filters;
}

void Debug::ShowFilterPropertyDlg(std::intptr_t value, const selvane::HostWindow* parentWnd) {
  // Needs its name: an unnamed temporary would be destroyed at the end of this statement, before
  // the engine call it has to span.
  const selvane::detail::engine_window_scope window_open;
  // The integer becomes a pointer again without any check, so it must be a value the engine knows.
  // Without a parent window the engine gets a null handle.
  selvane::engine::api().Debug_ShowFilterPropertyDlg(reinterpret_cast<void*>(value),
                                                     parentWnd != nullptr ? parentWnd->handle : nullptr);
}

void Debug::ShowPluginsMenuIDs() {
  const selvane::detail::engine_window_scope window_open;
  selvane::engine::api().Debug_ShowPluginsMenuIDs();
}

void Debug::ShowFilerManagerTree() {
  // As in the two methods above, the scope ends when the method returns, also if the engine call
  // throws.
  const selvane::detail::engine_window_scope window_open;
  selvane::engine::api().Debug_ShowFilerManagerTree();
}

}  // namespace SelvaneEngine
