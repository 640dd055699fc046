// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed record of a device of the engine's catalogue.
/// Byte-packed, little-endian. The facades that use them include this
/// header, so a user of a facade sees them as before.

#include <cstddef>
#include <cstdint>

#include "selvane/boundary/channel_records.hpp"
#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// The device record, 854 bytes. The engine fills arrays of it and takes
/// arrays of it back; consecutive records stand 854 bytes apart.
struct TDeviceInfo {
  selvane::packed::wide_text<200> Name;      ///< offset 0: CDeviceInfo::m_Name, zero-terminated
  selvane::packed::wide_text<200> FileName;  ///< offset 400: CDeviceInfo::m_FileName, zero-terminated
  std::int32_t Version;     ///< offset 800: CDeviceInfo::m_Version
  std::int32_t ApiVersion;  ///< offset 804: CDeviceInfo::m_ApiVersion
  std::uint8_t bEnabled;    ///< offset 808: 8-bit boolean, CDeviceInfo::m_bEnabled
  std::uint8_t bHaveOSD2;   ///< offset 809: 8-bit boolean, CDeviceInfo::m_bHaveOSD2
  std::uint32_t Caps;       ///< offset 810: CDeviceInfo::m_Caps
  std::uint8_t bCanStart;   ///< offset 814: 8-bit boolean, CDeviceInfo::m_bCanStart
  ChListFormat::TDeviceID ID;  ///< offset 815: CDeviceInfo::m_ID (SubID at 815, Type at 819, DllID at 820)
  std::uint8_t Reserved[26];  ///< the engine's; never read, and zero in the records we build
};
#pragma pack(pop)
static_assert(sizeof(TDeviceInfo) == 854);
static_assert(offsetof(TDeviceInfo, Name) == 0);
static_assert(offsetof(TDeviceInfo, FileName) == 400);
static_assert(offsetof(TDeviceInfo, Version) == 800);
static_assert(offsetof(TDeviceInfo, ApiVersion) == 804);
static_assert(offsetof(TDeviceInfo, bEnabled) == 808);
static_assert(offsetof(TDeviceInfo, bHaveOSD2) == 809);
static_assert(offsetof(TDeviceInfo, Caps) == 810);
static_assert(offsetof(TDeviceInfo, bCanStart) == 814);
static_assert(offsetof(TDeviceInfo, ID) == 815);
static_assert(offsetof(TDeviceInfo, Reserved) == 828);

}  // namespace SelvaneEngine
