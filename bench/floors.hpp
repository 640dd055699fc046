// SPDX-License-Identifier: MIT
#pragma once

// What the floors of the decoding rows share: the least any reader of the
// engine's records does for a text field and a stream slot.

#include <cstddef>
#include <cstring>
#include <string>

#include "selvane/model/channel.hpp"

namespace selvane::bench {

// A text field as a string: up to its first zero unit, one string of that
// length copied from it.
template <class Field>
std::u16string floor_text(const Field& field) {
  constexpr std::size_t capacity = sizeof field.bytes / 2;
  std::size_t length = 0;
  while (length < capacity && (field.bytes[2 * length] | field.bytes[2 * length + 1]) != 0) ++length;
  std::u16string text(length, u'\0');
  std::memcpy(text.data(), field.bytes, 2 * length);
  return text;
}

// A stream slot of a channel record, each field copied.
template <class Slot>
void floor_stream(const Slot& slot, SelvaneEngine::CChannelLngStream& stream) {
  stream.m_StreamType = static_cast<SelvaneEngine::EStreamTypes>(static_cast<std::int32_t>(slot.StreamType));
  stream.m_SubType = slot.SubType;
  stream.m_LanguageID.FromPChar(slot.LanguageID);
  stream.m_composition_page_id_PageNumber = slot.composition_page_id_PageNumber;
  stream.m_ancillary_page_id_MagazineNumber = slot.ancillary_page_id_MagazineNumber;
  stream.m_Pid = slot.Pid;
}

}  // namespace selvane::bench
