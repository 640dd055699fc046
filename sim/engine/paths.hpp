// SPDX-License-Identifier: MIT
#pragma once

// Paths that the application hands the engine, and the names the engine
// gives its own files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace selvane::sim {

// The path that a Windows-style text names on this platform: on posix a
// backslash separates like a slash, so "/tmp/rec\" (a directory the
// recording settings closed with a backslash) is /tmp/rec/. None for a text
// that is empty or no valid UTF-16.
[[nodiscard]] std::optional<std::filesystem::path> native_path(std::u16string_view text);

// A file title made from outside text (a channel name, a name the
// application gave): path separators, characters that Windows reserves,
// control characters and unpaired surrogates become '_', leading and
// trailing dots and spaces go, and at most 100 code units stay. Empty when
// nothing is left.
[[nodiscard]] std::u16string safe_file_title(std::u16string_view text);

// How many units of `text` stay when it is cut to `room` units: never half
// of a surrogate pair.
[[nodiscard]] std::size_t whole_units(std::u16string_view text, std::size_t room);

// Copies `text` into a caller's buffer of `capacity` code units: at most
// capacity - 1 units and a terminator; nothing for no buffer or no room.
void copy_text(std::u16string_view text, char16_t* buffer, std::int32_t capacity);

// "2026-12-22 07-30-05": a local wall-clock time for a file name, from a
// FILETIME count (UTC).
[[nodiscard]] std::u16string file_time_stamp(std::int64_t filetime);

}  // namespace selvane::sim
