// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The channel: its object form, its language streams and the 884-byte
/// record in which the engine and the channel database both carry it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "selvane/boundary/channel_records.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/model/channel_id.hpp"
#include "selvane/model/language_id.hpp"

namespace SelvaneEngine {

/// Kinds of language stream. There is no constant 0.
enum class EStreamTypes : std::int32_t {
  EST_AUDIO = 1,          ///< an audio stream
  EST_SUBTITLE = 2,       ///< a subtitle stream
  EST_TELETEXT_PAGE = 3,  ///< a teletext page (subtitle pages have sub-kind 2 or 5)
  EST_AC3_AUDIO = 4,      ///< an AC-3 audio stream
  EST_CA_SYSTEM = 5,      ///< a CA system entry
  EST_SELVANE_BIN = 6,    ///< a binary stream (the engine's own kind)
};

/// Kinds of channel, as CChannel::GetChannelType tells them: `Tv` (0), a
/// channel with video; `Radio` (1), audio without video; `Other` (2),
/// anything else.
enum class EChannelType : std::int32_t { Tv = 0, Radio = 1, Other = 2 };

/// Icons of channel lists. CChannel::GetImageIndex gives 1 to 6.
enum class EImageIndex : std::int32_t {
  Node = 0,            ///< a node of the application's tree
  VideoFree = 1,       ///< TV, free to air
  VideoScrambled = 2,  ///< TV, scrambled
  RadioFree = 3,       ///< radio, free to air
  RadioScrambled = 4,  ///< radio, scrambled
  OtherFree = 5,       ///< other channel, free to air
  OtherScrambled = 6,  ///< other channel, scrambled
};

/// Forward error correction rates, numbered in this order (not by rate).
enum class EFecValues : std::int32_t {
  FEC_AUTO = 0,  ///< automatic
  FEC_1_2 = 1,   ///< 1/2
  FEC_2_3 = 2,   ///< 2/3
  FEC_3_4 = 3,   ///< 3/4
  FEC_3_5 = 4,   ///< 3/5
  FEC_4_5 = 5,   ///< 4/5
  FEC_5_6 = 6,   ///< 5/6
  FEC_5_11 = 7,  ///< 5/11
  FEC_7_8 = 8,   ///< 7/8
  FEC_8_9 = 9,   ///< 8/9
};

/// One audio, subtitle, teletext or CA stream of a channel: a plain value,
/// all zero when made without arguments. For teletext pages the two page
/// fields hold the page and magazine numbers; for CA entries they hold the
/// EMM and CA type, m_Pid the ECM and the language the provider id.
class CChannelLngStream {
 public:
  EStreamTypes m_StreamType = static_cast<EStreamTypes>(0);  ///< kind; 0 in a default value
  /// sub-kind; for teletext pages the teletext type (2 and 5 are subtitle
  /// pages, as in the teletext descriptor of ETSI EN 300 468)
  std::int8_t m_SubType = 0;
  CLanguageID m_LanguageID;  ///< language; for CA entries the provider id (GetProviderID)
  /// subtitle streams: composition page id; teletext: page within the
  /// magazine, tens digit in bits 4-7 and units in bits 0-3; CA: the EMM
  std::int16_t m_composition_page_id_PageNumber = 0;
  /// subtitle streams: ancillary page id; teletext: magazine number, 0
  /// standing for 8; CA: the CA type
  std::int16_t m_ancillary_page_id_MagazineNumber = 0;
  std::int16_t m_Pid = 0;  ///< PID of the stream; CA: the ECM

  /// EST_AUDIO or EST_AC3_AUDIO.
  [[nodiscard]] bool IsAudioStream() const;
  /// EST_SUBTITLE, or a teletext page of subtitle type (2 or 5).
  [[nodiscard]] bool IsSubtitleStream() const;
  /// The three-digit teletext page number; magazine 0 counts as 8.
  [[nodiscard]] std::int32_t GetChannelNumber() const;
  /// Sets page and magazine from a three-digit page number (100 to 899 give
  /// themselves back through GetChannelNumber).
  void SetByNumber(std::int32_t v);
  /// CA entries: the CA type, m_ancillary_page_id_MagazineNumber read as
  /// unsigned.
  [[nodiscard]] std::uint16_t GetCaType() const {
    return static_cast<std::uint16_t>(m_ancillary_page_id_MagazineNumber);
  }
  /// CA entries: the EMM, m_composition_page_id_PageNumber read as unsigned.
  [[nodiscard]] std::uint16_t GetEMM() const {
    return static_cast<std::uint16_t>(m_composition_page_id_PageNumber);
  }
  /// CA entries: the ECM, m_Pid read as unsigned.
  [[nodiscard]] std::uint16_t GetECM() const { return static_cast<std::uint16_t>(m_Pid); }
  /// CA entries: the provider id, the 24 bits of m_LanguageID.
  [[nodiscard]] std::uint32_t GetProviderID() const { return m_LanguageID.GetAsUInt(); }

  friend bool operator==(const CChannelLngStream&, const CChannelLngStream&) = default;
};

/// A channel, shared by reference between the application's lists. Channels
/// that the library makes (read from the engine, a file or a scan) are new
/// objects that belong to the receiver; their texts are then always present,
/// possibly empty. Written to a record, texts are cut to 63 characters
/// (caption) or 31 (the other three), and an absent text is written empty.
class CChannel {
 public:
  /// The stream array type of m_LngStreams.
  using LngStreamArray = std::vector<CChannelLngStream>;

  CChannelID m_ID;               ///< identity
  selvane::Text m_Caption;       ///< name shown to the user
  selvane::Text m_ServiceLabel;  ///< service name
  selvane::Text m_ProviderLabel;  ///< provider name
  selvane::Text m_NetworkName;   ///< network name
  std::uint16_t m_VideoPID = 0;  ///< above 16: the channel carries video
  std::uint16_t m_TeletextPID = 0;  ///< teletext PID
  std::uint16_t m_PCR_PID = 0;      ///< PCR PID
  std::uint16_t m_PMT_PID = 0;      ///< PMT PID
  std::uint16_t m_ECM_PID = 0;      ///< ECM PID
  /// The streams, or none; shared by Assign. The record cannot tell none from
  /// empty: both are written with a count of 0, which reads back as none. A
  /// record holds 40 streams: the ones after the fortieth are not written.
  std::shared_ptr<LngStreamArray> m_LngStreams;
  std::int8_t m_CurrentAudio = 0;  ///< index into m_LngStreams of the selected audio stream; negative for none
  std::int8_t m_CurrentSubtitle = 0;  ///< index into m_LngStreams of the selected subtitle stream
  std::uint8_t m_ChannelMask = 0;  ///< carried unchanged
  std::int32_t m_SymbolRate = 0;   ///< symbol rate, in the engine's unit
  std::uint32_t m_Qam = 0;         ///< modulation value, as the engine numbers it
  bool m_IsVertPol = false;        ///< vertical polarisation
  bool m_bIsDVB_S2 = false;        ///< DVB-S2 transponder
  EFecValues m_FEC = EFecValues::FEC_AUTO;  ///< FEC rate; the record keeps its low 8 bits
  std::int8_t m_Quality = 0;        ///< signal quality, on the engine's scale; 100 in a new channel
  std::int8_t m_Level = 0;          ///< signal level, on the engine's scale; 100 in a new channel
  std::int8_t m_ServiceStatus = 0;  ///< bit 0: scrambled
  std::int32_t m_ChannelNumber = 0;  ///< channel number
  bool m_IsCanUpdate = false;        ///< the channel may be updated
  std::uint32_t m_Ratio = 0;         ///< carried unchanged
  bool m_AdultChannel = false;       ///< adult channel
  bool m_bIsAvcVideo = false;        ///< the video is AVC
  std::int32_t m_Port = 0;  ///< IPTV port; the record keeps the low 16 bits
  std::int32_t m_Tag = 0;   ///< the application's own; never in the record

  /// An empty channel: no texts, quality and level 100, everything else 0.
  CChannel();
  /// An empty channel with the identity `id`.
  explicit CChannel(const CChannelID& id);
  /// Library-internal: every field from the record; m_Tag 0.
  explicit CChannel(const ChListFormat::TChannelInfoStruct* st);

  /// Takes over every field of `channel` but m_Tag, and the caption only
  /// when bIncludeCaption is true. The stream array is shared, not copied.
  void Assign(const CChannel& channel, bool bIncludeCaption);

  /// Other without a stream array; Tv with a video PID above 16; Radio when
  /// the current audio names an audio stream; Other otherwise.
  [[nodiscard]] EChannelType GetChannelType() const;
  /// The list icon: `VideoFree` to `OtherScrambled` by GetChannelType and
  /// IsScrambled.
  [[nodiscard]] EImageIndex GetImageIndex() const;

  /// Sets (true) or clears bit 0 of m_ServiceStatus; the other bits stay.
  void SetScrambled(bool b);
  /// Bit 0 of m_ServiceStatus.
  [[nodiscard]] bool IsScrambled() const { return (m_ServiceStatus & 1) != 0; }

  /// True when `idp` is a satellite position of the Dish Network: 2120, 2985,
  /// 2390, 2410, 2500, 2751, 2830.
  [[nodiscard]] static bool IsDishNetwork2(std::int32_t idp);
  /// IsDishNetwork2 of this channel's satellite position.
  [[nodiscard]] bool IsDishNetwork2() const { return IsDishNetwork2(m_ID.m_SatPosition); }

  /// PID of the audio stream to play, sign-extended: the current audio stream
  /// when m_CurrentAudio names one, else the first audio stream of the array;
  /// -1 when there is none or no stream array.
  [[nodiscard]] std::int32_t GetAudioPid() const;
  /// Whether m_CurrentAudio names an AC-3 audio stream; false without a
  /// stream array.
  [[nodiscard]] bool IsAc3() const;

  /// True for no text, the empty text and names starting with "noname "
  /// (with the space; case-sensitive).
  [[nodiscard]] static bool IsEmptyName(const selvane::Text& s);

  /// Library-internal: no streams, quality and level 100, ECM PID, mask,
  /// channel number, port and tag 0, adult and AVC false; nothing else
  /// changes.
  void ResetFields();
  /// Library-internal: writes all 884 bytes of `dest`; m_Tag is not written.
  void ToEngineFormat(ChListFormat::TChannelInfoStruct* dest) const;
  /// Library-internal: reads every field at its fixed offset (Length is not
  /// consulted; a stream count above 40 reads the 40 slots there are);
  /// m_Tag keeps its value.
  void FromEngineFormat(const ChListFormat::TChannelInfoStruct* st);

 private:
  /// The current audio stream, or null.
  [[nodiscard]] const CChannelLngStream* current_audio_stream() const;
};

}  // namespace SelvaneEngine
