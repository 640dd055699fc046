// SPDX-License-Identifier: MIT
#include "selvane/model/tuning.hpp"

#include <cstring>

namespace SelvaneEngine {

using selvane::packed::to_bool8;

TTransponderInfo4::TTransponderInfo4() {
  // Zero first, so no byte the engine may read is left indeterminate.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  // Must follow the memset, which would wipe these values.
  Level = -1;
  Quality = -1;
  TID = -1;
  Qam = 2;
}

void CDiseqTreeItem::ToEngineFormat(TDiseqTreeItem* dest) const {
  m_DeviceID.ToEngineFormat(&dest->DeviceID);
  dest->Lnb.LnbType = static_cast<TDiseqTreeItem::TLnb::LNB_TYPE>(m_LnbType);
  dest->Lnb.LOF1 = m_LOF1;
  dest->Lnb.LOF2 = m_LOF2;
  dest->Lnb.Switch = m_Switch;
  dest->Lnb.Power = to_bool8(m_Power);
  // Port 257 is stored as 1.
  dest->Lnb.DiseqPort = static_cast<std::uint8_t>(m_DiseqPort & 0xFF);
  dest->Lnb.DiseqType =
      static_cast<TDiseqTreeItem::DISEQ_TYPES>(static_cast<std::uint32_t>(m_DiseqType) & 0xFF);
  dest->Position = m_Position;
  dest->bForce22Khz = to_bool8(m_bForce22Khz);
  dest->b22KhzValue = to_bool8(m_b22KhzValue);
  dest->bPositioner = to_bool8(m_bPositioner);
  dest->PositionerPos = m_PositionerPos;
}

void CTransponderInfo::ToEngineFormat(TTransponderInfo4* dest) const {
  dest->ChName.write(m_ChName);
  m_DeviceID.ToEngineFormat(&dest->DeviceID);
  dest->Frequency = m_Frequency;
  // The field is signed, so a value of 200 is stored as -56, with the same eight bits.
  dest->FEC = static_cast<std::int8_t>(static_cast<std::uint32_t>(m_FEC) & 0xFF);
  dest->SymbolRate = m_SymbolRate;
  dest->IsVertPol = to_bool8(m_IsVertPol);
  dest->Level = m_Level;
  dest->Quality = m_Quality;
  dest->TID = m_TID;
  dest->Qam = m_Qam;
  dest->bDVB_S2 = to_bool8(m_bDVB_S2);
  dest->Port = m_Port;
  m_MulticastGroup.ToBytes(dest->MulticastGroup);
}

}  // namespace SelvaneEngine
