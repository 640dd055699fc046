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

#include "selvane/boundary/av_records.hpp"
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
