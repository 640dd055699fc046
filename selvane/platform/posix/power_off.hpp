// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// What powering the computer off means on posix. ExitWindowsEx with
/// EWX_POWEROFF, once the process has enabled its shutdown privilege, asks
/// the power-off backend; by default that is the system's login manager
/// (systemd-logind, over the system D-Bus), which decides whether the user
/// may power the machine off.

#include <functional>

namespace selvane::platform::posix {

/// Asks for the power-off; true when the request was accepted, false when
/// it was refused or could not be made. The computer goes down afterwards,
/// as on Windows: the call itself returns.
using PowerOffBackend = std::function<bool()>;

/// Replaces the backend, for the whole process; an empty function goes back
/// to the login manager. A backend that throws counts as a refusal.
void set_power_off_backend(PowerOffBackend backend);

}  // namespace selvane::platform::posix
