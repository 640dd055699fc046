// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed record of one programme event of the EPG stream.
/// Byte-packed, little-endian. The facade that uses it includes this
/// header, so a user of the facade sees it as before.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// One programme event as the engine streams it, 4642 bytes. Only read.
struct EPGEventEngine {
  static constexpr std::uint32_t record_size = 4642;  ///< the record's size in bytes

  std::uint32_t Size;  ///< offset 0: must be record_size
  std::uint8_t Reserved[8];  ///< the engine's; not read
  std::int64_t Time;  ///< offset 12: the start, a FILETIME count, UTC
  std::int64_t Duration;  ///< offset 20: 100-ns units
  selvane::packed::wide_text<257> Caption;  ///< offset 28: the title, zero-terminated unless it fills the field
  selvane::packed::wide_text<2050> Text;    ///< offset 542: the description, likewise
};
#pragma pack(pop)
static_assert(sizeof(EPGEventEngine) == EPGEventEngine::record_size);
static_assert(offsetof(EPGEventEngine, Size) == 0);
static_assert(offsetof(EPGEventEngine, Reserved) == 4);
static_assert(offsetof(EPGEventEngine, Time) == 12);
static_assert(offsetof(EPGEventEngine, Duration) == 20);
static_assert(offsetof(EPGEventEngine, Caption) == 28);
static_assert(offsetof(EPGEventEngine, Text) == 542);

}  // namespace SelvaneEngine
