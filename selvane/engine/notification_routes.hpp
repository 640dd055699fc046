// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Library-internal: how a module that owns an event of the notification
/// callback hands the dispatcher the handler of its message code, so that
/// the dispatcher includes none of the modules above it.

#include <cstdint>

#include "selvane/platform/win32api.hpp"

namespace selvane::engine::detail {

/// Decodes one notification and answers it; may throw, the dispatcher then
/// gives the engine its answer after a failure.
using notification_handler = std::int32_t (*)(WPARAM wParam, LPARAM lParam);

/// Routes `code` to `handler` from now on, on whatever thread the engine
/// calls. False, and nothing changed, for a code the engine does not send
/// or one the dispatcher handles itself.
bool route_notification(std::uint32_t code, notification_handler handler) noexcept;

}  // namespace selvane::engine::detail
