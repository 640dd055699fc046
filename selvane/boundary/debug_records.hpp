// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed record of the media properties that Debug reads.
/// Byte-packed, little-endian. The facade that uses it includes this
/// header, so a user of the facade sees it as before.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// The properties of the media being played, 884 bytes; only the engine
/// writes it.
struct TMediaProperties2 {
  std::int32_t Width;   ///< offset 0: CMediaProperties::m_Width
  std::int32_t Height;  ///< offset 4: m_Height
  selvane::packed::wide_text<10> FrameRate;  ///< offset 8: m_FrameRate, zero-terminated unless it fills the field
  selvane::packed::wide_text<20> Ratio;      ///< offset 28: m_Ratio, likewise
  std::int32_t VideoBitrate;  ///< offset 68: m_VideoBitrate
  std::int32_t AudioBitrare;  ///< offset 72: m_AudioBitrare
  selvane::packed::wide_text<200> AudioFormat;  ///< offset 76: m_AudioFormat, zero-terminated unless it fills the field
  selvane::packed::wide_text<200> RenderMode;   ///< offset 476: m_RenderMode, likewise
  std::int32_t WidthAfterCut;   ///< offset 876: m_WidthAfterCut
  std::int32_t HeightAfterCut;  ///< offset 880: m_HeightAfterCut
};
#pragma pack(pop)
static_assert(sizeof(TMediaProperties2) == 884);
static_assert(offsetof(TMediaProperties2, Width) == 0);
static_assert(offsetof(TMediaProperties2, Height) == 4);
static_assert(offsetof(TMediaProperties2, FrameRate) == 8);
static_assert(offsetof(TMediaProperties2, Ratio) == 28);
static_assert(offsetof(TMediaProperties2, VideoBitrate) == 68);
static_assert(offsetof(TMediaProperties2, AudioBitrare) == 72);
static_assert(offsetof(TMediaProperties2, AudioFormat) == 76);
static_assert(offsetof(TMediaProperties2, RenderMode) == 476);
static_assert(offsetof(TMediaProperties2, WidthAfterCut) == 876);
static_assert(offsetof(TMediaProperties2, HeightAfterCut) == 880);

}  // namespace SelvaneEngine
