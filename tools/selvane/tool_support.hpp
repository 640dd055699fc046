// SPDX-License-Identifier: MIT
#pragma once

// What every command of the tool shares: exit codes, messages on stderr,
// UTF-8 file names and whole-file reads and crash-safe writes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
// Data on stdout, as UTF-8 (a byte that is not written as \xNN); ends the
// command as check_output() does when it cannot be written.
void print(std::string_view text);

// What the tool prints must reach standard output: a full disk, a closed
// pipe or a closed descriptor there fails the command, as any other output
// file would.
// False once a write to standard output has failed; the first failure's
// cause is kept for the message.
[[nodiscard]] bool output_intact();
// Ends the command as bad input, "standard output cannot be written: <why>",
// once a write to standard output has failed: a long output stops at the
// first failure instead of running on into nothing.
void check_output();
// Once every command has run: flushes standard output and, when anything
// printed did not reach it, answers the message to say, empty when it has
// been said already; none when all of it arrived.
[[nodiscard]] std::optional<std::string> output_failure_at_exit();

// Upper-case hexadecimal digits without prefix ("1A").
[[nodiscard]] std::string hex_digits(std::uint64_t value);
// `prefix` and at least `digits` of them: hex_escape("\\x", 10, 2) is "\x0A".
[[nodiscard]] std::string hex_escape(const char* prefix, std::uint32_t value, std::size_t digits);

// A file name as the command line gave it (UTF-8 on Windows; on posix any
// bytes), for the library and for std::filesystem.
[[nodiscard]] std::u16string wide_name(const std::string& utf8);
[[nodiscard]] std::filesystem::path path_of(const std::string& utf8);
[[nodiscard]] std::string utf8_of(const std::filesystem::path& path);
[[nodiscard]] std::string utf8_text(const selvane::Text& text);

// The whole file; fails as bad input when it cannot be read.
[[nodiscard]] std::string read_file(const std::string& name);
// Replaces `name` with `bytes` through a temporary file beside it, so an
// interrupted write leaves the old file whole; a link there keeps pointing
// at the file it names. A missing folder is made first.
void write_file(const std::string& name, std::string_view bytes);

// Makes the folder `name` is to be written in, with the folders above it,
// when it is missing; fails as bad input, saying why, when it cannot.
void make_folder_of(const std::string& name);

// As read_file, and "-" is standard input.
[[nodiscard]] std::string read_bytes(const std::string& name);
// A text file as UTF-8, "-" for standard input: taken as it is when it is
// UTF-8 (a BOM dropped); otherwise decoded from the character set named by
// set_text_charset(), by default ISO-8859-1 with one note that says so.
[[nodiscard]] std::string read_input(const std::string& name);

// The character sets read_input() decodes ("utf-8", "iso-8859-1",
// "iso-8859-15", "windows-1252"); an empty name is the default.
[[nodiscard]] const std::vector<std::string>& text_charsets();
void set_text_charset(const std::string& name);

// Where `text` stops being UTF-8 (overlong forms, surrogates, values above
// U+10FFFF and cut sequences count as not UTF-8), or npos.
[[nodiscard]] std::size_t first_invalid_utf8(std::string_view text);
// `text` with every byte that is not part of UTF-8 written as \xNN, so
// that what the tool prints is UTF-8 whatever it names.
[[nodiscard]] std::string valid_utf8(std::string_view text);
// As write_file, and "-" is standard output; something that is not a
// regular file (a terminal, a pipe, /dev/stdout) is written to as it is,
// never replaced.
void write_output(const std::string& name, std::string_view bytes);
// Whether `name` stands for standard input or output.
[[nodiscard]] bool is_standard_stream(const std::string& name);

// Where a writer puts the text it makes: kept whole, or handed on in blocks
// as it grows, so a long list is never all in memory at once.
class text_sink {
 public:
  using hand_on = std::function<bool(std::string_view)>;
  // Keeps the whole text.
  text_sink() = default;
  // Hands the text on to `next` whenever a block is full, and on finish().
  explicit text_sink(hand_on next) : next_(std::move(next)) {}

  text_sink& append(std::string_view text) {
    held_.append(text);
    if (next_ && held_.size() >= block_size) hand_on_held();
    return *this;
  }
  text_sink& operator+=(std::string_view text) { return append(text); }
  void push_back(char c) { append(std::string_view(&c, 1)); }
  // Hands on what is held; false when anything could not be handed on.
  [[nodiscard]] bool finish() {
    if (next_ && !held_.empty()) hand_on_held();
    return !failed_;
  }
  // The kept text, of a sink that hands nothing on.
  [[nodiscard]] const std::string& text() const { return held_; }

 private:
  static constexpr std::size_t block_size = std::size_t{1} << 20;
  void hand_on_held() {
    if (!failed_) failed_ = !next_(held_);
    held_.clear();
  }
  hand_on next_;
  std::string held_;
  bool failed_ = false;
};

// As write_output, with the bytes made as they are written: `make` puts
// them into the sink and answers whether they are to stand. A regular file
// gets them in blocks, in the temporary file of its replacement, which is
// dropped when `make` answers false; anything else (standard output, a pipe)
// gets them only once `make` has answered true, since what a stream has taken
// cannot be taken back. Answers `make`'s answer: false leaves every file as
// it was. Fails as bad input when the file cannot be written.
bool write_output_as_made(const std::string& name, const std::function<bool(text_sink&)>& make);

// The system's reason for the last failed call of the platform layer, in
// words ("access denied").
[[nodiscard]] std::string last_error_text();

// A folder of the tool's own under the temporary folder, made new for this
// run (nobody else's, so no planted name inside it), removed with all it
// holds when the object ends.
class scratch_directory {
 public:
  scratch_directory();
  ~scratch_directory();
  scratch_directory(const scratch_directory&) = delete;
  scratch_directory& operator=(const scratch_directory&) = delete;
  [[nodiscard]] std::string file(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace selvane::tool
