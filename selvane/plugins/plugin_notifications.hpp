// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Part of the facades whose events the engine's notifications raise (OSD,
/// Modules, CI), which include it; a player never includes it itself. Every
/// file of a player that includes one of those facades routes the
/// notifications to their events, so a player that only subscribes, and
/// calls none of the facades' functions, still gets them, and the
/// dispatcher names none of the facades.

namespace selvane::detail {

/// Hands the dispatcher the handlers of the OSD hide, teletext and CI
/// notifications; any number of calls, from any thread. Always true.
bool route_plugin_notifications() noexcept;

/// Routed while the program's static objects are constructed.
inline const bool plugin_notifications_routed = route_plugin_notifications();

}  // namespace selvane::detail
