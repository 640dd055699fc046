// SPDX-License-Identifier: MIT
#include "selvane/engine/notification.hpp"

#include <array>
#include <atomic>
#include <memory>

#include "selvane/boundary/notification_codes.hpp"
#include "selvane/boundary/notification_records.hpp"
#include "selvane/boundary/trace_hooks.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification_handlers.hpp"
#include "selvane/engine/notification_routes.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/channel_id.hpp"
#include "selvane/platform/bitmap.hpp"

namespace SelvaneEngine {
namespace {

using selvane::detail::record_at;
using selvane::detail::value32;
using selvane::packed::from_bool8;

using namespace selvane::engine::notification_codes;

bool flag(std::uint32_t value) { return value != 0; }

// Answers 0 in every case; wParam may be 0, which passes none.
std::int32_t after_channel_change(WPARAM wParam) {
  // Asked before the record is touched, so that no CChannel is built when nobody listens. With a
  // subscriber, a missing record still raises the event, with a null channel.
  if (!Engine::OnAfterChannelChange.has_subscribers()) return 0;
  const auto* record = record_at<const ChListFormat::TChannelInfoStruct>(wParam);
  Engine::OnAfterChannelChange.raise_guarded(record != nullptr ? std::make_shared<CChannel>(record)
                                                               : nullptr);
  return 0;
}

// Unlike after_channel_change, a message without a record raises nothing here: there is no id to
// pass on.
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
  // Copied out of the byte-packed record, so the edges are read from an aligned local. A left edge
  // of 100 and a right edge of 740 give a width of 640; -2147483648 and 2147483647 give
  // 4294967295, which wraps to -1.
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
  // Keeps an absent line apart from a text: subscribers get nullopt here, not an empty string.
  if (line.at(0) == 0) return std::nullopt;
  return line.read_to_terminator();
}

std::int32_t string_subtitle(WPARAM wParam) {
  const auto* record = record_at<const TStringSubtitle>(wParam);
  if (record == nullptr || !Engine::OnReceiveStringSubtitle.has_subscribers()) return 0;
  // One event carries all three lines, so a subtitle of a single line arrives with the others as
  // nullopt.
  Engine::OnReceiveStringSubtitle.raise_guarded(
      subtitle_line(record->Line1), subtitle_line(record->Line2), subtitle_line(record->Line3));
  return 0;
}

// The handlers of the engine's own events: constant, so they are in place
// before any static constructor runs.
selvane::engine::detail::notification_handler own_route(std::uint32_t message) {
  switch (message) {
    case CMD_EPG_LINE_UPDATE:
      return [](WPARAM wParam, LPARAM lParam) {
        Engine::OnEpgLineUpdate.raise_guarded(flag(value32(wParam)), flag(value32(lParam)));
        return std::int32_t{0};
      };
    case CMD_EPG_CURRENT_LINE_UPDATE:
      return [](WPARAM wParam, LPARAM) {
        Engine::OnEpgLineUpdate.raise_guarded(flag(value32(wParam)), true);
        return std::int32_t{0};
      };
    case CMD_AFTER_CHANNEL_CHANGE: return [](WPARAM wParam, LPARAM) { return after_channel_change(wParam); };
    case CMD_AFTER_RENDER_INIT:
      return [](WPARAM, LPARAM) {
        Engine::OnAfterRenderInit.raise_guarded();
        return std::int32_t{0};
      };
    case CMD_RECEIVE_CHANNEL_LIST:
      return [](WPARAM wParam, LPARAM) { return selvane::detail::receive_channel_list(wParam); };
    case CMD_CHANNEL_CHANGE: return [](WPARAM wParam, LPARAM) { return channel_change(wParam); };
    case CMD_RECORD_STATUS_UPDATE:
      return [](WPARAM wParam, LPARAM) {
        Engine::OnRecordStatusUpdate.raise_guarded(flag(value32(wParam)));
        return std::int32_t{0};
      };
    case CMD_ACTION_LIST: return &selvane::detail::action_list_request;
    case CMD_GET_CHANNEL_LIST: return &selvane::detail::channel_list_request;
    case CMD_UPDATE_MUTE_AND_VOLUME:
      return [](WPARAM, LPARAM) {
        Engine::OnUpdateMuteAndVolume.raise_guarded(nullptr, nullptr);
        return std::int32_t{1};
      };
    case CMD_AFTER_GRAPH_CREATE:
      return [](WPARAM, LPARAM) {
        Engine::OnAfterGraphCreate.raise_guarded();
        return std::int32_t{0};
      };
    case CMD_BITMAP_SUBTITLE: return [](WPARAM wParam, LPARAM) { return bitmap_subtitle(wParam); };
    case CMD_STRING_SUBTITLE: return [](WPARAM wParam, LPARAM) { return string_subtitle(wParam); };
    case CMD_HIDE_SUBTITLE:
      return [](WPARAM, LPARAM) {
        Engine::OnHideSubtitle.raise_guarded();
        return std::int32_t{0};
      };
    case CMD_PMT_PARSER_CHANNEL_UPDATE:
      return [](WPARAM, LPARAM) {
        Engine::OnPlayTimePmtParserChannelUpdate.raise_guarded();
        return std::int32_t{0};
      };
    default: return nullptr;
  }
}

// The routes of the codes whose events other modules own (the OSD, teletext
// and CI events of plugins/), filled by those modules. A constinit table of
// atomics: zero before any static constructor runs, whichever order they run
// in, and read with one acquire load on the engine's thread while a module
// may still be routing on another. A module whose object file is not linked
// into the player routes nothing; its codes get the answer after a failure,
// which is what their handlers answer when nobody subscribes.
constexpr std::uint32_t first_code = CMD_EPG_LINE_UPDATE;
constexpr std::uint32_t last_code = CMD_PMT_PARSER_CHANNEL_UPDATE;
constinit std::array<std::atomic<selvane::engine::detail::notification_handler>, last_code - first_code + 1> routes{};

selvane::engine::detail::notification_handler route_of(std::uint32_t message) {
  if (auto own = own_route(message)) return own;
  if (message < first_code || message > last_code) return nullptr;
  return routes[message - first_code].load(std::memory_order_acquire);
}

// The answer of a message whose handling failed (a payload that could not
// be built, a provider that threw), or that no module routed: what the
// engine gets in every case.
std::int32_t answer_after_failure(std::uint32_t message) {
  // Mute, window and teletext messages get 1 from dispatch() too, so the engine cannot tell a
  // failed handling of them from a successful one.
  switch (message) {
    case CMD_RECEIVE_CHANNEL_LIST:
    case CMD_UPDATE_MUTE_AND_VOLUME:
    case CMD_OSD_WINDOW_HIDE:
    case CMD_TELETEXT_PAGE_UPDATED: return 1;
    default: return 0;
  }
}

std::int32_t answer(std::uint32_t Msg, WPARAM wParam, LPARAM lParam) {
  const auto handler = route_of(Msg);
  if (handler == nullptr) return answer_after_failure(Msg);
  try {
    return handler(wParam, lParam);
  } catch (...) {
    return answer_after_failure(Msg);
  }
}

}  // namespace

// Exceptions must not cross into the engine, which calls this through a plain function pointer;
// both paths therefore end in answer().
std::int32_t SELVANE_STDCALL CmdCallBackProc(std::uint32_t Msg, WPARAM wParam, LPARAM lParam) {
  if (selvane::engine::trace::detail::recording())
    return selvane::engine::trace::detail::record_notification(Msg, wParam, lParam, &answer);
  return answer(Msg, wParam, lParam);
}

}  // namespace SelvaneEngine

namespace selvane::engine::detail {

bool route_notification(std::uint32_t code, notification_handler handler) noexcept {
  if (code < SelvaneEngine::first_code || code > SelvaneEngine::last_code || SelvaneEngine::own_route(code) != nullptr)
    return false;
  SelvaneEngine::routes[code - SelvaneEngine::first_code].store(handler, std::memory_order_release);
  return true;
}

}  // namespace selvane::engine::detail
