// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed records of the plug-in modules: CI menus, EPG stream events,
/// module records and OSD windows. Byte-packed,
/// little-endian; each facade that uses them includes this header.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"
#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// A CI menu or list as the engine hands it over, 27,158 bytes. Only read.
struct SCIMenu {
  static constexpr std::size_t max_items = 50;  ///< the entries the record has room for

  std::uint8_t Reserved[17];  ///< the engine's; not read
  std::uint8_t bIsMenu;  ///< offset 17: 8-bit boolean, CIMenu::m_bIsMenu
  selvane::packed::wide_text<256> Header;      ///< offset 18: the title, zero-terminated
  selvane::packed::wide_text<256> SubHeader;   ///< offset 530: the subtitle, zero-terminated
  selvane::packed::wide_text<256> ButtomLine;  ///< offset 1042: the bottom line, zero-terminated
  selvane::packed::wide_text<256> Items[max_items];  ///< offset 1554: entry i at 1554 + 512 x i
  std::int32_t ItemCount;  ///< offset 27154: the valid entries; only the first 50 are read
};
#pragma pack(pop)
static_assert(sizeof(SCIMenu) == 27158);
static_assert(offsetof(SCIMenu, Reserved) == 0);
static_assert(offsetof(SCIMenu, bIsMenu) == 17);
static_assert(offsetof(SCIMenu, Header) == 18);
static_assert(offsetof(SCIMenu, SubHeader) == 530);
static_assert(offsetof(SCIMenu, ButtomLine) == 1042);
static_assert(offsetof(SCIMenu, Items) == 1554);
static_assert(offsetof(SCIMenu, ItemCount) == 27154);

#pragma pack(push, 1)
/// One programme event as the engine streams it, 4642 bytes. Only read.
struct EPGEventEngine {
  static constexpr std::uint32_t record_size = 4642;  ///< the record's size in bytes

  std::uint32_t Size;  ///< offset 0: must be record_size
  std::uint8_t Reserved[8];  ///< the engine's; not read
  std::int64_t Time;  ///< offset 12: the start, a FILETIME count, UTC
  std::int64_t Duration;  ///< offset 20: 100-ns units
  selvane::packed::wide_text<257> Caption;  ///< offset 28: the title, zero-terminated unless it fills the field
  selvane::packed::wide_text<2050> Text;    ///< offset 542: the description, likewise
};
#pragma pack(pop)
static_assert(sizeof(EPGEventEngine) == EPGEventEngine::record_size);
static_assert(offsetof(EPGEventEngine, Size) == 0);
static_assert(offsetof(EPGEventEngine, Reserved) == 4);
static_assert(offsetof(EPGEventEngine, Time) == 12);
static_assert(offsetof(EPGEventEngine, Duration) == 20);
static_assert(offsetof(EPGEventEngine, Caption) == 28);
static_assert(offsetof(EPGEventEngine, Text) == 542);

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

#pragma pack(push, 1)
/// The description of an OSD window, 933 bytes.
struct TOSDWindowParams {
  selvane::packed::wide_text<200> Name;  ///< offset 0: the window's name, zero-terminated, at most 199 characters
  selvane::packed::wide_text<200> Name2;  ///< offset 400: the name again
  std::uint8_t bFlag;  ///< offset 800: always 1
  RECT Rect;  ///< offset 801: left, top, right, bottom
  std::uint8_t Reserved1[4];  ///< offset 817: zero
  std::uint32_t TransparencyColor;  ///< offset 821: 0x00RRGGBB
  std::uint8_t Reserved2[104];  ///< offset 825: zero
  std::int32_t Transparency;  ///< offset 929: OSDWindowParams::m_Transparency
};

/// The creation parameters of an OSD window, 11 bytes.
struct TCreateOSDWindowParams {
  std::int32_t ID;  ///< offset 0: OSDWindowParams::m_ID
  std::uint8_t bRadioMode;  ///< offset 4: 8-bit boolean, OSDWindowParams::bRadioMode
  std::uint8_t Reserved[5];  ///< offset 5: zero
  std::uint8_t bAutoHide;  ///< offset 10: 8-bit boolean, OSDWindowParams::bAutoHide
};
#pragma pack(pop)
static_assert(sizeof(RECT) == 16);
static_assert(sizeof(TOSDWindowParams) == 933);
static_assert(offsetof(TOSDWindowParams, Name) == 0);
static_assert(offsetof(TOSDWindowParams, Name2) == 400);
static_assert(offsetof(TOSDWindowParams, bFlag) == 800);
static_assert(offsetof(TOSDWindowParams, Rect) == 801);
static_assert(offsetof(TOSDWindowParams, Reserved1) == 817);
static_assert(offsetof(TOSDWindowParams, TransparencyColor) == 821);
static_assert(offsetof(TOSDWindowParams, Reserved2) == 825);
static_assert(offsetof(TOSDWindowParams, Transparency) == 929);
static_assert(sizeof(TCreateOSDWindowParams) == 11);
static_assert(offsetof(TCreateOSDWindowParams, ID) == 0);
static_assert(offsetof(TCreateOSDWindowParams, bRadioMode) == 4);
static_assert(offsetof(TCreateOSDWindowParams, Reserved) == 5);
static_assert(offsetof(TCreateOSDWindowParams, bAutoHide) == 10);

}  // namespace SelvaneEngine
