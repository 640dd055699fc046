// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The records the engine's notifications point to. They live in the engine's
/// memory for the length of one call; the library reads them, and writes only
/// its answer into a TActionListItem.
///
/// The engine fixes where the fields of TStringSubtitle, TActionListItem and
/// TCIStatus start, not how far their last fields reach. Those fields get a
/// room of our choosing, named below, and are never read or written past it.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"
#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// A subtitle picture, message 1174: 21 bytes.
struct TBitmapSubtitle {
  std::uint32_t hBitmap;       ///< offset 0: HBITMAP of the engine's bitmap; stays the engine's
  RECT Rect;                   ///< offset 4: placement, left, top, right, bottom
  std::uint8_t bFirstInBlock;  ///< offset 20: first bitmap of a block of subtitles
};

/// A text subtitle, message 1175. The third line gets the 41 units of the
/// other two.
struct TStringSubtitle {
  ///@{
  /// A line, zero-terminated UTF-16 of 41 code units, at offsets 0, 82 and
  /// 164; a line whose first unit is 0 is none.
  selvane::packed::wide_text<41> Line1;
  selvane::packed::wide_text<41> Line2;
  selvane::packed::wide_text<41> Line3;
  ///@}
};

/// One entry of the action list, message 1161 sub-code 1; the library writes
/// from bValid on. ParamHint gets 100 bytes, terminator included, the smaller
/// of the two rooms the record does fix (that of Command), and is written
/// without padding so that a short hint touches only its own bytes.
struct TActionListItem {
  std::uint8_t Reserved[4];                   ///< offset 0: the engine's; neither read nor written
  std::int32_t Index;                         ///< offset 4: index of the entry asked for; read
  std::uint8_t bValid;                        ///< offset 8: set to 1 when the entry exists
  selvane::packed::ansi_text<200> Caption;    ///< offset 9: CActionListInfoItem::m_Caption, ANSI
  selvane::packed::ansi_text<100> Command;    ///< offset 209: CActionListInfoItem::m_Command, ANSI
  std::int32_t ParamType;                     ///< offset 309: CActionListInfoItem::m_ParamType
  selvane::packed::ansi_text<100> ParamHint;  ///< offset 313: CActionListInfoItem::m_ParamHint, ANSI
};

/// The longest command line or key name (message 1161, sub-codes 2 and 3)
/// read from the engine, in bytes: the longest command line Windows runs.
/// The engine gives no length, only a terminator, which is not looked for
/// past this.
inline constexpr std::size_t longest_action_argument = 32767;

/// A CI status, messages 1179 (State, Text) and 1180 (Length, Blind). The
/// status text gets 256 units, the room of every text of a CI menu.
struct TCIStatus {
  std::uint8_t Reserved[17];  ///< offset 0: the engine's; not read
  std::int32_t Slot;          ///< offset 17: CI slot number
  union {
    std::int32_t State;   ///< offset 21, message 1179: state of the slot (ECamSlotStatus; others read as Unknow)
    std::int32_t Length;  ///< offset 21, message 1180: length of the input asked for
  };
  union {
    selvane::packed::wide_text<256> Text;  ///< offset 25, message 1179: status text, zero-terminated UTF-16
    std::uint8_t Blind;                    ///< offset 25, message 1180: 8-bit boolean, hide the input while typed
  };
};
#pragma pack(pop)

static_assert(sizeof(RECT) == 16);
static_assert(sizeof(TBitmapSubtitle) == 21);
static_assert(offsetof(TBitmapSubtitle, hBitmap) == 0);
static_assert(offsetof(TBitmapSubtitle, Rect) == 4);
static_assert(offsetof(TBitmapSubtitle, bFirstInBlock) == 20);

static_assert(sizeof(TStringSubtitle) == 246);
static_assert(offsetof(TStringSubtitle, Line1) == 0);
static_assert(offsetof(TStringSubtitle, Line2) == 82);
static_assert(offsetof(TStringSubtitle, Line3) == 164);

static_assert(sizeof(TActionListItem) == 413);
static_assert(offsetof(TActionListItem, Reserved) == 0);
static_assert(offsetof(TActionListItem, Index) == 4);
static_assert(offsetof(TActionListItem, bValid) == 8);
static_assert(offsetof(TActionListItem, Caption) == 9);
static_assert(offsetof(TActionListItem, Command) == 209);
static_assert(offsetof(TActionListItem, ParamType) == 309);
static_assert(offsetof(TActionListItem, ParamHint) == 313);

static_assert(sizeof(TCIStatus) == 537);
static_assert(offsetof(TCIStatus, Reserved) == 0);
static_assert(offsetof(TCIStatus, Slot) == 17);
static_assert(offsetof(TCIStatus, State) == 21);
static_assert(offsetof(TCIStatus, Length) == 21);
static_assert(offsetof(TCIStatus, Text) == 25);
static_assert(offsetof(TCIStatus, Blind) == 25);

}  // namespace SelvaneEngine
