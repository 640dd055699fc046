// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The notification callback whose address the engine receives in the start
/// record. Library-internal: the engine is its only caller.

#include <cstdint>

#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {

/// Decodes one notification of the engine and answers it. Whatever a
/// subscriber throws stays here: the engine always gets its answer.
std::int32_t SELVANE_STDCALL CmdCallBackProc(std::uint32_t Msg, WPARAM wParam, LPARAM lParam);

}  // namespace SelvaneEngine
