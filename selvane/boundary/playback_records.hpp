// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed record of the time-shift status that CPlayback reads.
/// Byte-packed, little-endian. The facade that uses it includes this
/// header, so a user of the facade sees it as before.

#include <cstddef>
#include <cstdint>

#include "selvane/core/handles.hpp"
#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)
/// The time-shift status, 33 bytes. In file playback the bytes of EndTime and
/// ViewTime hold the signed 64-bit positions PB_End and PB_Current instead.
struct TTimeShiftStatus {
  selvane::packed_file_time BeginTime;   ///< offset 0: begin of the buffered span
  selvane::packed_file_time EndTime;     ///< offset 8: end of the buffered span, or PB_End
  selvane::packed_file_time ViewTime;    ///< offset 16: the moment viewed, or PB_Current
  selvane::packed_file_time RecordTime;  ///< offset 24: the engine's record time
  std::uint8_t bIsFilePlayback;  ///< offset 32: 8-bit boolean, a file is played
};
#pragma pack(pop)
static_assert(sizeof(selvane::packed_file_time) == 8);
static_assert(sizeof(TTimeShiftStatus) == 33);
static_assert(offsetof(TTimeShiftStatus, BeginTime) == 0);
static_assert(offsetof(TTimeShiftStatus, EndTime) == 8);
static_assert(offsetof(TTimeShiftStatus, ViewTime) == 16);
static_assert(offsetof(TTimeShiftStatus, RecordTime) == 24);
static_assert(offsetof(TTimeShiftStatus, bIsFilePlayback) == 32);

}  // namespace SelvaneEngine
