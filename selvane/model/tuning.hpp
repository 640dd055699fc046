#pragma once

/// @file
/// How to reach a signal: the dish (DiSEqC and LNB) and the transponder, and
/// the records the engine takes them in. They convert one way only.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/device_id.hpp"
#include "selvane/model/ip.hpp"

namespace SelvaneEngine {

/// DiSEqC switch kinds.
enum class EDiseqTypes : std::int32_t { DT_NONE = 0, DT_SIMPLE = 1, DT_10 = 2, DT_22KHZ = 3, DT_11 = 4 };

/// LNB kinds.
enum class ELnbTypes : std::int32_t { LT_LINE_KU = 0, LT_CIRCULAR = 1, LT_LINE_C = 2 };

#pragma pack(push, 1)
/// The DiSEqC and LNB record, 43 bytes; every byte is written.
struct TDiseqTreeItem {
  /// The numbers of EDiseqTypes, in one byte.
  enum class DISEQ_TYPES : std::uint8_t {};

  struct TLnb {
    /// The numbers of ELnbTypes, in four bytes.
    enum class LNB_TYPE : std::int32_t {};

    LNB_TYPE LnbType;
    std::int32_t LOF1;
    std::int32_t LOF2;
    std::int32_t Switch;
    std::uint8_t Power;
    std::uint8_t DiseqPort;  ///< low 8 bits of the port
    DISEQ_TYPES DiseqType;
  };

  std::int32_t Position;
  std::uint8_t bForce22Khz;
  std::uint8_t b22KhzValue;
  ChListFormat::TDeviceID DeviceID;
  std::uint8_t bPositioner;
  std::int32_t PositionerPos;
  TLnb Lnb;
};

/// The transponder record, 148 bytes.
struct TTransponderInfo4 {
  /// The record's defaults: level, quality and TID -1, Qam 2, everything else
  /// zero.
  TTransponderInfo4();

  selvane::packed::wide_text<50> ChName;
  std::int32_t Frequency;
  std::int32_t SymbolRate;
  std::uint8_t IsVertPol;
  std::int32_t Level;
  std::int32_t Quality;
  std::int32_t TID;
  std::int32_t Qam;
  ChListFormat::TDeviceID DeviceID;
  std::uint8_t bDVB_S2;
  std::int8_t FEC;
  std::uint8_t MulticastGroup[4];  ///< first octet first
  std::int32_t Port;
};
#pragma pack(pop)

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

/// How the dish is reached; shared by reference. All zero when made.
class CDiseqTreeItem {
 public:
  ELnbTypes m_LnbType = ELnbTypes::LT_LINE_KU;
  std::int32_t m_LOF1 = 0;
  std::int32_t m_LOF2 = 0;
  std::int32_t m_Switch = 0;
  bool m_Power = false;
  std::int32_t m_DiseqPort = 0;  ///< the record keeps the low 8 bits
  EDiseqTypes m_DiseqType = EDiseqTypes::DT_NONE;
  std::int32_t m_Position = 0;  ///< numbered like a channel's satellite position
  bool m_bForce22Khz = false;
  bool m_b22KhzValue = false;
  CDeviceID m_DeviceID;
  bool m_bPositioner = false;
  std::int32_t m_PositionerPos = 0;

  [[nodiscard]] bool IsPositionerPressent() const { return m_bPositioner; }

  /// Library-internal: writes all 43 bytes.
  void ToEngineFormat(TDiseqTreeItem* dest) const;
};

/// What to tune; shared by reference.
class CTransponderInfo {
 public:
  selvane::Text m_ChName = std::u16string();
  std::int32_t m_Frequency = 0;
  std::int32_t m_SymbolRate = 0;
  bool m_IsVertPol = false;
  std::int32_t m_Level = -1;
  std::int32_t m_Quality = -1;
  std::int32_t m_TID = -1;
  std::int32_t m_Qam = 2;
  CDeviceID m_DeviceID;
  bool m_bDVB_S2 = false;
  EFecValues m_FEC = EFecValues::FEC_AUTO;
  CIP m_MulticastGroup;
  std::int32_t m_Port = 0;

  /// Library-internal: writes every field into a record made by the record's
  /// default constructor. The name keeps at most 49 characters; no name is
  /// the empty name.
  void ToEngineFormat(TTransponderInfo4* dest) const;
};

}  // namespace SelvaneEngine
