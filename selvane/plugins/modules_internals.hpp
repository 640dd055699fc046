// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Library-internal access to the state of Modules, for tests that need the
/// teletext parser's callers counted from zero.

#include "selvane/plugins/modules.hpp"

namespace selvane::detail {

struct modules_internals {
  static std::int32_t& teletext_enable_counter() { return SelvaneEngine::Modules::m_TeletextEnableCounter; }
};

}  // namespace selvane::detail
