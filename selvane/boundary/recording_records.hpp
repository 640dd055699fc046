// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed record of the recording settings.
/// Byte-packed, little-endian. The facade that uses it includes this
/// header, so a user of the facade sees it as before.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// The recording settings, 6023 bytes.
struct TRecordSettings {
  /// The record's own format numbers: those of SelvaneEngine::ERecordFormat,
  /// copied unchanged both ways.
  enum class ERecordFormat : std::int32_t { RT_MPEG = 0, RT_PVA = 1, RT_MPA = 2, RT_TS = 3 };

  ERecordFormat RecType;  ///< offset 0: CRecord::CRecordSettings::m_RecType
  selvane::packed::wide_text<1000> Directory1;  ///< offset 4: m_Directory1, zero-terminated
  selvane::packed::wide_text<1000> Directory2;  ///< offset 2004: m_Directory2, zero-terminated
  selvane::packed::wide_text<1000> Directory3;  ///< offset 4004: m_Directory3, zero-terminated
  std::int64_t SplitBySize;     ///< offset 6004: m_SplitBySize
  std::uint8_t bDoSplitBySize;  ///< offset 6012: 8-bit boolean, m_bDoSplitBySize
  std::uint32_t SplitByTime;    ///< offset 6013: m_SplitByTime
  std::uint8_t bDoSplitByTime;  ///< offset 6017: 8-bit boolean, m_bDoSplitByTime
  std::uint32_t MinFileRec;     ///< offset 6018: m_MinFileRec
  std::uint8_t bDoMinFileRec;   ///< offset 6022: 8-bit boolean, m_bDoMinFileRec
};
#pragma pack(pop)
static_assert(sizeof(TRecordSettings) == 6023);
static_assert(offsetof(TRecordSettings, RecType) == 0);
static_assert(offsetof(TRecordSettings, Directory1) == 4);
static_assert(offsetof(TRecordSettings, Directory2) == 2004);
static_assert(offsetof(TRecordSettings, Directory3) == 4004);
static_assert(offsetof(TRecordSettings, SplitBySize) == 6004);
static_assert(offsetof(TRecordSettings, bDoSplitBySize) == 6012);
static_assert(offsetof(TRecordSettings, SplitByTime) == 6013);
static_assert(offsetof(TRecordSettings, bDoSplitByTime) == 6017);
static_assert(offsetof(TRecordSettings, MinFileRec) == 6018);
static_assert(offsetof(TRecordSettings, bDoMinFileRec) == 6022);

}  // namespace SelvaneEngine
