#pragma once

/// @file
/// The channel: its object form, its language streams and the 884-byte
/// record in which the engine and the channel database both carry it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/model/channel_id.hpp"
#include "selvane/model/language_id.hpp"

namespace ChListFormat {

#pragma pack(push, 1)
/// One stream slot of a channel record, 12 bytes.
struct TChannelLngStream {
  std::int8_t StreamType;  ///< low 8 bits written; read sign-extended
  std::int8_t SubType;
  char LanguageID[4];  ///< the code as a zero-terminated ANSI string; CA: provider id
  std::int16_t composition_page_id_PageNumber;
  std::int16_t ancillary_page_id_MagazineNumber;
  std::int16_t Pid;
};
static_assert(sizeof(TChannelLngStream) == 12);
static_assert(offsetof(TChannelLngStream, StreamType) == 0);
static_assert(offsetof(TChannelLngStream, SubType) == 1);
static_assert(offsetof(TChannelLngStream, LanguageID) == 2);
static_assert(offsetof(TChannelLngStream, composition_page_id_PageNumber) == 6);
static_assert(offsetof(TChannelLngStream, ancillary_page_id_MagazineNumber) == 8);
static_assert(offsetof(TChannelLngStream, Pid) == 10);

/// The channel record, 884 bytes: what the engine takes and hands out, and
/// what "Channels.dat" stores one after another.
struct TChannelInfoStruct {
  static constexpr std::size_t stream_slots = 40;

  std::uint16_t Length;  ///< always written as 884
  std::uint16_t TID;
  std::uint16_t SID;
  std::uint16_t SatPosition;
  std::uint16_t LNB;
  std::uint16_t NID;
  std::uint16_t PCR;
  std::int32_t Frequency;
  selvane::packed::wide_text<64> Caption;
  selvane::packed::wide_text<32> ServiceLabel;
  selvane::packed::wide_text<32> ProviderLabel;
  selvane::packed::wide_text<32> NetworkName;
  std::uint16_t VideoPID;
  std::uint16_t TeletextPID;
  std::uint16_t PCR_PID;
  std::uint16_t PMT_PID;
  std::uint16_t ECM_PID;
  std::int8_t ServiceStatus;
  TChannelLngStream LngStreams[stream_slots];
  std::int8_t LngStreamCount;
  std::int8_t CurrentAudio;
  std::int8_t CurrentSubtitle;
  std::uint8_t ChannelMask;
  std::int32_t SymbolRate;
  std::uint32_t Qam;
  std::int32_t IsVertPol;  ///< 1 or 0 written; non-zero reads true
  std::int8_t Quality;
  std::int8_t Level;
  std::int32_t ChannelNumber;
  std::int32_t IsCanUpdate;  ///< 1 or 0 written; non-zero reads true
  std::uint32_t Ratio;
  std::uint8_t AdultChannel;
  std::uint8_t bIsAvcVideo;
  std::uint8_t Reserved[2];
  TDeviceID DevID;
  std::uint8_t bIsDVB_S2;
  std::int8_t FEC;
  std::uint32_t MulticastGroup;
  std::uint16_t Port;
};
#pragma pack(pop)
static_assert(sizeof(TChannelInfoStruct) == 884);
static_assert(offsetof(TChannelInfoStruct, Length) == 0);
static_assert(offsetof(TChannelInfoStruct, TID) == 2);
static_assert(offsetof(TChannelInfoStruct, SID) == 4);
static_assert(offsetof(TChannelInfoStruct, SatPosition) == 6);
static_assert(offsetof(TChannelInfoStruct, LNB) == 8);
static_assert(offsetof(TChannelInfoStruct, NID) == 10);
static_assert(offsetof(TChannelInfoStruct, PCR) == 12);
static_assert(offsetof(TChannelInfoStruct, Frequency) == 14);
static_assert(offsetof(TChannelInfoStruct, Caption) == 18);
static_assert(offsetof(TChannelInfoStruct, ServiceLabel) == 146);
static_assert(offsetof(TChannelInfoStruct, ProviderLabel) == 210);
static_assert(offsetof(TChannelInfoStruct, NetworkName) == 274);
static_assert(offsetof(TChannelInfoStruct, VideoPID) == 338);
static_assert(offsetof(TChannelInfoStruct, TeletextPID) == 340);
static_assert(offsetof(TChannelInfoStruct, PCR_PID) == 342);
static_assert(offsetof(TChannelInfoStruct, PMT_PID) == 344);
static_assert(offsetof(TChannelInfoStruct, ECM_PID) == 346);
static_assert(offsetof(TChannelInfoStruct, ServiceStatus) == 348);
static_assert(offsetof(TChannelInfoStruct, LngStreams) == 349);
static_assert(offsetof(TChannelInfoStruct, LngStreamCount) == 829);
static_assert(offsetof(TChannelInfoStruct, CurrentAudio) == 830);
static_assert(offsetof(TChannelInfoStruct, CurrentSubtitle) == 831);
static_assert(offsetof(TChannelInfoStruct, ChannelMask) == 832);
static_assert(offsetof(TChannelInfoStruct, SymbolRate) == 833);
static_assert(offsetof(TChannelInfoStruct, Qam) == 837);
static_assert(offsetof(TChannelInfoStruct, IsVertPol) == 841);
static_assert(offsetof(TChannelInfoStruct, Quality) == 845);
static_assert(offsetof(TChannelInfoStruct, Level) == 846);
static_assert(offsetof(TChannelInfoStruct, ChannelNumber) == 847);
static_assert(offsetof(TChannelInfoStruct, IsCanUpdate) == 851);
static_assert(offsetof(TChannelInfoStruct, Ratio) == 855);
static_assert(offsetof(TChannelInfoStruct, AdultChannel) == 859);
static_assert(offsetof(TChannelInfoStruct, bIsAvcVideo) == 860);
static_assert(offsetof(TChannelInfoStruct, Reserved) == 861);
static_assert(offsetof(TChannelInfoStruct, DevID) == 863);
static_assert(offsetof(TChannelInfoStruct, bIsDVB_S2) == 876);
static_assert(offsetof(TChannelInfoStruct, FEC) == 877);
static_assert(offsetof(TChannelInfoStruct, MulticastGroup) == 878);
static_assert(offsetof(TChannelInfoStruct, Port) == 882);

}  // namespace ChListFormat

namespace SelvaneEngine {

/// Kinds of language stream. There is no constant 0.
enum class EStreamTypes : std::int32_t {
  EST_AUDIO = 1,
  EST_SUBTITLE = 2,
  EST_TELETEXT_PAGE = 3,
  EST_AC3_AUDIO = 4,
  EST_CA_SYSTEM = 5,
  EST_SELVANE_BIN = 6,
};

enum class EChannelType : std::int32_t { Tv = 0, Radio = 1, Other = 2 };

/// Icons of channel lists.
enum class EImageIndex : std::int32_t {
  Node = 0,
  VideoFree = 1,
  VideoScrambled = 2,
  RadioFree = 3,
  RadioScrambled = 4,
  OtherFree = 5,
  OtherScrambled = 6,
};

/// Forward error correction rates, numbered in this order (not by rate).
enum class EFecValues : std::int32_t {
  FEC_AUTO = 0,
  FEC_1_2 = 1,
  FEC_2_3 = 2,
  FEC_3_4 = 3,
  FEC_3_5 = 4,
  FEC_4_5 = 5,
  FEC_5_6 = 6,
  FEC_5_11 = 7,
  FEC_7_8 = 8,
  FEC_8_9 = 9,
};

/// One audio, subtitle, teletext or CA stream of a channel: a plain value,
/// all zero when made without arguments. For teletext pages the two page
/// fields hold the page and magazine numbers; for CA entries they hold the
/// EMM and CA type, m_Pid the ECM and the language the provider id.
class CChannelLngStream {
 public:
  EStreamTypes m_StreamType = static_cast<EStreamTypes>(0);
  std::int8_t m_SubType = 0;
  CLanguageID m_LanguageID;
  std::int16_t m_composition_page_id_PageNumber = 0;
  std::int16_t m_ancillary_page_id_MagazineNumber = 0;
  std::int16_t m_Pid = 0;

  /// EST_AUDIO or EST_AC3_AUDIO.
  [[nodiscard]] bool IsAudioStream() const;
  /// EST_SUBTITLE, or a teletext page of subtitle type (2 or 5).
  [[nodiscard]] bool IsSubtitleStream() const;
  /// The three-digit teletext page number; magazine 0 counts as 8.
  [[nodiscard]] std::int32_t GetChannelNumber() const;
  /// Sets page and magazine from a three-digit page number (100 to 899 give
  /// themselves back through GetChannelNumber).
  void SetByNumber(std::int32_t v);
  [[nodiscard]] std::uint16_t GetCaType() const {
    return static_cast<std::uint16_t>(m_ancillary_page_id_MagazineNumber);
  }
  [[nodiscard]] std::uint16_t GetEMM() const {
    return static_cast<std::uint16_t>(m_composition_page_id_PageNumber);
  }
  [[nodiscard]] std::uint16_t GetECM() const { return static_cast<std::uint16_t>(m_Pid); }
  [[nodiscard]] std::uint32_t GetProviderID() const { return m_LanguageID.GetAsUInt(); }

  friend bool operator==(const CChannelLngStream&, const CChannelLngStream&) = default;
};

/// A channel, shared by reference between the application's lists.
class CChannel {
 public:
  using LngStreamArray = std::vector<CChannelLngStream>;

  CChannelID m_ID;
  selvane::Text m_Caption;
  selvane::Text m_ServiceLabel;
  selvane::Text m_ProviderLabel;
  selvane::Text m_NetworkName;
  std::uint16_t m_VideoPID = 0;  ///< above 16: the channel carries video
  std::uint16_t m_TeletextPID = 0;
  std::uint16_t m_PCR_PID = 0;
  std::uint16_t m_PMT_PID = 0;
  std::uint16_t m_ECM_PID = 0;
  /// The streams, or none. The record cannot tell none from empty: both are
  /// written with a count of 0, which reads back as none.
  std::shared_ptr<LngStreamArray> m_LngStreams;
  std::int8_t m_CurrentAudio = 0;  ///< index into m_LngStreams; negative for none
  std::int8_t m_CurrentSubtitle = 0;
  std::uint8_t m_ChannelMask = 0;  ///< carried unchanged
  std::int32_t m_SymbolRate = 0;
  std::uint32_t m_Qam = 0;
  bool m_IsVertPol = false;
  bool m_bIsDVB_S2 = false;
  EFecValues m_FEC = EFecValues::FEC_AUTO;
  std::int8_t m_Quality = 0;
  std::int8_t m_Level = 0;
  std::int8_t m_ServiceStatus = 0;  ///< bit 0: scrambled
  std::int32_t m_ChannelNumber = 0;
  bool m_IsCanUpdate = false;
  std::uint32_t m_Ratio = 0;
  bool m_AdultChannel = false;
  bool m_bIsAvcVideo = false;
  std::int32_t m_Port = 0;  ///< the record keeps the low 16 bits
  std::int32_t m_Tag = 0;   ///< the application's own; never in the record

  /// An empty channel: no texts, quality and level 100, everything else 0.
  CChannel();
  explicit CChannel(const CChannelID& id);
  /// Library-internal: every field from the record; m_Tag 0.
  explicit CChannel(const ChListFormat::TChannelInfoStruct* st);

  /// Takes over every field of `channel` but m_Tag, and the caption only
  /// when bIncludeCaption is true. The stream array is shared, not copied.
  void Assign(const CChannel& channel, bool bIncludeCaption);

  /// Other without a stream array; Tv with a video PID above 16; Radio when
  /// the current audio names an audio stream; Other otherwise.
  [[nodiscard]] EChannelType GetChannelType() const;
  [[nodiscard]] EImageIndex GetImageIndex() const;

  void SetScrambled(bool b);
  [[nodiscard]] bool IsScrambled() const { return (m_ServiceStatus & 1) != 0; }

  /// Satellite positions of the Dish Network: 2120, 2985, 2390, 2410, 2500,
  /// 2751, 2830.
  [[nodiscard]] static bool IsDishNetwork2(std::int32_t idp);
  [[nodiscard]] bool IsDishNetwork2() const { return IsDishNetwork2(m_ID.m_SatPosition); }

  /// PID of the audio stream to play: the current audio stream when it is
  /// one, else the first audio stream after it or from the start; -1 when
  /// there is none.
  [[nodiscard]] std::int32_t GetAudioPid() const;
  /// Whether the current audio stream is AC-3.
  [[nodiscard]] bool IsAc3() const;

  /// True for no text, the empty text and names starting with "noname ".
  [[nodiscard]] static bool IsEmptyName(const selvane::Text& s);

  /// Library-internal.
  void ResetFields();
  void ToEngineFormat(ChListFormat::TChannelInfoStruct* dest) const;
  void FromEngineFormat(const ChListFormat::TChannelInfoStruct* st);

 private:
  /// The current audio stream, or null.
  [[nodiscard]] const CChannelLngStream* current_audio_stream() const;
};

}  // namespace SelvaneEngine
