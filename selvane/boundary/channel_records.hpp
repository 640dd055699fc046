// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed records of channels and their identities as the engine and the
/// channel database carry them: the device id, the channel id and the channel
/// record with its stream slots.
/// Byte-packed, little-endian. The facades that use them include this
/// header, so a user of a facade sees them as before.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"

namespace ChListFormat {

#pragma pack(push, 1)
/// The packed device id, 13 bytes. Embedded in channel ids, channel records,
/// DiSEqC and transponder records, device records and channel tree files.
struct TDeviceID {
  std::uint32_t SubID;  ///< offset 0: CDeviceID::m_SubID
  std::int8_t Type;     ///< offset 4: low 8 bits of the tuner type; read sign-extended
  std::uint64_t DllID;  ///< offset 5: CDeviceID::m_DllID
};
#pragma pack(pop)
static_assert(sizeof(TDeviceID) == 13);
static_assert(offsetof(TDeviceID, SubID) == 0);
static_assert(offsetof(TDeviceID, Type) == 4);
static_assert(offsetof(TDeviceID, DllID) == 5);

#pragma pack(push, 1)
/// The packed channel id, 33 bytes, as the engine passes it (message 1157,
/// Engine::OnChannelChange). Each field is the CChannelID field of its name.
struct TChannelIdEx2 {
  std::uint16_t TID;             ///< offset 0: CChannelID::m_TID
  std::uint16_t SID;             ///< offset 2: CChannelID::m_SID
  std::uint16_t SatPosition;     ///< offset 4: CChannelID::m_SatPosition
  std::uint16_t LNB;             ///< offset 6: CChannelID::m_LNB
  std::uint16_t NID;             ///< offset 8: CChannelID::m_NID
  std::uint16_t PCR;             ///< offset 10: CChannelID::m_PCR
  std::int32_t Frequency;        ///< offset 12: CChannelID::m_Frequency
  TDeviceID DevID;               ///< offset 16: CChannelID::m_DevID (SubID at 16, Type at 20, DllID at 21)
  std::uint32_t MulticastGroup;  ///< offset 29: CIP::m_Value of CChannelID::m_MulticastGroup
};
#pragma pack(pop)
static_assert(sizeof(TChannelIdEx2) == 33);
static_assert(offsetof(TChannelIdEx2, TID) == 0);
static_assert(offsetof(TChannelIdEx2, SID) == 2);
static_assert(offsetof(TChannelIdEx2, SatPosition) == 4);
static_assert(offsetof(TChannelIdEx2, LNB) == 6);
static_assert(offsetof(TChannelIdEx2, NID) == 8);
static_assert(offsetof(TChannelIdEx2, PCR) == 10);
static_assert(offsetof(TChannelIdEx2, Frequency) == 12);
static_assert(offsetof(TChannelIdEx2, DevID) == 16);
static_assert(offsetof(TChannelIdEx2, MulticastGroup) == 29);

#pragma pack(push, 1)
/// One stream slot of a channel record, 12 bytes; each field is the
/// CChannelLngStream field of its name.
struct TChannelLngStream {
  std::int8_t StreamType;                         ///< offset 0: low 8 bits written; read sign-extended
  std::int8_t SubType;                            ///< offset 1
  char LanguageID[4];                             ///< offset 2: the code as a zero-terminated ANSI string; CA: provider id
  std::int16_t composition_page_id_PageNumber;    ///< offset 6
  std::int16_t ancillary_page_id_MagazineNumber;  ///< offset 8
  std::int16_t Pid;                               ///< offset 10
};
static_assert(sizeof(TChannelLngStream) == 12);
static_assert(offsetof(TChannelLngStream, StreamType) == 0);
static_assert(offsetof(TChannelLngStream, SubType) == 1);
static_assert(offsetof(TChannelLngStream, LanguageID) == 2);
static_assert(offsetof(TChannelLngStream, composition_page_id_PageNumber) == 6);
static_assert(offsetof(TChannelLngStream, ancillary_page_id_MagazineNumber) == 8);
static_assert(offsetof(TChannelLngStream, Pid) == 10);

/// The channel record, 884 bytes: what the engine takes and hands out, and
/// what "Channels.dat" stores one after another. Each field is the CChannel
/// field of its name (the id's fields those of CChannel::m_ID); the texts are
/// zero-terminated UTF-16, the 8-bit booleans 0 or 1 when written and true
/// when not 0 when read. Bytes 2-17 are the first 16 bytes of a
/// TChannelIdEx2; the id's device and multicast group stand at 863 and 878.
/// Arrays of records lie back to back at 884-byte steps.
struct TChannelInfoStruct {
  static constexpr std::size_t stream_slots = 40;  ///< room for streams in one record

  std::uint16_t Length;  ///< offset 0: always written as 884; a sequence ends at a Length of 0 or less
  // Bytes 2-17 are the first 16 bytes of a TChannelIdEx2.
  std::uint16_t TID;          ///< offset 2
  std::uint16_t SID;          ///< offset 4
  std::uint16_t SatPosition;  ///< offset 6
  std::uint16_t LNB;          ///< offset 8
  std::uint16_t NID;          ///< offset 10
  std::uint16_t PCR;          ///< offset 12
  std::int32_t Frequency;     ///< offset 14
  selvane::packed::wide_text<64> Caption;        ///< offset 18: up to 63 characters written
  selvane::packed::wide_text<32> ServiceLabel;   ///< offset 146: up to 31 characters written
  selvane::packed::wide_text<32> ProviderLabel;  ///< offset 210: up to 31 characters written
  selvane::packed::wide_text<32> NetworkName;    ///< offset 274: up to 31 characters written
  std::uint16_t VideoPID;     ///< offset 338
  std::uint16_t TeletextPID;  ///< offset 340
  std::uint16_t PCR_PID;      ///< offset 342
  std::uint16_t PMT_PID;      ///< offset 344
  std::uint16_t ECM_PID;      ///< offset 346
  std::int8_t ServiceStatus;                   ///< offset 348: bit 0 scrambled
  TChannelLngStream LngStreams[stream_slots];  ///< offset 349: slot i at 349 + 12 × i; slots at and after the count are zero
  std::int8_t LngStreamCount;                  ///< offset 829: valid slots, 0 to 40; 0 or negative reads as no stream array
  std::int8_t CurrentAudio;                    ///< offset 830
  std::int8_t CurrentSubtitle;                 ///< offset 831
  std::uint8_t ChannelMask;                    ///< offset 832
  std::int32_t SymbolRate;                     ///< offset 833
  std::uint32_t Qam;                           ///< offset 837
  std::int32_t IsVertPol;  ///< offset 841: 1 or 0 written; non-zero reads true
  std::int8_t Quality;         ///< offset 845
  std::int8_t Level;           ///< offset 846
  std::int32_t ChannelNumber;  ///< offset 847
  std::int32_t IsCanUpdate;  ///< offset 851: 1 or 0 written; non-zero reads true
  std::uint32_t Ratio;           ///< offset 855
  std::uint8_t AdultChannel;     ///< offset 859: 8-bit boolean
  std::uint8_t bIsAvcVideo;      ///< offset 860: 8-bit boolean
  std::uint8_t Reserved[2];      ///< offset 861: written as zero, never read
  TDeviceID DevID;               ///< offset 863: the id's device (SubID at 863, Type at 867, DllID at 868)
  std::uint8_t bIsDVB_S2;        ///< offset 876: 8-bit boolean
  std::int8_t FEC;               ///< offset 877: low 8 bits written; read sign-extended
  std::uint32_t MulticastGroup;  ///< offset 878: CIP::m_Value of the id's multicast group
  std::uint16_t Port;            ///< offset 882: low 16 bits of CChannel::m_Port; read zero-extended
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
