// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Library-internal: where the trace meets the library. The binding asks
/// for the wrapped table, the three callbacks the engine calls hand their
/// calls to the recorder while a trace runs, and recorder and replayer agree
/// on which bytes a notification's payload spans.

#include <cstddef>
#include <cstdint>

#include "selvane/boundary/binding.hpp"
#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {
struct EPGEventEngine;
}

namespace selvane::engine::detail {
/// The engine's own functions, under any trace wrappers.
[[nodiscard]] const EngineApi& bound_table();
/// Puts `wrappers` in place of the engine's functions, or takes them away
/// for null.
void install_trace_wrappers(const EngineApi* wrappers);
}  // namespace selvane::engine::detail

namespace selvane::engine::trace::detail {

/// Whether callbacks are to be recorded: one load.
[[nodiscard]] bool recording() noexcept;

/// Starts the trace that SELVANE_TRACE asks for, once per process.
void start_from_environment();

using command_handler = std::int32_t (*)(std::uint32_t message, WPARAM wparam, LPARAM lparam);
using epg_handler = void (*)(const SelvaneEngine::EPGEventEngine* event);
using window_handler = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/// Run `handler` and record the notification with its payload and answer.
std::int32_t record_notification(std::uint32_t message, WPARAM wparam, LPARAM lparam, command_handler handler);
void record_epg_event(const SelvaneEngine::EPGEventEngine* event, epg_handler handler);
LRESULT record_video_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam, window_handler handler);

/// Which argument of a notification carries the address of its payload.
enum class payload_argument : std::uint8_t { none, wparam, lparam };
[[nodiscard]] payload_argument payload_of(std::uint32_t message, std::uint64_t wparam);

/// Bytes of the payload at `address` that the library may read (a channel
/// sequence is walked to its end, a text to its terminator): never more
/// than the dispatcher itself reads.
[[nodiscard]] std::size_t payload_read_bytes(std::uint32_t message, std::uint64_t wparam,
                                             const unsigned char* address);
/// Bytes of the payload at `address` that the library wrote, given its
/// answer; looked at after the library answered.
[[nodiscard]] std::size_t payload_written_bytes(std::uint32_t message, std::uint64_t wparam, std::int64_t answer,
                                                const unsigned char* address);

/// The size of an EPG stream record the library reads: the whole record
/// when its Size says so, else the Size field alone.
[[nodiscard]] std::size_t epg_read_bytes(const unsigned char* record);

}  // namespace selvane::engine::trace::detail
