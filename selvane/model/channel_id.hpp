// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The identity of a channel, its packed form and its one-line text form.

#include <cstddef>
#include <cstdint>
#include <string>

#include "selvane/boundary/channel_records.hpp"
#include "selvane/core/text.hpp"
#include "selvane/model/device_id.hpp"
#include "selvane/model/ip.hpp"

namespace SelvaneEngine {

/// A channel's identity: a plain value, all zero when made without arguments.
class CChannelID {
 public:
  CDeviceID m_DevID;                ///< the device that receives the channel
  std::uint16_t m_TID = 0;          ///< transport stream id
  std::uint16_t m_SID = 0;          ///< service id
  std::uint16_t m_SatPosition = 0;  ///< satellite position, as the engine numbers it
  std::uint16_t m_LNB = 0;          ///< LNB number; the scanner hands it to the engine as the DiSEqC port
  std::uint16_t m_NID = 0;          ///< network id
  /// Carried in the packed id; neither compared nor part of the text form.
  std::uint16_t m_PCR = 0;
  std::int32_t m_Frequency = 0;  ///< frequency, in the engine's unit
  CIP m_MulticastGroup;          ///< multicast group of an IPTV channel; compared only for IPTV devices

  /// The all-zero id.
  CChannelID() = default;
  /// Library-internal: the id read from the packed record `sr`.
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

  /// Library-internal: reads every field of the packed id, m_PCR included.
  void FromEngineFormat(const ChListFormat::TChannelIdEx2* sr) { read_fields(*sr); }
  /// Library-internal: writes all 33 bytes of `dest`.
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
  /// Library-internal: writes the id's fields into such a record.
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
