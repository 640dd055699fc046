// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// How to reach a signal: the dish (DiSEqC and LNB) and the transponder, and
/// the records the engine takes them in. They convert one way only.

#include <cstddef>
#include <cstdint>

#include "selvane/boundary/tuning_records.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/device_id.hpp"
#include "selvane/model/ip.hpp"

namespace SelvaneEngine {

/// DiSEqC switch kinds: `DT_NONE` (0) no switch, `DT_SIMPLE` (1) a simple
/// switch, `DT_10` (2) DiSEqC 1.0, `DT_22KHZ` (3) a 22 kHz tone switch,
/// `DT_11` (4) DiSEqC 1.1. Other numbers pass to the engine unchanged.
enum class EDiseqTypes : std::int32_t { DT_NONE = 0, DT_SIMPLE = 1, DT_10 = 2, DT_22KHZ = 3, DT_11 = 4 };

/// LNB kinds: `LT_LINE_KU` (0) linear Ku band, `LT_CIRCULAR` (1) circular,
/// `LT_LINE_C` (2) linear C band.
enum class ELnbTypes : std::int32_t { LT_LINE_KU = 0, LT_CIRCULAR = 1, LT_LINE_C = 2 };

static_assert(sizeof(TDiseqTreeItem::TLnb) == 19);
static_assert(offsetof(TDiseqTreeItem::TLnb, LnbType) == 0);
static_assert(offsetof(TDiseqTreeItem::TLnb, LOF1) == 4);
static_assert(offsetof(TDiseqTreeItem::TLnb, LOF2) == 8);
static_assert(offsetof(TDiseqTreeItem::TLnb, Switch) == 12);
static_assert(offsetof(TDiseqTreeItem::TLnb, Power) == 16);
static_assert(offsetof(TDiseqTreeItem::TLnb, DiseqPort) == 17);
static_assert(offsetof(TDiseqTreeItem::TLnb, DiseqType) == 18);
static_assert(sizeof(TDiseqTreeItem) == 43);
static_assert(offsetof(TDiseqTreeItem, Position) == 0);
static_assert(offsetof(TDiseqTreeItem, bForce22Khz) == 4);
static_assert(offsetof(TDiseqTreeItem, b22KhzValue) == 5);
static_assert(offsetof(TDiseqTreeItem, DeviceID) == 6);
static_assert(offsetof(TDiseqTreeItem, bPositioner) == 19);
static_assert(offsetof(TDiseqTreeItem, PositionerPos) == 20);
static_assert(offsetof(TDiseqTreeItem, Lnb) == 24);

static_assert(sizeof(TTransponderInfo4) == 148);
static_assert(offsetof(TTransponderInfo4, ChName) == 0);
static_assert(offsetof(TTransponderInfo4, Frequency) == 100);
static_assert(offsetof(TTransponderInfo4, SymbolRate) == 104);
static_assert(offsetof(TTransponderInfo4, IsVertPol) == 108);
static_assert(offsetof(TTransponderInfo4, Level) == 109);
static_assert(offsetof(TTransponderInfo4, Quality) == 113);
static_assert(offsetof(TTransponderInfo4, TID) == 117);
static_assert(offsetof(TTransponderInfo4, Qam) == 121);
static_assert(offsetof(TTransponderInfo4, DeviceID) == 125);
static_assert(offsetof(TTransponderInfo4, bDVB_S2) == 138);
static_assert(offsetof(TTransponderInfo4, FEC) == 139);
static_assert(offsetof(TTransponderInfo4, MulticastGroup) == 140);
static_assert(offsetof(TTransponderInfo4, Port) == 144);

/// How the dish is reached; shared by reference. All zero when made. The
/// numbers go to the engine unchanged: their units (oscillator and switch
/// frequencies) are the engine's.
class CDiseqTreeItem {
 public:
  ELnbTypes m_LnbType = ELnbTypes::LT_LINE_KU;  ///< kind of LNB
  std::int32_t m_LOF1 = 0;                      ///< first local oscillator frequency of the LNB
  std::int32_t m_LOF2 = 0;                      ///< second local oscillator frequency
  std::int32_t m_Switch = 0;                    ///< switch frequency between the two oscillators
  bool m_Power = false;                         ///< LNB power
  std::int32_t m_DiseqPort = 0;  ///< DiSEqC port; the record keeps the low 8 bits
  EDiseqTypes m_DiseqType = EDiseqTypes::DT_NONE;  ///< DiSEqC switch kind; the record keeps the low 8 bits
  std::int32_t m_Position = 0;  ///< numbered like a channel's satellite position
  bool m_bForce22Khz = false;   ///< force the 22 kHz tone
  bool m_b22KhzValue = false;   ///< the tone state to force
  CDeviceID m_DeviceID;         ///< device to tune
  bool m_bPositioner = false;   ///< a positioner is present
  std::int32_t m_PositionerPos = 0;  ///< position for the positioner

  /// m_bPositioner.
  [[nodiscard]] bool IsPositionerPressent() const { return m_bPositioner; }

  /// Library-internal: writes all 43 bytes.
  void ToEngineFormat(TDiseqTreeItem* dest) const;
};

/// What to tune; shared by reference. Made with the empty name, level,
/// quality and TID -1, Qam 2 and everything else zero. The numbers go to the
/// engine unchanged: their units and the numbering of Qam are the engine's.
class CTransponderInfo {
 public:
  selvane::Text m_ChName = std::u16string();  ///< name; the record keeps at most 49 characters
  std::int32_t m_Frequency = 0;               ///< frequency
  std::int32_t m_SymbolRate = 0;              ///< symbol rate
  bool m_IsVertPol = false;                   ///< vertical polarisation
  std::int32_t m_Level = -1;                  ///< signal level
  std::int32_t m_Quality = -1;                ///< signal quality
  std::int32_t m_TID = -1;                    ///< transport stream id
  std::int32_t m_Qam = 2;                     ///< modulation value, as the engine numbers it
  CDeviceID m_DeviceID;                       ///< device to tune
  bool m_bDVB_S2 = false;                     ///< DVB-S2 transponder
  EFecValues m_FEC = EFecValues::FEC_AUTO;    ///< FEC rate; the record keeps the low 8 bits
  CIP m_MulticastGroup;                       ///< multicast group of an IPTV transponder
  std::int32_t m_Port = 0;                    ///< IPTV port

  /// Library-internal: writes every field into a record made by the record's
  /// default constructor. The name keeps at most 49 characters; no name is
  /// the empty name.
  void ToEngineFormat(TTransponderInfo4* dest) const;
};

}  // namespace SelvaneEngine
