// SPDX-License-Identifier: MIT
#pragma once

// The default power-off backend: a request to the login manager
// (org.freedesktop.login1.Manager.PowerOff, not interactive) on the system
// D-Bus, spoken directly over its Unix-domain socket.

#include <cstdint>
#include <string>
#include <vector>

namespace selvane::platform::posix {

// The system bus socket: the unix:path= address of DBUS_SYSTEM_BUS_ADDRESS,
// else /run/dbus/system_bus_socket.
[[nodiscard]] std::string system_bus_socket_path();

// Connects to the bus at `socket_path`, authenticates as the calling user
// and asks the login manager to power off. True when it answered the call
// with a method return; false when it answered with an error (refused, not
// permitted, no login manager) or the bus could not be reached or read.
bool ask_login_manager_to_power_off(const std::string& socket_path);

// The method call of the request, with its serial; exposed for its tests.
[[nodiscard]] std::vector<std::uint8_t> power_off_call(std::uint32_t serial);

}  // namespace selvane::platform::posix
