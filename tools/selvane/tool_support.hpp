#pragma once

// What every command of the tool shares: exit codes, messages on stderr,
// UTF-8 file names and whole-file reads and crash-safe writes.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "selvane/core/text.hpp"

namespace selvane::tool {

enum exit_code : int { exit_ok = 0, exit_bad_input = 1, exit_usage = 2 };

// Ends the command with a message on stderr and the exit code.
struct tool_error : std::runtime_error {
  tool_error(int code, const std::string& message) : std::runtime_error(message), code(code) {}
  int code;
};

[[noreturn]] void fail_input(const std::string& message);
[[noreturn]] void fail_usage(const std::string& message);

// "selvane: <message>" on stderr.
void note(std::string_view message);
// Data on stdout, as UTF-8 bytes.
void print(std::string_view text);

// Upper-case hexadecimal digits without prefix ("1A").
[[nodiscard]] std::string hex_digits(std::uint64_t value);

// A file name as the command line gave it (UTF-8), for the library and for
// std::filesystem.
[[nodiscard]] std::u16string wide_name(const std::string& utf8);
[[nodiscard]] std::filesystem::path path_of(const std::string& utf8);
[[nodiscard]] std::string utf8_of(const std::filesystem::path& path);
[[nodiscard]] std::string utf8_text(const selvane::Text& text);

// The whole file; fails as bad input when it cannot be read.
[[nodiscard]] std::string read_file(const std::string& name);
// Replaces `name` with `bytes` through a temporary file beside it, so an
// interrupted write leaves the old file whole.
void write_file(const std::string& name, std::string_view bytes);

}  // namespace selvane::tool
