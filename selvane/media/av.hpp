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

#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {

class CChannel;

/// The role of a media filter in the engine's playback graph.
enum class EDsFilterType : std::int32_t {
  AudioRender = 0,
  AudioAc3 = 1,
  AudioMpa = 2,
  VideoMpeg2 = 3,
  VideoH264 = 4,
  AudioLines = 5,
};

#pragma pack(push, 1)

/// The engine's buffer state, 22 bytes.
struct TBuffersStatus {
  std::uint8_t Reserved[4];  ///< zero going in; never read
  std::int32_t TsBuffer;
  std::int32_t Cache;
  std::int32_t CacheErrors;
  std::int32_t MultiplexorErrors;
  std::uint8_t bIsSyncRecord;
  std::uint8_t bIsDisabledVideoDecoder;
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
  std::uint32_t Size;
  std::uint8_t bCrypted;
  std::uint8_t bNoKey;
  std::uint8_t bTrafficPressent;
  std::uint8_t bMpeg2Sync;
  std::uint8_t bGraphRunning;
};
static_assert(sizeof(TMediaChannelStatus) == 9);
static_assert(offsetof(TMediaChannelStatus, Size) == 0);
static_assert(offsetof(TMediaChannelStatus, bCrypted) == 4);
static_assert(offsetof(TMediaChannelStatus, bNoKey) == 5);
static_assert(offsetof(TMediaChannelStatus, bTrafficPressent) == 6);
static_assert(offsetof(TMediaChannelStatus, bMpeg2Sync) == 7);
static_assert(offsetof(TMediaChannelStatus, bGraphRunning) == 8);

/// The settings of the audio and video output, 3943 bytes. GUID fields hold a
/// Windows GUID in its memory layout.
struct TAVSettings {
  enum class ESoundControl : std::int32_t { SB_CARD = 0, SAT_CARD = 1, FILTER = 2 };
  enum class EDirectDrawMode : std::int32_t { DD_EM_DISABLE = 0, DD_EM_ENABLE_IF_NEED = 1, DD_EM_ENABLE = 2 };
  enum class ERenderType : std::int32_t {
    VRT_VR = 0, VRT_VMR = 1, VRT_VMR9 = 2, VRT_ByGraph = 3, VRT_ByCodec = 4, VRT_Pelk = 5, VRT_VMRx = 255,
  };
  enum class ELetterBox : std::int32_t { LBM_NONE = 0, LBM_4_3 = 1, LBM_16_9 = 2, LBM_16_10 = 3 };

  std::int32_t Volume;
  std::uint8_t Mute;
  ESoundControl SoundControl;
  std::uint32_t LineID;
  EDirectDrawMode VideoOnMonitor;
  std::uint8_t Brightness;
  std::uint8_t Contrast;
  std::uint8_t Saturation;
  std::int64_t TsBufferSize;
  std::int64_t MinCacheSize;
  std::int32_t CacheSize;
  selvane::packed::wide_text<1000> TsFileName;
  std::uint8_t bInMemory;
  std::uint8_t Flag2041;  ///< no setting of its own; always written as 1
  selvane::packed::wide_text<200> VideoGraph;
  selvane::packed::wide_text<200> VideoAC3Graph;
  selvane::packed::wide_text<200> VideoAvcGraph;
  selvane::packed::wide_text<200> RadioGraph;
  ERenderType VrType;
  ELetterBox LetterBoxMode;
  std::int32_t MaxRecordSpeed;
  std::int32_t TopBottomBorder;
  std::int32_t LeftRightBorder;
  std::uint8_t bCustomGraphMode;
  GUID AudioRenderID;
  selvane::packed::wide_text<100> AudioRenderName;
  GUID VideoMpeg2Guid;
  GUID VideoH264Guid;
  GUID AudioMpaGuid;
  GUID AudioAc3Guid;
};
static_assert(sizeof(GUID) == 16);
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
  enum class EType : std::int32_t {
    AudioRender = 0, AudioAc3 = 1, AudioMpa = 2, VideoMpeg2 = 3, VideoH264 = 4, AudioLines = 5,
  };

  selvane::packed::wide_text<50> Name;
  GUID ID;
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
    std::int32_t m_TsBuffer = 0;
    std::int32_t m_Cache = 0;
    std::int32_t m_CacheErrors = 0;
    std::int32_t m_MultiplexorErrors = 0;
    bool m_bIsSyncRecord = false;
    bool m_bIsDisabledVideoDecoder = false;
  };

  /// The state of the channel being played.
  class CMediaChannelStatus {
   public:
    bool m_bCrypted = false;
    bool m_bNoKey = false;
    bool m_bTrafficPressent = false;
    bool m_bMpeg2Sync = false;
    bool m_bGraphRunning = false;
  };

  /// How the sound is controlled.
  enum class ESoundCOntrol : std::int32_t { SB_CARD = 0, SAT_CARD = 1, FILTER = 2 };
  /// Video on the monitor.
  enum class EDD_ENABLE_MODE : std::int32_t { DD_EM_DISABLE = 0, DD_EM_ENABLE_IF_NEED = 1, DD_EM_ENABLE = 2 };
  /// The video renderer.
  enum class ERenderType : std::int32_t {
    VRT_VR = 0, VRT_VMR = 1, VRT_VMR9 = 2, VRT_ByGraph = 3, VRT_ByCodec = 4, VRT_Pelk = 5, VRT_VMRx = 255,
  };
  /// The letterbox mode.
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

    /// Library-internal.
    void FromGuid(const GUID* guid);
    void ToGuid(GUID* guid) const;

    friend bool operator==(const CDsFilterID&, const CDsFilterID&) = default;

   private:
    std::uint64_t m_IDLo = 0;  ///< bytes 0-7 of the GUID
    std::uint64_t m_IDHi = 0;  ///< bytes 8-15
  };

  /// One filter the engine offers: no name and a zero identity when made
  /// without arguments.
  class CDsFilterInfo {
   public:
    selvane::Text m_Name;
    CDsFilterID m_ID;
  };

  /// The output's settings as one object. Made without arguments it has zero
  /// numbers, false flags, no texts and no m_AudioRender; the objects that
  /// GetSettings and GetDefaultSettings give have every text and
  /// m_AudioRender.
  class CSettings {
   public:
    std::int32_t m_Volume = 0;
    bool m_Mute = false;
    ESoundCOntrol m_SoundControl = ESoundCOntrol::SB_CARD;
    std::uint32_t m_LineID = 0;
    EDD_ENABLE_MODE m_VideoOnMonitor = EDD_ENABLE_MODE::DD_EM_DISABLE;
    std::int32_t m_dwBrightness = 0;  ///< the record keeps the low 8 bits
    std::int32_t m_dwContrast = 0;    ///< the record keeps the low 8 bits
    std::int32_t m_dwSaturation = 0;  ///< the record keeps the low 8 bits
    std::int64_t m_TsBufferSize = 0;
    std::int64_t m_MinCacheSize = 0;
    std::int32_t m_CacheSize = 0;
    selvane::Text m_TsFileName;  ///< at most 999 characters reach the engine
    bool m_bInMemory = false;
    selvane::Text m_VideoGraph;     ///< at most 199 characters reach the engine
    selvane::Text m_VideoAC3Graph;  ///< likewise
    selvane::Text m_VideoAvcGraph;  ///< likewise
    selvane::Text m_RadioGraph;     ///< likewise
    ERenderType m_VrType = ERenderType::VRT_VR;
    ELetterBox m_LetterBoxMode = ELetterBox::LBM_NONE;
    std::int32_t m_MaxRecordSpeed = 0;
    std::int32_t m_TopBottomBorder = 0;
    std::int32_t m_LeftRightBorder = 0;
    std::shared_ptr<CDsFilterInfo> m_AudioRender;  ///< name at most 99 characters
    bool m_bCustomGraphMode = false;
    CDsFilterID m_AudioMpaGuid;
    CDsFilterID m_AudioAc3Guid;
    CDsFilterID m_VideoMpeg2Guid;
    CDsFilterID m_VideoH264Guid;

    CSettings() = default;

    /// Library-internal. ToEngine writes every field into `rec` and 1 into
    /// the byte at 2041; no text and no m_AudioRender write empty texts and a
    /// zero identity. FromEngine reads every field from `rec` (the byte at
    /// 2041 excepted) and makes every text and m_AudioRender present.
    void ToEngine(TAVSettings* rec) const;
    void FromEngine(const TAVSettings* rec);
  };

  /// The engine's answers, unchanged.
  [[nodiscard]] static bool IsStarted();
  [[nodiscard]] static bool GetMute();
  [[nodiscard]] static std::int32_t GetVolume();
  [[nodiscard]] static bool IsGraphInited();

  /// `needSave` asks the engine to store the value in its settings too.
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

  static void SetSyncRecordMode(bool sync);
  static void SetDisableVideoDecoderMode(bool disable);
  /// Passes a system command of the application's main window to the engine.
  static void MainWindowSysCommand(std::uint32_t cmd);

  /// A new snapshot of the played channel's state, or none when the engine
  /// reports failure.
  [[nodiscard]] static std::shared_ptr<CMediaChannelStatus> GetChannelStatus();

  /// The engine's current or default settings, a new object; zeros, empty
  /// texts and an audio renderer with the empty name for what the engine does
  /// not write.
  [[nodiscard]] static CSettings GetSettings();
  [[nodiscard]] static CSettings GetDefaultSettings();
  /// Hands the settings to the engine; `settings` is not changed.
  static void SetSettings(const CSettings& settings);

  /// New entries for the filters the engine offers for the role `type` (at
  /// most 100), in the engine's order; empty when it offers none.
  [[nodiscard]] static std::vector<std::shared_ptr<CDsFilterInfo>> EnumDsFilters(EDsFilterType type);
};

}  // namespace SelvaneEngine
