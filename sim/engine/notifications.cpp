// SPDX-License-Identifier: MIT
#include "sim/engine/notifications.hpp"

#include <memory>
#include <vector>

#include "selvane/boundary/notification_records.hpp"
#include "selvane/plugins/ci.hpp"
#include "sim/engine/state.hpp"
#include "sim/plugins/cam.hpp"

namespace selvane::sim {
namespace {

using callback = std::int32_t(SELVANE_STDCALL*)(std::uint32_t, WPARAM, LPARAM);

using namespace engine::notification_codes;

// The receiver gets a bare address. Since notify returns only after the callback has, records on
// the caller's stack live long enough, but only for that call.
template <class T>
WPARAM address_argument(T* record) {
  return reinterpret_cast<WPARAM>(record);
}

// The action list holds more entries than any application shows; the
// engine's plug-in menu takes no more than these.
constexpr std::int32_t max_action_items = 64;

}  // namespace

// The started check is why Engine_Start sets its flag before it requests the lists; in the other
// order both requests would get 0 without reaching the application.
std::int32_t notify(std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  const engine_state& s = state();
  if (!s.started) return 0;
  const auto procedure = platform::from_address32<callback>(s.start.CmdCallBack);
  return procedure != nullptr ? procedure(message, wparam, lparam) : 0;
}

void report_channel_change() {
  notify(CMD_AFTER_GRAPH_CREATE, 0, 0);
  notify(CMD_AFTER_RENDER_INIT, 0, 0);
  engine_state& s = state();
  // Passes the address of the engine's own channel record, not of a copy.
  notify(CMD_AFTER_CHANNEL_CHANGE, s.channel ? address_argument(&*s.channel) : 0, 0);
}

std::int32_t request_channel_list(std::uint32_t count_kind, std::uint32_t fetch_kind) {
  // The count request carries its kind in the LPARAM; the fetch below moves the kind to the
  // WPARAM, because the LPARAM then holds the buffer's address.
  const std::int32_t count = notify(CMD_GET_CHANNEL_LIST, 0, static_cast<LPARAM>(count_kind));
  if (count <= 0) return 0;
  // The buffer is sized by the count, as the engine's is.
  std::vector<ChListFormat::TChannelInfoStruct> buffer(static_cast<std::size_t>(count));
  const std::int32_t got =
      notify(CMD_GET_CHANNEL_LIST, fetch_kind, static_cast<LPARAM>(address_argument(buffer.data())));
  // The answer is held to 0..count: 12 for a buffer of 10 counts as 10. The records themselves go
  // with the buffer.
  return got < 0 ? 0 : (got > count ? count : got);
}

void read_action_list() {
  engine_state& s = state();
  // Cleared first, so a restart does not append to the old list and an answer of -1 or 0 leaves
  // both empty.
  s.action_captions.clear();
  s.action_commands.clear();
  // -1: the application registered no action list.
  const std::int32_t count = notify(CMD_ACTION_LIST, 0, 0);
  for (std::int32_t i = 0; i < count && i < max_action_items; ++i) {
    SelvaneEngine::TActionListItem item{};
    item.Index = i;
    // Both lists grow together, so one index finds a caption and its command. A declined entry
    // closes the gap: without item 1, item 2 lands at index 1.
    if (notify(CMD_ACTION_LIST, 1, static_cast<LPARAM>(address_argument(&item))) == 1 &&
        item.bValid != 0) {
      s.action_captions.push_back(item.Caption.read());
      s.action_commands.push_back(item.Command.read());
    }
  }
}

std::int32_t run_action(const std::string& command) {
  return notify(CMD_ACTION_LIST, 2, static_cast<LPARAM>(address_argument(command.c_str())));
}

void send_ci_menu(const cam_menu& menu) {
  // 27 KB: on the heap rather than on the caller's stack.
  auto record = std::make_unique<SelvaneEngine::SCIMenu>();
  record->bIsMenu = menu.is_menu ? 1 : 0;
  record->Header.write(menu.header);
  record->SubHeader.write(menu.sub_header);
  record->ButtomLine.write(menu.bottom_line);
  std::size_t count = 0;
  for (const std::u16string& item : menu.items) {
    // Items beyond the record's fixed array are dropped, and ItemCount tells only those written.
    if (count == SelvaneEngine::SCIMenu::max_items) break;
    record->Items[count++].write(item);
  }
  record->ItemCount = static_cast<std::int32_t>(count);
  notify(CMD_CI_MENU, address_argument(record.get()), 0);
}

void send_ci_status(std::int32_t slot, std::int32_t slot_state, const std::u16string& text) {
  SelvaneEngine::TCIStatus status{};
  status.Slot = slot;
  status.State = slot_state;
  status.Text.write(text);
  notify(CMD_CI_STATUS_TEXT, address_argument(&status), 0);
}

// Uses the same record type as the status text; State and Text keep their initial values here.
void send_ci_input_request(std::int32_t slot, bool blind, std::int32_t length) {
  SelvaneEngine::TCIStatus status{};
  status.Slot = slot;
  status.Length = length;
  status.Blind = blind ? 1 : 0;
  notify(CMD_CI_REQUEST_INPUT, address_argument(&status), 0);
}

}  // namespace selvane::sim
