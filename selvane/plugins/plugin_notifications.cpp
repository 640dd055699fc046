// SPDX-License-Identifier: MIT
#include "selvane/plugins/plugin_notifications.hpp"

#include <memory>

#include "selvane/boundary/notification_codes.hpp"
#include "selvane/boundary/notification_records.hpp"
#include "selvane/engine/notification_handlers.hpp"
#include "selvane/engine/notification_routes.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"

namespace SelvaneEngine {
namespace {

using selvane::detail::record_at;
using selvane::detail::value32;
using selvane::packed::from_bool8;

using namespace selvane::engine::notification_codes;

// Reports 1 to the dispatcher whether or not the event was raised, so a hide the engine made for
// any other reason is still answered the same way.
std::int32_t osd_window_hide(WPARAM wParam, LPARAM lParam) {
  // lParam is 0 when the engine hid the window itself.
  if (value32(lParam) == 0)
    OSD::OnHideWindow.raise_guarded(static_cast<std::int64_t>(value32(wParam)));
  return 1;
}

std::int32_t teletext_page_updated(WPARAM wParam, LPARAM lParam) {
  // One number carries both parts as page * 100 + subpage: 10002 gives page 100 and subpage 2.
  // Dividing while the value is unsigned keeps both parts from turning negative.
  const std::uint32_t page_and_subpage = value32(wParam);
  Modules::OnTeletextPageUpdated.raise_guarded(static_cast<std::int32_t>(page_and_subpage / 100),
                                               static_cast<std::int32_t>(page_and_subpage % 100),
                                               static_cast<std::int32_t>(value32(lParam)));
  return 1;
}

// wParam holds the record's address. The CIMenu is built after both checks, so nothing is
// allocated for a null record or when nobody subscribes; the result is 0 either way.
std::int32_t ci_menu(WPARAM wParam, LPARAM) {
  const auto* record = record_at<const SCIMenu>(wParam);
  if (record == nullptr || !CI::OnUpdateMenu.has_subscribers()) return 0;
  CI::OnUpdateMenu.raise_guarded(std::make_shared<CIMenu>(record));
  return 0;
}

// Checks the range before the cast, so an engine state outside 0 to 3 never reaches subscribers as
// a raw number: 3 passes through, while 4 and -1 both become Unknow.
ECamSlotStatus slot_status(std::int32_t state) {
  return state >= 0 && state <= 3 ? static_cast<ECamSlotStatus>(state) : ECamSlotStatus::Unknow;
}

std::int32_t ci_status_text(WPARAM wParam, LPARAM) {
  const auto* record = record_at<const TCIStatus>(wParam);
  if (record == nullptr || !CI::OnStatusText.has_subscribers()) return 0;
  // The text's room is the engine's: read to its terminator only.
  CI::OnStatusText.raise_guarded(record->Slot, slot_status(record->State), record->Text.read_to_terminator());
  return 0;
}

// Reads the same record type as ci_status_text, but takes Blind and Length from it and leaves
// State and Text alone.
std::int32_t ci_request_input(WPARAM wParam, LPARAM) {
  const auto* record = record_at<const TCIStatus>(wParam);
  if (record == nullptr || !CI::OnRequestInput.has_subscribers()) return 0;
  CI::OnRequestInput.raise_guarded(record->Slot, from_bool8(record->Blind), record->Length);
  return 0;
}

}  // namespace
}  // namespace SelvaneEngine

namespace selvane::detail {

// Runs during static initialization, so it does no more than register function pointers. The
// constant result exists to give the header's inline variable an initializer.
bool route_plugin_notifications() noexcept {
  using namespace selvane::engine::notification_codes;
  using selvane::engine::detail::route_notification;
  route_notification(CMD_OSD_WINDOW_HIDE, &SelvaneEngine::osd_window_hide);
  route_notification(CMD_TELETEXT_PAGE_UPDATED, &SelvaneEngine::teletext_page_updated);
  route_notification(CMD_CI_MENU, &SelvaneEngine::ci_menu);
  route_notification(CMD_CI_STATUS_TEXT, &SelvaneEngine::ci_status_text);
  route_notification(CMD_CI_REQUEST_INPUT, &SelvaneEngine::ci_request_input);
  return true;
}

}  // namespace selvane::detail
