// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The identity of a device as the engine assigns it.

#include <cstddef>
#include <cstdint>

#include "selvane/boundary/channel_records.hpp"

namespace SelvaneEngine {
enum class ETunerTypes : std::int32_t;
}

namespace SelvaneEngine {

/// Kinds of tuner.
enum class ETunerTypes : std::int32_t {
  TUNER_ERROR = 0,  ///< no tuner kind; the value of a default CDeviceID
  UNKNOW = 1,       ///< a tuner of unknown kind
  DVB_S = 2,        ///< satellite (DVB-S/S2)
  DVB_C = 3,        ///< cable
  DVB_T = 4,        ///< terrestrial
  IPTV = 5,         ///< IP multicast streams
  MPEG2 = 6,        ///< an MPEG-2 stream source
};

/// A device's identity: a plain value, all zero when made without arguments.
/// A driver id of 0 names the device the engine has in use.
class CDeviceID {
 public:
  std::uint32_t m_SubID = 0;                      ///< the device within its driver library
  ETunerTypes m_Type = ETunerTypes::TUNER_ERROR;  ///< kind of tuner; the records keep its low 8 bits
  std::uint64_t m_DllID = 0;                      ///< the driver library that serves the device; 0 names the current device

  /// The all-zero id.
  CDeviceID() = default;
  /// Library-internal: the id read from the packed record `sr`.
  explicit CDeviceID(const ChListFormat::TDeviceID* sr) { FromEngineFormat(sr); }

  /// Orders two ids: by sub-id (the 32-bit difference read as signed), then by
  /// tuner type (the difference), then by driver id (-1, 0 or 1).
  [[nodiscard]] std::int32_t Compare2(const CDeviceID& dev) const;

  /// Whether the engine reports the get-channels capability for this device;
  /// the engine's answer unchanged (false with no engine bound). The id goes
  /// to the engine as it is, also with a driver id of 0.
  [[nodiscard]] bool IsHaveGetChannels() const;

  /// Library-internal: reads the id from the packed record `sr`.
  // Inline: every channel record and tree id carries one, and loads
  // convert hundreds of thousands of them.
  void FromEngineFormat(const ChListFormat::TDeviceID* sr) {
    m_DllID = sr->DllID;
    m_SubID = sr->SubID;
    m_Type = static_cast<ETunerTypes>(static_cast<std::int32_t>(sr->Type));
  }
  /// Library-internal: writes all 13 bytes of `dest`.
  void ToEngineFormat(ChListFormat::TDeviceID* dest) const {
    dest->SubID = m_SubID;
    dest->Type = static_cast<std::int8_t>(static_cast<std::uint32_t>(m_Type) & 0xFF);
    dest->DllID = m_DllID;
  }

  friend bool operator==(const CDeviceID&, const CDeviceID&) = default;
};

/// A device id held by reference, for operations that return an id or none.
class CDeviceIDref {
 public:
  /// Holds a copy of `id`.
  explicit CDeviceIDref(const CDeviceID& id) : m_ID(id) {}
  CDeviceID m_ID;  ///< the device id
};

}  // namespace SelvaneEngine
