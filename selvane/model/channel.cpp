// SPDX-License-Identifier: MIT
#include "selvane/model/channel.hpp"

#include <cstring>

namespace SelvaneEngine {
namespace {

using ChListFormat::TChannelInfoStruct;
using ChListFormat::TChannelLngStream;
using selvane::packed::from_bool8;
using selvane::packed::to_bool8;

// Turns a channel into the fixed packed record and back, and answers questions about its streams,
// such as which audio to play or which icon to show. ToEngineFormat and FromEngineFormat mirror
// each other field by field, leaving the identity to CChannelID and the streams to write_stream
// and read_stream. The audio questions rest on one checked lookup, current_audio_stream, so an
// index outside the array yields no stream instead of a bad access. After Assign, several channels
// may hold the same stream array.
bool is_audio(EStreamTypes type) {
  return type == EStreamTypes::EST_AUDIO || type == EStreamTypes::EST_AC3_AUDIO;
}

// Builds the whole slot aside and stores it in one copy: the slot's fields
// are unaligned in the packed record, and twelve byte-wide stores cost more
// than the record's other writes together.
void write_stream(const CChannelLngStream& stream, TChannelLngStream& slot) {
  // The whole slot is copied from here, so a field added to the slot type needs its own assignment
  // below.
  TChannelLngStream made;
  // Only the low 8 bits are kept, and read_stream sign-extends them: the named kinds 1 to 6
  // survive, while a kind of 200 would come back as -56.
  made.StreamType = static_cast<std::int8_t>(static_cast<std::uint32_t>(stream.m_StreamType) & 0xFF);
  made.SubType = stream.m_SubType;
  // The code's bytes up to and including its first zero; the rest zero.
  const std::uint32_t code = stream.m_LanguageID.GetAsUInt();
  bool ended = false;
  // Lowest byte first: 0x00676E65 gives 'e', 'n', 'g', 0. With 0x00670065 the second byte is zero,
  // so the 0x67 after it is dropped and the slot holds 'e', 0, 0, 0.
  for (std::size_t i = 0; i < 4; ++i) {
    const char byte = ended ? '\0' : static_cast<char>((code >> (8 * i)) & 0xFF);
    made.LanguageID[i] = byte;
    ended = ended || byte == 0;
  }
  made.composition_page_id_PageNumber = stream.m_composition_page_id_PageNumber;
  made.ancillary_page_id_MagazineNumber = stream.m_ancillary_page_id_MagazineNumber;
  made.Pid = stream.m_Pid;
  std::memcpy(static_cast<void*>(&slot), &made, sizeof slot);
}

// Fills `stream` where it stands: a stream made aside and copied in would
// be read back before its field-by-field stores have landed.
void read_stream(const TChannelLngStream& slot, CChannelLngStream& stream) {
  stream.m_Pid = slot.Pid;
  stream.m_ancillary_page_id_MagazineNumber = slot.ancillary_page_id_MagazineNumber;
  stream.m_composition_page_id_PageNumber = slot.composition_page_id_PageNumber;
  stream.m_LanguageID.FromPChar(slot.LanguageID);
  stream.m_StreamType = static_cast<EStreamTypes>(static_cast<std::int32_t>(slot.StreamType));
  stream.m_SubType = slot.SubType;
}

}  // namespace

bool CChannelLngStream::IsAudioStream() const { return is_audio(m_StreamType); }

bool CChannelLngStream::IsSubtitleStream() const {
  return m_StreamType == EStreamTypes::EST_SUBTITLE ||
         (m_StreamType == EStreamTypes::EST_TELETEXT_PAGE && (m_SubType == 2 || m_SubType == 5));
}

std::int32_t CChannelLngStream::GetChannelNumber() const {
  // Magazine 8 is stored as 0, so it has to be turned back before the digits are joined.
  const std::int32_t magazine =
      m_ancillary_page_id_MagazineNumber == 0 ? 8 : m_ancillary_page_id_MagazineNumber;
  const std::int32_t page = m_composition_page_id_PageNumber;
  // The page holds one decimal digit in each half byte. Magazine 0 with page 0x88 gives (8 * 10 +
  // 8) * 10 + 8 = 888.
  return (magazine * 10 + (page >> 4)) * 10 + (page & 15);
}

void CChannelLngStream::SetByNumber(std::int32_t v) {
  const std::int32_t magazine = v / 100;
  // The reverse of GetChannelNumber: 250 splits into magazine 2 and page 5 * 16 + 0 = 0x50.
  m_composition_page_id_PageNumber =
      static_cast<std::int16_t>(((v - magazine * 100) / 10) * 16 + (v - (v / 10) * 10));
  m_ancillary_page_id_MagazineNumber = static_cast<std::int16_t>(magazine == 8 ? 0 : magazine);
}

CChannel::CChannel() { ResetFields(); }

CChannel::CChannel(const CChannelID& id) : CChannel() { m_ID = id; }

// ResetFields is not needed here: FromEngineFormat sets every member but m_Tag, which keeps its
// initial 0.
CChannel::CChannel(const TChannelInfoStruct* st) { FromEngineFormat(st); }

void CChannel::ResetFields() {
  // Gives up this channel's hold only; a channel that shares the array through Assign keeps its
  // streams.
  m_LngStreams.reset();
  m_ECM_PID = 0;
  m_ChannelMask = 0;
  m_Quality = 100;
  m_Level = 100;
  m_ChannelNumber = 0;
  m_AdultChannel = false;
  m_bIsAvcVideo = false;
  m_Port = 0;
  m_Tag = 0;
}

void CChannel::Assign(const CChannel& channel, bool bIncludeCaption) {
  m_ID = channel.m_ID;
  if (bIncludeCaption) m_Caption = channel.m_Caption;
  m_ServiceLabel = channel.m_ServiceLabel;
  m_ProviderLabel = channel.m_ProviderLabel;
  m_NetworkName = channel.m_NetworkName;
  m_VideoPID = channel.m_VideoPID;
  m_TeletextPID = channel.m_TeletextPID;
  m_PCR_PID = channel.m_PCR_PID;
  m_PMT_PID = channel.m_PMT_PID;
  m_ECM_PID = channel.m_ECM_PID;
  // Both channels now point to one vector, so a stream edited in place through either shows in
  // both.
  m_LngStreams = channel.m_LngStreams;
  m_CurrentAudio = channel.m_CurrentAudio;
  m_CurrentSubtitle = channel.m_CurrentSubtitle;
  m_ChannelMask = channel.m_ChannelMask;
  m_SymbolRate = channel.m_SymbolRate;
  m_Qam = channel.m_Qam;
  m_IsVertPol = channel.m_IsVertPol;
  m_bIsDVB_S2 = channel.m_bIsDVB_S2;
  m_FEC = channel.m_FEC;
  m_Quality = channel.m_Quality;
  m_Level = channel.m_Level;
  m_ServiceStatus = channel.m_ServiceStatus;
  m_ChannelNumber = channel.m_ChannelNumber;
  m_IsCanUpdate = channel.m_IsCanUpdate;
  m_Ratio = channel.m_Ratio;
  m_AdultChannel = channel.m_AdultChannel;
  m_bIsAvcVideo = channel.m_bIsAvcVideo;
  m_Port = channel.m_Port;
}

// The pointer leads into the shared vector, so it holds only while that vector is neither resized
// nor released. A valid index that names a subtitle or CA entry also gives null.
const CChannelLngStream* CChannel::current_audio_stream() const {
  if (!m_LngStreams || m_CurrentAudio < 0 ||
      static_cast<std::size_t>(m_CurrentAudio) >= m_LngStreams->size())
    return nullptr;
  const CChannelLngStream& stream = (*m_LngStreams)[static_cast<std::size_t>(m_CurrentAudio)];
  return is_audio(stream.m_StreamType) ? &stream : nullptr;
}

EChannelType CChannel::GetChannelType() const {
  // This test comes before the video PID, so a channel with video PID 512 but no stream array is
  // Other, not Tv.
  if (!m_LngStreams) return EChannelType::Other;
  if (m_VideoPID > 16) return EChannelType::Tv;
  if (current_audio_stream() != nullptr) return EChannelType::Radio;
  return EChannelType::Other;
}

EImageIndex CChannel::GetImageIndex() const {
  // Relies on the numbering of both enums: free Tv gives 2 * 0 + 0 + 1 = VideoFree, scrambled
  // Radio gives 2 * 1 + 1 + 1 = RadioScrambled. Renumbering either enum breaks the mapping.
  return static_cast<EImageIndex>(2 * static_cast<std::int32_t>(GetChannelType()) +
                                  (m_ServiceStatus & 1) + 1);
}

void CChannel::SetScrambled(bool b) {
  m_ServiceStatus = static_cast<std::int8_t>(b ? (m_ServiceStatus | 1) : (m_ServiceStatus & ~1));
}

bool CChannel::IsDishNetwork2(std::int32_t idp) {
  switch (idp) {
    case 2120:
    case 2985:
    case 2390:
    case 2410:
    case 2500:
    case 2751:
    case 2830:
      return true;
    default:
      return false;
  }
}

std::int32_t CChannel::GetAudioPid() const {
  if (!m_LngStreams) return -1;
  // When the current stream is audio, the loop returns it on its first pass; otherwise the search
  // covers the array from the front. With subtitle, audio, AC-3 in that order, index 2 picks the
  // AC-3 stream and index 0 the audio stream at position 1.
  const std::size_t start =
      current_audio_stream() != nullptr ? static_cast<std::size_t>(m_CurrentAudio) : 0;
  for (std::size_t i = start; i < m_LngStreams->size(); ++i)
    if (is_audio((*m_LngStreams)[i].m_StreamType)) return (*m_LngStreams)[i].m_Pid;
  return -1;
}

bool CChannel::IsAc3() const {
  const CChannelLngStream* stream = current_audio_stream();
  return stream != nullptr && stream->m_StreamType == EStreamTypes::EST_AC3_AUDIO;
}

bool CChannel::IsEmptyName(const selvane::Text& s) {
  if (!s || s->empty()) return true;
  // "noname 12" counts as empty; "noname" without the space and "Noname 12" do not.
  return s->starts_with(u"noname ");
}

// Since nothing clears the record beforehand, a field without a line here would keep whatever
// bytes `dest` held.
void CChannel::ToEngineFormat(TChannelInfoStruct* dest) const {
  // Every byte is written once: each field from the channel, the unused
  // rest of a text and the slots after the last stream as zero. Clearing
  // the record first and writing over it costs as much again as the copy.
  dest->Length = sizeof(TChannelInfoStruct);
  // The id's fields stand apart here: bytes 2-17, the device at 863 and the
  // multicast group at 878.
  m_ID.write_fields(*dest);

  // Absent texts are written as the empty text, all zero.
  dest->Caption.write(m_Caption);
  dest->ServiceLabel.write(m_ServiceLabel);
  dest->ProviderLabel.write(m_ProviderLabel);
  dest->NetworkName.write(m_NetworkName);

  dest->VideoPID = m_VideoPID;
  dest->TeletextPID = m_TeletextPID;
  dest->PCR_PID = m_PCR_PID;
  dest->PMT_PID = m_PMT_PID;
  dest->ECM_PID = m_ECM_PID;
  dest->ServiceStatus = m_ServiceStatus;

  // The record has room for 40; streams after the fortieth are left out.
  std::size_t count = 0;
  // Without an array the count stays 0, and all the slots are cleared below.
  if (m_LngStreams)
    count = m_LngStreams->size() < TChannelInfoStruct::stream_slots ? m_LngStreams->size()
                                                                    : TChannelInfoStruct::stream_slots;
  for (std::size_t i = 0; i < count; ++i) write_stream((*m_LngStreams)[i], dest->LngStreams[i]);
  // With 3 streams this clears the 37 twelve-byte slots left, 444 bytes; with a full record the
  // length is 0.
  selvane::packed::clear_bytes(reinterpret_cast<unsigned char*>(dest->LngStreams + count),
                               (TChannelInfoStruct::stream_slots - count) * sizeof(TChannelLngStream));
  dest->LngStreamCount = static_cast<std::int8_t>(count);

  // The indices are written as they are, even when streams were cut off. An index of 42 then names
  // no stream after reading, and GetAudioPid falls back to the first audio stream.
  dest->CurrentAudio = m_CurrentAudio;
  dest->CurrentSubtitle = m_CurrentSubtitle;
  dest->ChannelMask = m_ChannelMask;
  dest->SymbolRate = m_SymbolRate;
  dest->Qam = m_Qam;
  dest->IsVertPol = m_IsVertPol ? 1 : 0;
  dest->Quality = m_Quality;
  dest->Level = m_Level;
  dest->ChannelNumber = m_ChannelNumber;
  dest->IsCanUpdate = m_IsCanUpdate ? 1 : 0;
  dest->Ratio = m_Ratio;
  // These flags pass through to_bool8 here and from_bool8 on reading, while IsVertPol and
  // IsCanUpdate are plain 1 or 0. Each field must keep the same form in both directions.
  dest->AdultChannel = to_bool8(m_AdultChannel);
  dest->bIsAvcVideo = to_bool8(m_bIsAvcVideo);
  dest->Reserved[0] = 0;
  dest->Reserved[1] = 0;
  dest->bIsDVB_S2 = to_bool8(m_bIsDVB_S2);
  dest->FEC = static_cast<std::int8_t>(static_cast<std::uint32_t>(m_FEC) & 0xFF);
  // A port of 70000 is stored as 70000 - 65536 = 4464.
  dest->Port = static_cast<std::uint16_t>(m_Port & 0xFFFF);
}

void CChannel::FromEngineFormat(const TChannelInfoStruct* st) {
  m_ID.read_fields(*st);

  m_Caption = st->Caption.read();
  m_ServiceLabel = st->ServiceLabel.read();
  m_ProviderLabel = st->ProviderLabel.read();
  m_NetworkName = st->NetworkName.read();

  m_VideoPID = st->VideoPID;
  m_TeletextPID = st->TeletextPID;
  m_PCR_PID = st->PCR_PID;
  m_PMT_PID = st->PMT_PID;
  m_ECM_PID = st->ECM_PID;

  // Needed when a channel is read into again: a count of zero or less skips the block below and
  // would otherwise leave the old streams in place.
  m_LngStreams.reset();
  // A count past the 40 slots reads the 40 there are, never beyond them; a
  // negative count (a byte of 128 or more) reads none.
  const std::int8_t count_byte = st->LngStreamCount;
  // Tested while still signed, because a negative count converted to size_t would become huge and
  // be taken for a full record.
  if (count_byte > 0) {
    const std::size_t count = static_cast<std::size_t>(count_byte) < TChannelInfoStruct::stream_slots
                                  ? static_cast<std::size_t>(count_byte)
                                  : TChannelInfoStruct::stream_slots;
    // A new array is made instead of refilling the old one, which other channels may share. It
    // starts with `count` default streams so that read_stream can fill each in place.
    auto streams = std::make_shared<LngStreamArray>(count);
    for (std::size_t i = 0; i < count; ++i) read_stream(st->LngStreams[i], (*streams)[i]);
    m_LngStreams = std::move(streams);
  }

  // Not checked against the array here; current_audio_stream does that at each use.
  m_CurrentAudio = st->CurrentAudio;
  m_CurrentSubtitle = st->CurrentSubtitle;
  m_ChannelMask = st->ChannelMask;
  m_SymbolRate = st->SymbolRate;
  m_Qam = st->Qam;
  // Any non-zero byte reads as true and is written back as 1, so such a byte need not survive a
  // round trip unchanged.
  m_IsVertPol = st->IsVertPol != 0;
  m_bIsDVB_S2 = from_bool8(st->bIsDVB_S2);
  m_FEC = static_cast<EFecValues>(static_cast<std::int32_t>(st->FEC));
  m_Quality = st->Quality;
  m_Level = st->Level;
  m_ServiceStatus = st->ServiceStatus;
  m_ChannelNumber = st->ChannelNumber;
  m_IsCanUpdate = st->IsCanUpdate != 0;
  m_Ratio = st->Ratio;
  m_AdultChannel = from_bool8(st->AdultChannel);
  m_bIsAvcVideo = from_bool8(st->bIsAvcVideo);
  m_Port = st->Port;
}

}  // namespace SelvaneEngine
