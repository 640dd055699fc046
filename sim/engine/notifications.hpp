// SPDX-License-Identifier: MIT
#pragma once

// The simulated engine's side of the notification callback: it calls the
// CmdCallBackProc whose address came in the start record, as the engine
// does, synchronously on the calling thread.

#include <cstdint>
#include <string>

#include "selvane/boundary/notification_codes.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::sim {

// Calls the application's callback with one of the engine's message codes
// (selvane/boundary/notification_codes.hpp); 0 when it gave none (or the
// engine is not started).
std::int32_t notify(std::uint32_t message, WPARAM wparam, LPARAM lparam);

// The channel change of a tune, in the engine's order: graph created
// (1173), renderer ready (1154), then the channel (1153, none when only a
// transponder was tuned).
void report_channel_change();

// Asks the application for its channel list of one kind (1162): the count
// first, then the list into a buffer of that many records. Returns how
// many channels the application handed over.
std::int32_t request_channel_list(std::uint32_t count_kind, std::uint32_t fetch_kind);

// Reads the captions and commands of the application's action list
// (1161); both empty when it registered none.
void read_action_list();

// Runs a command line of the application's action list (1161, sub-code 2);
// the application's answer, -1 when it registered no action list.
std::int32_t run_action(const std::string& command);

// CI: a menu (1178), a status text (1179), an input request (1180).
struct cam_menu;
void send_ci_menu(const cam_menu& menu);
void send_ci_status(std::int32_t slot, std::int32_t slot_state, const std::u16string& text);
void send_ci_input_request(std::int32_t slot, bool blind, std::int32_t length);

}  // namespace selvane::sim
