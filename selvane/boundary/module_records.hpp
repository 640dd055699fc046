// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed record of a plug-in module.
/// Byte-packed, little-endian. The facade that uses it includes this
/// header, so a user of the facade sees it as before.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// The module record, 818 bytes; arrays of it stand 818 bytes apart.
struct TModuleInfo2 {
  selvane::packed::wide_text<200> Name;      ///< offset 0: CModuleInfo::m_Name, zero-terminated
  selvane::packed::wide_text<200> FileName;  ///< offset 400: CModuleInfo::m_FileName, zero-terminated
  std::int32_t Version;     ///< offset 800: CModuleInfo::m_Version
  std::int32_t ApiVersion;  ///< offset 804: CModuleInfo::m_ApiVersion
  std::uint8_t Reserved[4];  ///< not read, and zero in the records we build
  std::uint8_t bEnabled;    ///< offset 812: 8-bit boolean, CModuleInfo::m_bEnabled
  std::uint8_t bHaveOSD2;   ///< offset 813: 8-bit boolean, CModuleInfo::m_bHaveOSD2
  std::uint32_t Flags;  ///< bit 8: the module has a dialog; written as zero
};
#pragma pack(pop)
static_assert(sizeof(TModuleInfo2) == 818);
static_assert(offsetof(TModuleInfo2, Name) == 0);
static_assert(offsetof(TModuleInfo2, FileName) == 400);
static_assert(offsetof(TModuleInfo2, Version) == 800);
static_assert(offsetof(TModuleInfo2, ApiVersion) == 804);
static_assert(offsetof(TModuleInfo2, Reserved) == 808);
static_assert(offsetof(TModuleInfo2, bEnabled) == 812);
static_assert(offsetof(TModuleInfo2, bHaveOSD2) == 813);
static_assert(offsetof(TModuleInfo2, Flags) == 814);

}  // namespace SelvaneEngine
