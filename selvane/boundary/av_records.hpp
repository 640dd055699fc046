// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed records of the audio and video output: buffer and channel
/// status, the output settings and the filter list.
/// Byte-packed, little-endian. The facade that uses it includes this
/// header, so a user of the facade sees it as before.

#include <cstddef>
#include <cstdint>

#include "selvane/core/handles.hpp"
#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)

/// The engine's buffer state, 22 bytes.
struct TBuffersStatus {
  std::uint8_t Reserved[4];  ///< zero going in; never read
  std::int32_t TsBuffer;           ///< offset 4: AV::CBuffersStatus::m_TsBuffer
  std::int32_t Cache;              ///< offset 8: m_Cache
  std::int32_t CacheErrors;        ///< offset 12: m_CacheErrors
  std::int32_t MultiplexorErrors;  ///< offset 16: m_MultiplexorErrors
  std::uint8_t bIsSyncRecord;      ///< offset 20: 8-bit boolean, m_bIsSyncRecord
  std::uint8_t bIsDisabledVideoDecoder;  ///< offset 21: 8-bit boolean, m_bIsDisabledVideoDecoder
};
static_assert(sizeof(TBuffersStatus) == 22);
static_assert(offsetof(TBuffersStatus, Reserved) == 0);
static_assert(offsetof(TBuffersStatus, TsBuffer) == 4);
static_assert(offsetof(TBuffersStatus, Cache) == 8);
static_assert(offsetof(TBuffersStatus, CacheErrors) == 12);
static_assert(offsetof(TBuffersStatus, MultiplexorErrors) == 16);
static_assert(offsetof(TBuffersStatus, bIsSyncRecord) == 20);
static_assert(offsetof(TBuffersStatus, bIsDisabledVideoDecoder) == 21);

/// The state of the channel being played, 9 bytes; Size is the record's own.
struct TMediaChannelStatus {
  std::uint32_t Size;  ///< offset 0: the record's size, written as 9 before the call
  std::uint8_t bCrypted;          ///< offset 4: 8-bit boolean, AV::CMediaChannelStatus::m_bCrypted
  std::uint8_t bNoKey;            ///< offset 5: 8-bit boolean, m_bNoKey
  std::uint8_t bTrafficPressent;  ///< offset 6: 8-bit boolean, m_bTrafficPressent
  std::uint8_t bMpeg2Sync;        ///< offset 7: 8-bit boolean, m_bMpeg2Sync
  std::uint8_t bGraphRunning;     ///< offset 8: 8-bit boolean, m_bGraphRunning
};
static_assert(sizeof(TMediaChannelStatus) == 9);
static_assert(offsetof(TMediaChannelStatus, Size) == 0);
static_assert(offsetof(TMediaChannelStatus, bCrypted) == 4);
static_assert(offsetof(TMediaChannelStatus, bNoKey) == 5);
static_assert(offsetof(TMediaChannelStatus, bTrafficPressent) == 6);
static_assert(offsetof(TMediaChannelStatus, bMpeg2Sync) == 7);
static_assert(offsetof(TMediaChannelStatus, bGraphRunning) == 8);

/// The settings of the audio and video output, 3943 bytes. GUID fields hold a
/// Windows GUID in its memory layout. Each field carries the AV::CSettings
/// field of the same name (with `m_`; Brightness, Contrast and Saturation
/// carry m_dwBrightness, m_dwContrast and m_dwSaturation); 8-bit booleans are
/// written as 0 or 1 and read as true when not 0.
struct TAVSettings {
  /// The numbers of AV::ESoundCOntrol, copied unchanged both ways.
  enum class ESoundControl : std::int32_t { SB_CARD = 0, SAT_CARD = 1, FILTER = 2 };
  /// The numbers of AV::EDD_ENABLE_MODE, copied unchanged both ways.
  enum class EDirectDrawMode : std::int32_t { DD_EM_DISABLE = 0, DD_EM_ENABLE_IF_NEED = 1, DD_EM_ENABLE = 2 };
  /// The numbers of AV::ERenderType, copied unchanged both ways.
  enum class ERenderType : std::int32_t {
    VRT_VR = 0, VRT_VMR = 1, VRT_VMR9 = 2, VRT_ByGraph = 3, VRT_ByCodec = 4, VRT_Pelk = 5, VRT_VMRx = 255,
  };
  /// The numbers of AV::ELetterBox, copied unchanged both ways.
  enum class ELetterBox : std::int32_t { LBM_NONE = 0, LBM_4_3 = 1, LBM_16_9 = 2, LBM_16_10 = 3 };

  std::int32_t Volume;                ///< offset 0
  std::uint8_t Mute;                  ///< offset 4: 8-bit boolean
  ESoundControl SoundControl;         ///< offset 5
  std::uint32_t LineID;               ///< offset 9: the audio line
  EDirectDrawMode VideoOnMonitor;     ///< offset 13
  std::uint8_t Brightness;            ///< offset 17: low 8 bits, read as 0 to 255
  std::uint8_t Contrast;              ///< offset 18: likewise
  std::uint8_t Saturation;            ///< offset 19: likewise
  std::int64_t TsBufferSize;          ///< offset 20
  std::int64_t MinCacheSize;          ///< offset 28
  std::int32_t CacheSize;             ///< offset 36
  selvane::packed::wide_text<1000> TsFileName;  ///< offset 40: zero-terminated
  std::uint8_t bInMemory;             ///< offset 2040: 8-bit boolean
  std::uint8_t Flag2041;  ///< offset 2041: no setting of its own; always written as 1
  selvane::packed::wide_text<200> VideoGraph;     ///< offset 2042: zero-terminated
  selvane::packed::wide_text<200> VideoAC3Graph;  ///< offset 2442: zero-terminated
  selvane::packed::wide_text<200> VideoAvcGraph;  ///< offset 2842: zero-terminated
  selvane::packed::wide_text<200> RadioGraph;     ///< offset 3242: zero-terminated
  ERenderType VrType;                 ///< offset 3642
  ELetterBox LetterBoxMode;           ///< offset 3646
  std::int32_t MaxRecordSpeed;        ///< offset 3650
  std::int32_t TopBottomBorder;       ///< offset 3654
  std::int32_t LeftRightBorder;       ///< offset 3658
  std::uint8_t bCustomGraphMode;      ///< offset 3662: 8-bit boolean
  selvane::packed_guid AudioRenderID;                 ///< offset 3663: m_AudioRender's identity
  selvane::packed::wide_text<100> AudioRenderName;  ///< offset 3679: m_AudioRender's name, zero-terminated
  selvane::packed_guid VideoMpeg2Guid;                ///< offset 3879 (the decoders stand in another order than in AV::CSettings)
  selvane::packed_guid VideoH264Guid;                 ///< offset 3895
  selvane::packed_guid AudioMpaGuid;                  ///< offset 3911
  selvane::packed_guid AudioAc3Guid;                  ///< offset 3927
};
static_assert(sizeof(selvane::packed_guid) == 16);
static_assert(sizeof(TAVSettings) == 3943);
static_assert(offsetof(TAVSettings, Volume) == 0);
static_assert(offsetof(TAVSettings, Mute) == 4);
static_assert(offsetof(TAVSettings, SoundControl) == 5);
static_assert(offsetof(TAVSettings, LineID) == 9);
static_assert(offsetof(TAVSettings, VideoOnMonitor) == 13);
static_assert(offsetof(TAVSettings, Brightness) == 17);
static_assert(offsetof(TAVSettings, Contrast) == 18);
static_assert(offsetof(TAVSettings, Saturation) == 19);
static_assert(offsetof(TAVSettings, TsBufferSize) == 20);
static_assert(offsetof(TAVSettings, MinCacheSize) == 28);
static_assert(offsetof(TAVSettings, CacheSize) == 36);
static_assert(offsetof(TAVSettings, TsFileName) == 40);
static_assert(offsetof(TAVSettings, bInMemory) == 2040);
static_assert(offsetof(TAVSettings, Flag2041) == 2041);
static_assert(offsetof(TAVSettings, VideoGraph) == 2042);
static_assert(offsetof(TAVSettings, VideoAC3Graph) == 2442);
static_assert(offsetof(TAVSettings, VideoAvcGraph) == 2842);
static_assert(offsetof(TAVSettings, RadioGraph) == 3242);
static_assert(offsetof(TAVSettings, VrType) == 3642);
static_assert(offsetof(TAVSettings, LetterBoxMode) == 3646);
static_assert(offsetof(TAVSettings, MaxRecordSpeed) == 3650);
static_assert(offsetof(TAVSettings, TopBottomBorder) == 3654);
static_assert(offsetof(TAVSettings, LeftRightBorder) == 3658);
static_assert(offsetof(TAVSettings, bCustomGraphMode) == 3662);
static_assert(offsetof(TAVSettings, AudioRenderID) == 3663);
static_assert(offsetof(TAVSettings, AudioRenderName) == 3679);
static_assert(offsetof(TAVSettings, VideoMpeg2Guid) == 3879);
static_assert(offsetof(TAVSettings, VideoH264Guid) == 3895);
static_assert(offsetof(TAVSettings, AudioMpaGuid) == 3911);
static_assert(offsetof(TAVSettings, AudioAc3Guid) == 3927);

/// One filter of the engine's list, 116 bytes.
struct TDsFilterItem {
  /// The record's own role numbers: those of EDsFilterType, copied unchanged.
  enum class EType : std::int32_t {
    AudioRender = 0, AudioAc3 = 1, AudioMpa = 2, VideoMpeg2 = 3, VideoH264 = 4, AudioLines = 5,
  };

  selvane::packed::wide_text<50> Name;  ///< offset 0: the filter's name, zero-terminated
  selvane::packed_guid ID;                              ///< offset 100: its identity
};
static_assert(sizeof(TDsFilterItem) == 116);
static_assert(offsetof(TDsFilterItem, Name) == 0);
static_assert(offsetof(TDsFilterItem, ID) == 100);

#pragma pack(pop)

}  // namespace SelvaneEngine
