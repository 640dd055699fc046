// SPDX-License-Identifier: MIT
#include "selvane/model/tuning.hpp"

#include "selvane/boundary/binding.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/model/channel.hpp"

namespace SelvaneEngine {

// Carries tuning requests from the model objects to the engine and reads the tuned channel back.
// On the way in, ToEngineFormat fills a record on the stack, its address goes to the engine, and
// the one-byte answer becomes the bool result. On the way back, a new CChannel is built from the
// engine's record.
bool Engine::SetChannel(const std::shared_ptr<CChannel>& channel,
                        const std::shared_ptr<CDiseqTreeItem>& diseqItem) {
  ChListFormat::TChannelInfoStruct channel_rec{};
  TDiseqTreeItem diseq_rec{};
  if (channel) channel->ToEngineFormat(&channel_rec);
  if (diseqItem) diseqItem->ToEngineFormat(&diseq_rec);
  // The two arguments are independent: whichever object is missing goes as a null pointer, not as
  // a zeroed record.
  return selvane::packed::from_bool8(selvane::engine::api().Engine_SetChannel(
      channel ? &channel_rec : nullptr, diseqItem ? &diseq_rec : nullptr));
}

bool Engine::SetTransponder(const CTransponderInfo& tr, const CDiseqTreeItem& id) {
  TTransponderInfo4 transponder_rec;
  tr.ToEngineFormat(&transponder_rec);
  TDiseqTreeItem diseq_rec{};
  id.ToEngineFormat(&diseq_rec);
  return selvane::packed::from_bool8(
      selvane::engine::api().Engine_SetTransponder(&transponder_rec, &diseq_rec));
}

std::shared_ptr<CChannel> Engine::GetCurrentChannel() {
  const ChListFormat::TChannelInfoStruct* current = selvane::engine::api().Engine_GetCurrentChannel();
  if (current == nullptr) return nullptr;
  return std::make_shared<CChannel>(current);
}

}  // namespace SelvaneEngine
