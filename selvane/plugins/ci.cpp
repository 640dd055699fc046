// SPDX-License-Identifier: MIT
#include "selvane/plugins/ci.hpp"

#include "selvane/boundary/binding.hpp"

namespace SelvaneEngine {

using selvane::packed::from_bool8;
using selvane::packed::to_bool8;

bool CI::IsCiEnabled() { return from_bool8(selvane::engine::api().Device_CI_IsEnabled()); }

void CI::EnableCI(bool enable) { selvane::engine::api().Device_CI_Enable(to_bool8(enable)); }

bool CI::OpenMenu(std::int32_t slot) { return from_bool8(selvane::engine::api().Device_CI_OpenMenu(slot)); }

void CI::CloseMenu(std::int32_t slot) { selvane::engine::api().Device_CI_CloseMenu(slot); }

bool CI::Answer(std::int32_t slot, std::int32_t imenu, const selvane::Text& s) {
  // The pointer borrows from `s`, and an empty text still arrives as a non-null pointer.
  return from_bool8(selvane::engine::api().Device_CI_Answer(slot, imenu, s ? s->c_str() : nullptr));
}

}  // namespace SelvaneEngine
