// SPDX-License-Identifier: MIT
#pragma once

// What the frames of a trace say, in words: functions and arguments by
// name, records read with the library's own readers.

#include <nlohmann/json.hpp>
#include <string>

#include "selvane/trace/trace_format.hpp"

namespace selvane::tool {

// "Engine_SetChannel(channel=Das Erste HD [id ...], diseq=...) -> 1" and the
// like, one line without the frame's number and time.
[[nodiscard]] std::string describe_frame(const engine::trace::Frame& frame);

// The same as a JSON object, with the frame's number, kind, thread and times.
[[nodiscard]] nlohmann::ordered_json frame_json(const engine::trace::Frame& frame);

// The name a frame is counted under by `trace stats`: the function, the
// notification's message name, "EPG event" or the window message.
[[nodiscard]] std::string frame_name(const engine::trace::Frame& frame);

}  // namespace selvane::tool
