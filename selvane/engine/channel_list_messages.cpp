// SPDX-License-Identifier: MIT
// Channel lists between the engine and the application: the engine hands
// one over (message 1156) or takes one (message 1162, a count request and
// then a fetch into a buffer of the engine's).

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification_handlers.hpp"
#include "selvane/model/channel.hpp"

namespace selvane::detail {
namespace {

using SelvaneEngine::CChannel;
using SelvaneEngine::Engine;
using SelvaneEngine::ESubListType;
using ChListFormat::TChannelInfoStruct;
using channel_list = std::vector<std::shared_ptr<CChannel>>;

// What the engine's last count request was answered. A fetch carries no
// capacity: the engine sized its buffer from that answer, so a list that
// has grown since must not be written whole. The only state the dispatcher
// keeps between messages.
std::atomic<std::int32_t> last_count{0};

// List kinds as a count request names them.
std::optional<ESubListType> counted_kind(std::uint32_t code) {
  switch (code) {
    case 0: return ESubListType::All;
    case 1: return ESubListType::RadioAndTV;
    case 2: return ESubListType::Transponder;
    case 4: return ESubListType::CurrentChannelList;
    default: return std::nullopt;
  }
}

// List kinds as a fetch request names them.
std::optional<ESubListType> fetched_kind(std::uint32_t code) {
  switch (code) {
    case 1: return ESubListType::All;
    case 2: return ESubListType::Transponder;
    case 4: return ESubListType::CurrentChannelList;
    default: return std::nullopt;
  }
}

// The application's list of that kind, or none.
std::optional<channel_list> requested_list(ESubListType kind) {
  auto answer = Engine::OnGetChannelList.raise_guarded(kind);
  if (!answer) return std::nullopt;
  return std::move(*answer);
}

// Null entries are not channels: they are neither counted nor written.
std::int32_t channel_count(const std::optional<channel_list>& list) {
  std::int32_t count = 0;
  if (list)
    for (const auto& channel : *list) count += channel != nullptr ? 1 : 0;
  return count;
}

}  // namespace

std::int32_t receive_channel_list(WPARAM wParam) {
  const auto* record = record_at<const TChannelInfoStruct>(wParam);
  if (record == nullptr) return 0;
  channel_list list;
  // The first record whose signed Length is not above 0 ends the sequence.
  for (; static_cast<std::int16_t>(record->Length) > 0; ++record)
    list.push_back(std::make_shared<CChannel>(record));
  Engine::OnReceiveChannelList.raise_guarded(list);
  return 1;
}

std::int32_t channel_list_request(WPARAM wParam, LPARAM lParam) {
  if (value32(wParam) == 0) {
    const auto kind = counted_kind(value32(lParam));
    const std::int32_t count = kind ? channel_count(requested_list(*kind)) : 0;
    last_count.store(count);
    return count;
  }
  const auto kind = fetched_kind(value32(wParam));
  if (!kind) return 0;
  // The room is the answer this fetch follows, taken before a subscriber
  // runs: one that calls into the engine may make it count another list.
  const std::int32_t room = last_count.load();
  const auto list = requested_list(*kind);
  auto* buffer = record_at<TChannelInfoStruct>(lParam);
  if (!list || buffer == nullptr) return 0;
  std::int32_t written = 0;
  for (const auto& channel : *list) {
    if (written >= room) break;
    if (channel == nullptr) continue;
    // Each record is written in place; ToEngineFormat sets every byte.
    channel->ToEngineFormat(buffer + written);
    ++written;
  }
  return written;
}

}  // namespace selvane::detail
