// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed item of the lists that the engine fills (languages, device
/// capabilities, filters).
/// Byte-packed, little-endian. The facades that use them include this
/// header, so a user of a facade sees them as before.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// One item of a list that the engine fills, 408 bytes: the language list,
/// the device capability list and the filter list. The library reads at most
/// as many items as it gave the engine room for, whatever count it answers.
struct TStringItem {
  selvane::packed::wide_text<200> Text;  ///< offset 0: zero-terminated text, 200 code units
  std::int64_t Tag;                      ///< offset 400: meaning given by the list
};
#pragma pack(pop)
static_assert(sizeof(TStringItem) == 408);
static_assert(offsetof(TStringItem, Text) == 0);
static_assert(offsetof(TStringItem, Tag) == 400);

}  // namespace SelvaneEngine
