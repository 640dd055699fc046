#pragma once

/// @file
/// The identity of a channel, its packed form and its one-line text form.

#include <cstddef>
#include <cstdint>
#include <string>

#include "selvane/core/text.hpp"
#include "selvane/model/device_id.hpp"
#include "selvane/model/ip.hpp"

namespace ChListFormat {

#pragma pack(push, 1)
/// The packed channel id, 33 bytes.
struct TChannelIdEx2 {
  std::uint16_t TID;
  std::uint16_t SID;
  std::uint16_t SatPosition;
  std::uint16_t LNB;
  std::uint16_t NID;
  std::uint16_t PCR;
  std::int32_t Frequency;
  TDeviceID DevID;
  std::uint32_t MulticastGroup;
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

}  // namespace ChListFormat

namespace SelvaneEngine {

/// A channel's identity: a plain value, all zero when made without arguments.
class CChannelID {
 public:
  CDeviceID m_DevID;
  std::uint16_t m_TID = 0;
  std::uint16_t m_SID = 0;
  std::uint16_t m_SatPosition = 0;
  std::uint16_t m_LNB = 0;
  std::uint16_t m_NID = 0;
  /// Carried in the packed id; neither compared nor part of the text form.
  std::uint16_t m_PCR = 0;
  std::int32_t m_Frequency = 0;
  CIP m_MulticastGroup;

  CChannelID() = default;
  explicit CChannelID(const ChListFormat::TChannelIdEx2* sr) { FromEngineFormat(sr); }

  /// Orders two ids; 0 means the same channel. Compares TID, SID, NID and
  /// satellite position (their differences), the device (Compare2), the
  /// frequency (only when both are non-zero and more than 1000 apart), the
  /// LNB, and for IPTV devices the multicast group. The frequency tolerance
  /// makes the order non-transitive for close frequencies.
  [[nodiscard]] std::int32_t CompareID(const CChannelID& id) const;

  /// The text form "{TID,SID,SatPosition,LNB,NID,Frequency dev Type,SubID,
  /// DllID low,DllID high,MulticastGroup}", which the application may store.
  [[nodiscard]] std::u16string GetAsString() const;

  /// Parses the text form. False for a malformed line: nothing changes when
  /// the braces, the separator or the element counts are wrong; when an
  /// element of the first group does not parse, the fields before it keep
  /// their new values and its own field is 0; the device part and the
  /// multicast group change only on success. m_PCR never changes. False for
  /// no text.
  bool PutFromString(const selvane::Text& line);

  void FromEngineFormat(const ChListFormat::TChannelIdEx2* sr) { read_fields(*sr); }
  void ToEngineFormat(ChListFormat::TChannelIdEx2* dest) const { write_fields(*dest); }

  /// Library-internal: the id's fields in any record that names them as the
  /// packed id does (the packed id itself and the channel record).
  template <class Record>
  void read_fields(const Record& r) {
    m_TID = r.TID;
    m_SID = r.SID;
    m_SatPosition = r.SatPosition;
    m_LNB = r.LNB;
    m_NID = r.NID;
    m_PCR = r.PCR;
    m_Frequency = r.Frequency;
    m_DevID.FromEngineFormat(&r.DevID);
    m_MulticastGroup.m_Value = r.MulticastGroup;
  }
  template <class Record>
  void write_fields(Record& r) const {
    r.TID = m_TID;
    r.SID = m_SID;
    r.SatPosition = m_SatPosition;
    r.LNB = m_LNB;
    r.NID = m_NID;
    r.PCR = m_PCR;
    r.Frequency = m_Frequency;
    m_DevID.ToEngineFormat(&r.DevID);
    r.MulticastGroup = m_MulticastGroup.m_Value;
  }

  friend bool operator==(const CChannelID&, const CChannelID&) = default;
};

}  // namespace SelvaneEngine
