// SPDX-License-Identifier: MIT
#include "selvane/model/device_id.hpp"

#include "selvane/boundary/binding.hpp"
#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

std::int32_t CDeviceID::Compare2(const CDeviceID& dev) const {
  // The difference wraps: 1 against 2 gives 4294967295, read as -1.
  if (m_SubID != dev.m_SubID) return static_cast<std::int32_t>(m_SubID - dev.m_SubID);
  if (m_Type != dev.m_Type)
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_Type) -
                                     static_cast<std::uint32_t>(dev.m_Type));
  // A 64-bit difference might not fit the 32-bit result, so only the order is returned.
  if (m_DllID < dev.m_DllID) return -1;
  return m_DllID > dev.m_DllID ? 1 : 0;
}

bool CDeviceID::IsHaveGetChannels() const {
  ChListFormat::TDeviceID rec{};
  ToEngineFormat(&rec);
  return selvane::packed::from_bool8(selvane::engine::api().Device_IsHaveGetChannels(&rec));
}

}  // namespace SelvaneEngine
