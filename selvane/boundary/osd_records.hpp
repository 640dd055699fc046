// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed records of OSD windows.
/// Byte-packed, little-endian. The facade that uses it includes this
/// header, so a user of the facade sees it as before.

#include <cstddef>
#include <cstdint>

#include "selvane/core/handles.hpp"
#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// The description of an OSD window, 933 bytes.
struct TOSDWindowParams {
  selvane::packed::wide_text<200> Name;  ///< offset 0: the window's name, zero-terminated, at most 199 characters
  selvane::packed::wide_text<200> Name2;  ///< offset 400: the name again
  std::uint8_t bFlag;  ///< offset 800: always 1
  selvane::packed_rect Rect;  ///< offset 801: left, top, right, bottom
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
static_assert(sizeof(selvane::packed_rect) == 16);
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
