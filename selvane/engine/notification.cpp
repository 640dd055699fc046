// SPDX-License-Identifier: MIT
#include "selvane/engine/notification.hpp"

#include <memory>

#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification_codes.hpp"
#include "selvane/engine/notification_handlers.hpp"
#include "selvane/engine/notification_records.hpp"
#include "selvane/engine/trace_hooks.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/channel_id.hpp"
#include "selvane/platform/bitmap.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"

namespace SelvaneEngine {
namespace {

using selvane::detail::record_at;
using selvane::detail::value32;
using selvane::packed::from_bool8;

using namespace selvane::engine::notification_codes;

bool flag(std::uint32_t value) { return value != 0; }

// Answers 0 in every case; wParam may be 0, which passes none.
std::int32_t after_channel_change(WPARAM wParam) {
  if (!Engine::OnAfterChannelChange.has_subscribers()) return 0;
  const auto* record = record_at<const ChListFormat::TChannelInfoStruct>(wParam);
  Engine::OnAfterChannelChange.raise_guarded(record != nullptr ? std::make_shared<CChannel>(record)
                                                               : nullptr);
  return 0;
}

std::int32_t channel_change(WPARAM wParam) {
  const auto* record = record_at<const ChListFormat::TChannelIdEx2>(wParam);
  if (record == nullptr || !Engine::OnChannelChange.has_subscribers()) return 0;
  // The subscribers' answer means nothing to the engine.
  (void)Engine::OnChannelChange.raise_guarded(CChannelID(record));
  return 0;
}

std::int32_t bitmap_subtitle(WPARAM wParam) {
  const auto* record = record_at<const TBitmapSubtitle>(wParam);
  if (record == nullptr || !Engine::OnReceiveBitmapSubtitle.has_subscribers()) return 0;
  // A copy: the engine's handle is neither kept nor deleted. A handle that
  // is not a bitmap raises nothing.
  const auto bitmap =
      selvane::platform::bitmap_from_handle(selvane::platform::handle_from32<HBITMAP>(record->hBitmap));
  if (!bitmap) return 0;
  const RECT placement = record->Rect;
  // Width and height in 64 bits, then back: edges far apart wrap instead of
  // overflowing.
  const selvane::Rectangle rect{
      placement.left, placement.top,
      static_cast<std::int32_t>(std::int64_t{placement.right} - placement.left),
      static_cast<std::int32_t>(std::int64_t{placement.bottom} - placement.top)};
  Engine::OnReceiveBitmapSubtitle.raise_guarded(*bitmap, rect, from_bool8(record->bFirstInBlock));
  return 0;
}

// A line whose first unit is 0 is none. The last line's room is the
// engine's: no line is read past its terminator.
template <class Line>
selvane::Text subtitle_line(const Line& line) {
  if (line.at(0) == 0) return std::nullopt;
  return line.read_to_terminator();
}

std::int32_t string_subtitle(WPARAM wParam) {
  const auto* record = record_at<const TStringSubtitle>(wParam);
  if (record == nullptr || !Engine::OnReceiveStringSubtitle.has_subscribers()) return 0;
  Engine::OnReceiveStringSubtitle.raise_guarded(
      subtitle_line(record->Line1), subtitle_line(record->Line2), subtitle_line(record->Line3));
  return 0;
}

std::int32_t osd_window_hide(WPARAM wParam, LPARAM lParam) {
  // lParam is 0 when the engine hid the window itself.
  if (value32(lParam) == 0)
    OSD::OnHideWindow.raise_guarded(static_cast<std::int64_t>(value32(wParam)));
  return 1;
}

std::int32_t teletext_page_updated(WPARAM wParam, LPARAM lParam) {
  const std::uint32_t page_and_subpage = value32(wParam);
  Modules::OnTeletextPageUpdated.raise_guarded(static_cast<std::int32_t>(page_and_subpage / 100),
                                               static_cast<std::int32_t>(page_and_subpage % 100),
                                               static_cast<std::int32_t>(value32(lParam)));
  return 1;
}

std::int32_t ci_menu(WPARAM wParam) {
  const auto* record = record_at<const SCIMenu>(wParam);
  if (record == nullptr || !CI::OnUpdateMenu.has_subscribers()) return 0;
  CI::OnUpdateMenu.raise_guarded(std::make_shared<CIMenu>(record));
  return 0;
}

ECamSlotStatus slot_status(std::int32_t state) {
  return state >= 0 && state <= 3 ? static_cast<ECamSlotStatus>(state) : ECamSlotStatus::Unknow;
}

std::int32_t ci_status_text(WPARAM wParam) {
  const auto* record = record_at<const TCIStatus>(wParam);
  if (record == nullptr || !CI::OnStatusText.has_subscribers()) return 0;
  // The text's room is the engine's: read to its terminator only.
  CI::OnStatusText.raise_guarded(record->Slot, slot_status(record->State), record->Text.read_to_terminator());
  return 0;
}

std::int32_t ci_request_input(WPARAM wParam) {
  const auto* record = record_at<const TCIStatus>(wParam);
  if (record == nullptr || !CI::OnRequestInput.has_subscribers()) return 0;
  CI::OnRequestInput.raise_guarded(record->Slot, from_bool8(record->Blind), record->Length);
  return 0;
}

std::int32_t dispatch(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CMD_EPG_LINE_UPDATE:
      Engine::OnEpgLineUpdate.raise_guarded(flag(value32(wParam)), flag(value32(lParam)));
      return 0;
    case CMD_EPG_CURRENT_LINE_UPDATE:
      Engine::OnEpgLineUpdate.raise_guarded(flag(value32(wParam)), true);
      return 0;
    case CMD_AFTER_CHANNEL_CHANGE: return after_channel_change(wParam);
    case CMD_AFTER_RENDER_INIT: Engine::OnAfterRenderInit.raise_guarded(); return 0;
    case CMD_RECEIVE_CHANNEL_LIST: return selvane::detail::receive_channel_list(wParam);
    case CMD_CHANNEL_CHANGE: return channel_change(wParam);
    case CMD_RECORD_STATUS_UPDATE:
      Engine::OnRecordStatusUpdate.raise_guarded(flag(value32(wParam)));
      return 0;
    case CMD_ACTION_LIST: return selvane::detail::action_list_request(wParam, lParam);
    case CMD_GET_CHANNEL_LIST: return selvane::detail::channel_list_request(wParam, lParam);
    case CMD_UPDATE_MUTE_AND_VOLUME:
      Engine::OnUpdateMuteAndVolume.raise_guarded(nullptr, nullptr);
      return 1;
    case CMD_OSD_WINDOW_HIDE: return osd_window_hide(wParam, lParam);
    case CMD_AFTER_GRAPH_CREATE: Engine::OnAfterGraphCreate.raise_guarded(); return 0;
    case CMD_BITMAP_SUBTITLE: return bitmap_subtitle(wParam);
    case CMD_STRING_SUBTITLE: return string_subtitle(wParam);
    case CMD_HIDE_SUBTITLE: Engine::OnHideSubtitle.raise_guarded(); return 0;
    case CMD_TELETEXT_PAGE_UPDATED: return teletext_page_updated(wParam, lParam);
    case CMD_CI_MENU: return ci_menu(wParam);
    case CMD_CI_STATUS_TEXT: return ci_status_text(wParam);
    case CMD_CI_REQUEST_INPUT: return ci_request_input(wParam);
    case CMD_PMT_PARSER_CHANNEL_UPDATE:
      Engine::OnPlayTimePmtParserChannelUpdate.raise_guarded();
      return 0;
    default: return 0;
  }
}

// The answer of a message whose handling failed (a payload that could not
// be built, a provider that threw): what the engine gets in every case.
std::int32_t answer_after_failure(std::uint32_t message) {
  switch (message) {
    case CMD_RECEIVE_CHANNEL_LIST:
    case CMD_UPDATE_MUTE_AND_VOLUME:
    case CMD_OSD_WINDOW_HIDE:
    case CMD_TELETEXT_PAGE_UPDATED: return 1;
    default: return 0;
  }
}

std::int32_t answer(std::uint32_t Msg, WPARAM wParam, LPARAM lParam) {
  try {
    return dispatch(Msg, wParam, lParam);
  } catch (...) {
    return answer_after_failure(Msg);
  }
}

}  // namespace

std::int32_t SELVANE_STDCALL CmdCallBackProc(std::uint32_t Msg, WPARAM wParam, LPARAM lParam) {
  if (selvane::engine::trace::detail::recording())
    return selvane::engine::trace::detail::record_notification(Msg, wParam, lParam, &answer);
  return answer(Msg, wParam, lParam);
}

}  // namespace SelvaneEngine
