// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Audio and video output of the engine: volume and mute, the audio stream of
/// a channel, picture values, buffer and channel state, a few switches of the
/// playback graph, and the output's settings record with the media filters
/// the engine offers for each role of its graph.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "selvane/core/handles.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"

namespace SelvaneEngine {

class CChannel;

/// The role of a media filter in the engine's playback graph.
enum class EDsFilterType : std::int32_t {
  AudioRender = 0,  ///< audio renderers, for AV::CSettings::m_AudioRender
  AudioAc3 = 1,     ///< AC-3 audio decoders, for m_AudioAc3Guid
  AudioMpa = 2,     ///< MPEG audio decoders, for m_AudioMpaGuid
  VideoMpeg2 = 3,   ///< MPEG-2 video decoders, for m_VideoMpeg2Guid
  VideoH264 = 4,    ///< H.264 video decoders, for m_VideoH264Guid
  AudioLines = 5,   ///< audio lines
};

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

/// The audio and video output. Static members only; every call asks the
/// engine afresh and is meant for a started engine.
class AV {
 public:
  AV() = delete;

  /// The buffer state, the engine's figures unscaled.
  class CBuffersStatus {
   public:
    std::int32_t m_TsBuffer = 0;           ///< state of the transport stream buffer
    std::int32_t m_Cache = 0;              ///< state of the cache
    std::int32_t m_CacheErrors = 0;        ///< cache errors counted
    std::int32_t m_MultiplexorErrors = 0;  ///< multiplexer errors counted
    bool m_bIsSyncRecord = false;          ///< sync-record mode is on (SetSyncRecordMode)
    bool m_bIsDisabledVideoDecoder = false;  ///< the video decoder is off (SetDisableVideoDecoderMode)
  };

  /// The state of the channel being played.
  class CMediaChannelStatus {
   public:
    bool m_bCrypted = false;          ///< the channel is scrambled
    bool m_bNoKey = false;            ///< no key is available to descramble it
    bool m_bTrafficPressent = false;  ///< stream data is arriving
    bool m_bMpeg2Sync = false;        ///< the MPEG-2 stream is in sync
    bool m_bGraphRunning = false;     ///< the playback graph is running
  };

  /// How the sound is controlled: by the sound card (`SB_CARD`), by the
  /// receiving card (`SAT_CARD`) or by a filter of the graph (`FILTER`).
  enum class ESoundCOntrol : std::int32_t { SB_CARD = 0, SAT_CARD = 1, FILTER = 2 };
  /// Video on the monitor: never (`DD_EM_DISABLE`), when needed
  /// (`DD_EM_ENABLE_IF_NEED`) or always (`DD_EM_ENABLE`).
  enum class EDD_ENABLE_MODE : std::int32_t { DD_EM_DISABLE = 0, DD_EM_ENABLE_IF_NEED = 1, DD_EM_ENABLE = 2 };
  /// The video renderer, by the engine's numbers (`VRT_VMRx` is 255, not 6);
  /// a number without a constant passes through unchanged.
  enum class ERenderType : std::int32_t {
    VRT_VR = 0, VRT_VMR = 1, VRT_VMR9 = 2, VRT_ByGraph = 3, VRT_ByCodec = 4, VRT_Pelk = 5, VRT_VMRx = 255,
  };
  /// The letterbox mode: none, or the picture shape 4:3, 16:9 or 16:10.
  enum class ELetterBox : std::int32_t { LBM_NONE = 0, LBM_4_3 = 1, LBM_16_9 = 2, LBM_16_10 = 3 };

  /// The identity of a media filter: the 16 bytes of its GUID as two
  /// little-endian halves. A plain value, zero when made without arguments.
  class CDsFilterID {
   public:
    /// True when all 16 bytes agree.
    [[nodiscard]] bool Compare(const CDsFilterID& other) const {
      return m_IDLo == other.m_IDLo && m_IDHi == other.m_IDHi;
    }
    /// The GUID's first field: its first four bytes, least significant first.
    [[nodiscard]] std::uint32_t GetHmID() const { return static_cast<std::uint32_t>(m_IDLo); }

    /// Library-internal: takes the identity from, or writes it into, the 16
    /// bytes of a GUID in its memory layout.
    ///@{
    void FromGuid(const selvane::packed_guid* guid);
    void ToGuid(selvane::packed_guid* guid) const;
    ///@}

    friend bool operator==(const CDsFilterID&, const CDsFilterID&) = default;

   private:
    std::uint64_t m_IDLo = 0;  ///< bytes 0-7 of the GUID
    std::uint64_t m_IDHi = 0;  ///< bytes 8-15
  };

  /// One filter the engine offers: no name and a zero identity when made
  /// without arguments.
  class CDsFilterInfo {
   public:
    selvane::Text m_Name;  ///< the filter's name
    CDsFilterID m_ID;      ///< its identity
  };

  /// The output's settings as one object. Made without arguments it has zero
  /// numbers, false flags, no texts and no m_AudioRender; the objects that
  /// GetSettings and GetDefaultSettings give have every text and
  /// m_AudioRender.
  class CSettings {
   public:
    std::int32_t m_Volume = 0;  ///< volume, on the engine's scale
    bool m_Mute = false;        ///< sound muted
    ESoundCOntrol m_SoundControl = ESoundCOntrol::SB_CARD;  ///< how the sound is controlled
    std::uint32_t m_LineID = 0;  ///< the audio line, the engine's number
    EDD_ENABLE_MODE m_VideoOnMonitor = EDD_ENABLE_MODE::DD_EM_DISABLE;  ///< video on the monitor
    std::int32_t m_dwBrightness = 0;  ///< the record keeps the low 8 bits
    std::int32_t m_dwContrast = 0;    ///< the record keeps the low 8 bits
    std::int32_t m_dwSaturation = 0;  ///< the record keeps the low 8 bits
    std::int64_t m_TsBufferSize = 0;  ///< size of the transport stream buffer, in the engine's units
    std::int64_t m_MinCacheSize = 0;  ///< smallest cache size, in the engine's units
    std::int32_t m_CacheSize = 0;     ///< cache size, in the engine's units
    selvane::Text m_TsFileName;  ///< at most 999 characters reach the engine
    bool m_bInMemory = false;    ///< the stream buffer is held in memory, not in m_TsFileName
    selvane::Text m_VideoGraph;     ///< graph for video channels; at most 199 characters reach the engine
    selvane::Text m_VideoAC3Graph;  ///< graph for video with AC-3 sound; likewise
    selvane::Text m_VideoAvcGraph;  ///< graph for AVC video; likewise
    selvane::Text m_RadioGraph;     ///< graph for radio channels; likewise
    ERenderType m_VrType = ERenderType::VRT_VR;  ///< the video renderer
    ELetterBox m_LetterBoxMode = ELetterBox::LBM_NONE;  ///< the letterbox mode
    std::int32_t m_MaxRecordSpeed = 0;  ///< highest recording speed, in the engine's units
    std::int32_t m_TopBottomBorder = 0;  ///< border at top and bottom of the picture, in the engine's units
    std::int32_t m_LeftRightBorder = 0;  ///< border at left and right, likewise
    std::shared_ptr<CDsFilterInfo> m_AudioRender;  ///< name at most 99 characters; none writes the empty name and a zero identity
    bool m_bCustomGraphMode = false;  ///< custom graph mode
    CDsFilterID m_AudioMpaGuid;    ///< MPEG audio decoder (candidates: EnumDsFilters(EDsFilterType::AudioMpa))
    CDsFilterID m_AudioAc3Guid;    ///< AC-3 audio decoder (EDsFilterType::AudioAc3)
    CDsFilterID m_VideoMpeg2Guid;  ///< MPEG-2 video decoder (EDsFilterType::VideoMpeg2)
    CDsFilterID m_VideoH264Guid;   ///< H.264 video decoder (EDsFilterType::VideoH264)

    /// Zero numbers, false flags, no texts and no m_AudioRender.
    CSettings() = default;

    /// Library-internal. ToEngine writes every field into `rec` and 1 into
    /// the byte at 2041; no text and no m_AudioRender write empty texts and a
    /// zero identity. FromEngine reads every field from `rec` (the byte at
    /// 2041 excepted) and makes every text and m_AudioRender present.
    ///@{
    void ToEngine(TAVSettings* rec) const;
    void FromEngine(const TAVSettings* rec);
    ///@}
  };

  // The queries answer what the engine says, unchanged (false or 0 from an
  // engine that lacks the function). Engine::OnUpdateMuteAndVolume tells
  // when mute or volume changed.

  /// Whether the audio and video output is started.
  [[nodiscard]] static bool IsStarted();
  /// Whether the sound is muted.
  [[nodiscard]] static bool GetMute();
  /// The volume on the engine's own scale.
  [[nodiscard]] static std::int32_t GetVolume();
  /// Whether the playback graph is built.
  [[nodiscard]] static bool IsGraphInited();

  /// Mutes or unmutes. `needSave` asks the engine to store the value in its
  /// settings too.
  static void SetMute(bool v, bool needSave);
  /// The volume on the engine's own scale, neither checked nor scaled.
  static void SetVolume(std::int32_t v, bool needSave);

  /// Plays the audio stream `idx` of `ch` (`idx` and `set_first` go to the
  /// engine unchanged), then takes the engine's current audio stream back
  /// into ch->m_CurrentAudio; no other field changes. With no channel the
  /// engine is not called.
  static void SetAudioChannel(const std::shared_ptr<CChannel>& ch, std::int32_t idx, bool set_first);

  /// Hands the engine the low 8 bits of each value: 256 goes as 0, -1 as 255.
  static void SetPictureParams(std::int32_t Brightness, std::int32_t Contrast, std::int32_t Saturation);

  /// A new snapshot of the buffer state; zeros and false flags for whatever
  /// the engine does not write.
  [[nodiscard]] static CBuffersStatus GetBufferInfo();

  /// Turns the engine's sync-record mode on or off.
  static void SetSyncRecordMode(bool sync);
  /// Turns the video decoder off (true) or on again.
  static void SetDisableVideoDecoderMode(bool disable);
  /// Passes a system command of the application's main window to the engine.
  static void MainWindowSysCommand(std::uint32_t cmd);

  /// A new snapshot of the played channel's state, or none when the engine
  /// reports failure.
  [[nodiscard]] static std::shared_ptr<CMediaChannelStatus> GetChannelStatus();

  /// The engine's current settings, a new object with every text and
  /// m_AudioRender present; zeros, empty texts and an audio renderer with the
  /// empty name for what the engine does not write.
  [[nodiscard]] static CSettings GetSettings();
  /// The engine's default settings, a new object, read as GetSettings reads
  /// the current ones.
  [[nodiscard]] static CSettings GetDefaultSettings();
  /// Hands the settings to the engine; `settings` is not changed. Meant for an
  /// object from GetSettings or GetDefaultSettings: no text goes as the empty
  /// text and no m_AudioRender as the empty name with a zero identity.
  static void SetSettings(const CSettings& settings);

  /// New entries for the filters the engine offers for the role `type` (at
  /// most 100), in the engine's order; empty when it offers none.
  [[nodiscard]] static std::vector<std::shared_ptr<CDsFilterInfo>> EnumDsFilters(EDsFilterType type);
};

}  // namespace SelvaneEngine
