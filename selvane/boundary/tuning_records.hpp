// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed DiSEqC, LNB and transponder records that tuning and scanning
/// hand the engine.
/// Byte-packed, little-endian. The facades that use them include this
/// header, so a user of a facade sees them as before.

#include <cstddef>
#include <cstdint>

#include "selvane/boundary/channel_records.hpp"
#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// The DiSEqC and LNB record, 43 bytes, that Engine::SetChannel,
/// Engine::SetTransponder and the scanner hand the engine; every byte is
/// written. Each field is the CDiseqTreeItem field of its name; 8-bit
/// booleans are 0 or 1.
struct TDiseqTreeItem {
  /// The numbers of EDiseqTypes, in one byte.
  enum class DISEQ_TYPES : std::uint8_t {};

  /// LNB and switch settings, 19 bytes at offset 24; each field is the
  /// CDiseqTreeItem field of its name (offsets below are within TLnb, and
  /// within TDiseqTreeItem in brackets).
  struct TLnb {
    /// The numbers of ELnbTypes, in four bytes.
    enum class LNB_TYPE : std::int32_t {};

    LNB_TYPE LnbType;        ///< offset 0 (24)
    std::int32_t LOF1;       ///< offset 4 (28)
    std::int32_t LOF2;       ///< offset 8 (32)
    std::int32_t Switch;     ///< offset 12 (36)
    std::uint8_t Power;      ///< offset 16 (40)
    std::uint8_t DiseqPort;  ///< offset 17 (41): low 8 bits of the port
    DISEQ_TYPES DiseqType;   ///< offset 18 (42): low 8 bits of the switch kind
  };

  std::int32_t Position;             ///< offset 0
  std::uint8_t bForce22Khz;          ///< offset 4
  std::uint8_t b22KhzValue;          ///< offset 5
  ChListFormat::TDeviceID DeviceID;  ///< offset 6 (SubID at 6, Type at 10, DllID at 11)
  std::uint8_t bPositioner;          ///< offset 19
  std::int32_t PositionerPos;        ///< offset 20
  TLnb Lnb;                          ///< offset 24
};

/// The transponder record, 148 bytes, that Engine::SetTransponder and the
/// scanner hand the engine. Each field is the CTransponderInfo field of its
/// name; 8-bit booleans are 0 or 1.
struct TTransponderInfo4 {
  /// The record's defaults: level, quality and TID -1, Qam 2, everything else
  /// zero.
  TTransponderInfo4();

  selvane::packed::wide_text<50> ChName;  ///< offset 0: zero-terminated, at most 49 characters
  std::int32_t Frequency;                 ///< offset 100
  std::int32_t SymbolRate;                ///< offset 104
  std::uint8_t IsVertPol;                 ///< offset 108
  std::int32_t Level;                     ///< offset 109
  std::int32_t Quality;                   ///< offset 113
  std::int32_t TID;                       ///< offset 117
  std::int32_t Qam;                       ///< offset 121
  ChListFormat::TDeviceID DeviceID;       ///< offset 125 (SubID at 125, Type at 129, DllID at 130)
  std::uint8_t bDVB_S2;                   ///< offset 138
  std::int8_t FEC;                        ///< offset 139: low 8 bits of the FEC rate
  std::uint8_t MulticastGroup[4];         ///< offset 140: first octet first
  std::int32_t Port;                      ///< offset 144
};
#pragma pack(pop)

}  // namespace SelvaneEngine
