// SPDX-License-Identifier: MIT
// The engine reads the application's action list (message 1161) through the
// provider registered with Engine::SetActionListInfo. Texts cross as ANSI.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "selvane/boundary/notification_records.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification_handlers.hpp"
#include "selvane/platform/ansi.hpp"

namespace selvane::detail {
namespace {

using SelvaneEngine::Engine;
using SelvaneEngine::IActionListInfo;
using SelvaneEngine::TActionListItem;
using SelvaneEngine::longest_action_argument;

// The zero-terminated ANSI text at the address `lParam` carries; the empty
// text for 0.
std::u16string ansi_argument(LPARAM lParam) {
  const auto* text = record_at<const char>(lParam);
  if (text == nullptr) return {};
  std::size_t length = 0;
  while (length < longest_action_argument && text[length] != '\0') ++length;
  return platform::code_page_to_utf16(std::string_view(text, length), platform::ansi_code_page())
      .value_or(std::u16string());
}

// `text` in the ANSI code page, cut to the room of a field of `capacity`
// bytes between two characters, so a double-byte or UTF-8 character is
// never left half; none when it cannot be converted.
std::optional<std::string> ansi_of(const Text& text, std::size_t capacity) {
  if (!text) return std::string();
  return platform::utf16_to_code_page(*text, platform::ansi_code_page(), capacity - 1);
}

// Sub-code 1: the entry the record's Index names, written into the record.
std::int32_t write_item(IActionListInfo& provider, TActionListItem* item) {
  if (item == nullptr) return 0;
  const auto entry = provider.GetItems(item->Index);
  if (entry == nullptr) return 0;
  // Every text is converted before the first byte is written, so a failure
  // leaves the engine's record as it was, and the entry is not reported
  // valid with texts it does not have.
  const auto caption = ansi_of(entry->m_Caption, decltype(item->Caption)::capacity);
  const auto command = ansi_of(entry->m_Command, decltype(item->Command)::capacity);
  const auto hint = ansi_of(entry->m_ParamHint, decltype(item->ParamHint)::capacity);
  if (!caption || !command || !hint) return 0;
  item->bValid = packed::to_bool8(true);
  item->Caption.write(*caption);
  item->Command.write(*command);
  item->ParamType = static_cast<std::int32_t>(entry->m_ParamType);
  item->ParamHint.write_unpadded(*hint);
  return 1;
}

}  // namespace

std::int32_t action_list_request(WPARAM wParam, LPARAM lParam) {
  const auto provider = Engine::GetActionListInfo();
  if (provider == nullptr) return -1;
  switch (value32(wParam)) {
    case 0: return provider->GetItemCount();
    case 1: return write_item(*provider, record_at<TActionListItem>(lParam));
    case 2: return provider->ExecCmdLine(ansi_argument(lParam));
    case 3: return provider->SendRemoteControlKey(ansi_argument(lParam));
    default: return 0;
  }
}

}  // namespace selvane::detail
