// SPDX-License-Identifier: MIT
#include "tool_support.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include "selvane/platform/posix/native_names.hpp"
#endif

#include "selvane/core/utf.hpp"
#include "selvane/platform/file_replace.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::tool {

// Throws rather than exits, so destructors such as scratch_directory's can run while the stack
// unwinds.
void fail_input(const std::string& message) { throw tool_error(exit_bad_input, message); }
void fail_usage(const std::string& message) { throw tool_error(exit_usage, message); }

namespace {

constexpr std::string_view output_failure_prefix = "standard output cannot be written: ";
// The errno of the first failed write to standard output seen, -1 when it
// gave none; 0 while none has failed. Demo lines are printed from the
// engine's threads too.
std::atomic<int> output_error{0};
// Whether the failure has been said on the standard error stream.
std::atomic<bool> output_failure_said{false};

}  // namespace

void note(std::string_view message) {
  if (message.starts_with(output_failure_prefix)) output_failure_said = true;
  const std::string shown = valid_utf8(message);
  std::fputs("selvane: ", stderr);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fputc('\n', stderr);
}

// Steps over whole sequences, so the answer is the start of the bad one: for "a", 0xC3, "(" it is
// 1, where 0xC3 lacks its second byte.
std::size_t first_invalid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_sequence_length(text.substr(i));
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

std::string valid_utf8(std::string_view text) {
  std::string out;
  for (std::size_t bad = first_invalid_utf8(text); bad != std::string_view::npos; bad = first_invalid_utf8(text)) {
    out.append(text.substr(0, bad));
    // Without the cast a signed char of 0xFF would widen to 0xFFFFFFFF and be written with eight
    // digits.
    out.append(hex_escape("\\x", static_cast<unsigned char>(text[bad]), 2));
    // One byte is dropped, not a presumed sequence, so a good character right after the bad byte
    // is kept.
    text.remove_prefix(bad + 1);
  }
  out.append(text);
  return out;
}

namespace {

void keep_output_error(int error) {
  int none = 0;
  (void)output_error.compare_exchange_strong(none, error != 0 ? error : -1);
}

std::string output_error_text(int error) {
  switch (error) {
    case ENOSPC: return "the disk is full";
    case EFBIG: return "file too large";
    case EPIPE: return "nothing reads it any more";
    case EBADF: return "it is not open";
    case -1: return "write error";
    default: return std::generic_category().message(error);
  }
}

std::string output_failure_message() {
  return std::string(output_failure_prefix) + output_error_text(output_error.load());
}

}  // namespace

bool output_intact() {
  if (output_error.load() != 0) return false;
  if (std::ferror(stdout) == 0) return true;
  // Read at once: the write that failed set it, on this thread.
  keep_output_error(errno);
  return false;
}

void check_output() {
  if (output_intact()) return;
  fail_input(output_failure_message());
}

std::optional<std::string> output_failure_at_exit() {
  // CLI11's help and version go through std::cout, which hands them to
  // stdout's buffer.
  if (!std::cout.flush()) keep_output_error(errno);
  if (std::fflush(stdout) != 0) keep_output_error(errno);
  if (output_intact()) return std::nullopt;
  // A failure check_output() raised on an engine's thread was caught there
  // unsaid; one raised on the command's own thread was said on its way out.
  return output_failure_said.load() ? std::string() : output_failure_message();
}

void print(std::string_view text) {
  const std::string shown = valid_utf8(text);
  if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size()) keep_output_error(errno);
  check_output();
}

std::string hex_escape(const char* prefix, std::uint32_t value, std::size_t digits) {
  const std::string hex = hex_digits(value);
  std::string out(prefix);
  // `digits` is a minimum: 0x123 with 2 digits stays "123". The test also keeps the unsigned
  // subtraction from wrapping.
  if (hex.size() < digits) out.append(digits - hex.size(), '0');
  return out.append(hex);
}

std::string hex_digits(std::uint64_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The body runs once even for zero, which gives "0" and not an empty string. Digits come lowest
  // first, hence the insertion at the front.
  do {
    out.insert(out.begin(), digits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return out;
}

#if defined(_WIN32)
std::u16string wide_name(const std::string& utf8) { return utf8_to_utf16(utf8); }
// Built from UTF-16, since a path made from a narrow string would be read in the system's code
// page on Windows.
std::filesystem::path path_of(const std::string& utf8) { return std::filesystem::path(utf8_to_utf16(utf8)); }
std::string utf8_of(const std::filesystem::path& path) { return utf16_to_utf8(path.u16string()); }
#else
// A posix name is bytes, UTF-8 or not: taken as the system gives them, and
// handed to the library in its UTF-16 form of any bytes.
std::u16string wide_name(const std::string& utf8) { return platform::posix::wide_name_of(utf8); }
std::filesystem::path path_of(const std::string& utf8) { return std::filesystem::path(utf8); }
std::string utf8_of(const std::filesystem::path& path) { return path.string(); }
#endif
std::string utf8_text(const selvane::Text& text) { return text ? utf16_to_utf8(*text) : std::string(); }

std::string read_file(const std::string& name) {
  std::error_code error;
  // With an error code the test answers false instead of throwing. It turns away folders and pipes
  // as well as missing names.
  if (!std::filesystem::is_regular_file(path_of(name), error)) fail_input(name + ": no such file");
  std::ifstream in(path_of(name), std::ios::binary);
  if (!in) fail_input(name + ": cannot be read");
  // One read of the size the file has, and then whatever it has grown by:
  // a stream iterator takes a byte at a time, a tenth of a second for a
  // database of 100,000 channels.
  const auto size = std::filesystem::file_size(path_of(name), error);
  // When the size cannot be had the first read is of zero bytes, and the append below takes the
  // whole file.
  std::string bytes(error ? 0 : static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank since its size was taken gives fewer bytes; the zero filling past them is
  // cut off.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Only bad() counts as failure: a short read sets the end and fail bits too, and that is no
  // error here.
  if (in.bad()) fail_input(name + ": cannot be read");
  return bytes;
}

void make_folder_of(const std::string& name) {
  std::error_code error;
  const auto folder = path_of(name).parent_path();
  // A bare name such as "out.txt" has no parent and goes to the current folder. Whatever already
  // stands at the parent's name is left alone.
  if (folder.empty() || std::filesystem::exists(folder, error)) return;
  std::filesystem::create_directories(folder, error);
  // The error is tested, not the return value, which is also false when the folder has come into
  // being meanwhile.
  if (error) fail_input(name + ": cannot be written: its folder cannot be made: " + error.message());
}

void write_file(const std::string& name, std::string_view bytes) {
  make_folder_of(name);
  // The library's own replacement: a new temporary file, never a link, and
  // the old file whole until the new one stands.
  if (!platform::replace_file(wide_name(name), bytes)) fail_input(name + ": cannot be written: " + last_error_text());
}

bool is_standard_stream(const std::string& name) { return name == "-"; }

namespace {

// Empty differs from "utf-8": empty falls back to ISO-8859-1 for other bytes, while "utf-8" makes
// them an error.
std::string chosen_charset;

// ISO-8859-15's eight letters and signs in the places of ISO-8859-1's.
char32_t latin9(unsigned char byte) {
  switch (byte) {
    case 0xA4: return 0x20AC;
    case 0xA6: return 0x0160;
    case 0xA8: return 0x0161;
    case 0xB4: return 0x017D;
    case 0xB8: return 0x017E;
    case 0xBC: return 0x0152;
    case 0xBD: return 0x0153;
    case 0xBE: return 0x0178;
    default: return byte;
  }
}

// Windows-1252 as the platform reads it (Windows itself, or the posix
// layer's table): the five bytes the page leaves undefined are the C1
// controls of the same value.
std::string decoded_1252(std::string_view bytes) {
  // MultiByteToWideChar reports failure for a length of zero, so an empty text is answered before
  // the call.
  if (bytes.empty()) return {};
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) fail_input("a text over 2 GiB cannot be decoded");
  // Each byte of this page becomes one UTF-16 unit, so a buffer as long as the input is enough.
  std::u16string wide(bytes.size(), u'\0');
  const int length = MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()),
                                         reinterpret_cast<LPWSTR>(wide.data()), static_cast<int>(wide.size()));
  if (length <= 0) fail_input("the text cannot be read as windows-1252: " + last_error_text());
  wide.resize(static_cast<std::size_t>(length));
  return utf16_to_utf8(wide);
}

// For single-byte sets whose characters all lie below U+10000: each result is stored as one UTF-16
// unit, with no surrogate pairs.
std::string decoded(std::string_view bytes, char32_t (*decode)(unsigned char)) {
  std::u16string wide;
  wide.reserve(bytes.size());
  for (const char b : bytes) wide.push_back(static_cast<char16_t>(decode(static_cast<unsigned char>(b))));
  return utf16_to_utf8(wide);
}

char32_t latin1(unsigned char byte) { return byte; }

}  // namespace

const std::vector<std::string>& text_charsets() {
  // A name added here needs its own branch in read_input, or its texts are decoded as ISO-8859-1
  // by the last line there.
  static const std::vector<std::string> names = {"utf-8", "iso-8859-1", "iso-8859-15", "windows-1252"};
  return names;
}

// The name is stored unchecked; callers are to pass one from text_charsets() or an empty one.
void set_text_charset(const std::string& name) { chosen_charset = name; }

std::string read_input(const std::string& name) {
  std::string bytes = read_bytes(name);
  const std::string shown = is_standard_stream(name) ? std::string("standard input") : name;
  if (chosen_charset.empty() || chosen_charset == "utf-8") {
    const std::size_t bad = first_invalid_utf8(bytes);
    if (bad == std::string::npos) {
      // The mark is itself valid UTF-8, so it passes the check first. Byte positions in the
      // messages therefore count from 0 with the mark included.
      if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
      return bytes;
    }
    if (chosen_charset == "utf-8") fail_input(shown + ": not UTF-8 at byte " + std::to_string(bad));
    note(shown + ": not UTF-8 (byte " + std::to_string(bad) + "); read as ISO-8859-1 (--charset names another)");
    // This fallback cannot fail on a byte, since each of the 256 values is the character of the
    // same number.
    return decoded(bytes, latin1);
  }
  if (chosen_charset == "iso-8859-15") return decoded(bytes, latin9);
  if (chosen_charset == "windows-1252") return decoded_1252(bytes);
  return decoded(bytes, latin1);
}

std::string read_bytes(const std::string& name) {
  if (!is_standard_stream(name)) return read_file(name);
#if defined(_WIN32)
  // In text mode Windows would turn CR LF into LF and take Ctrl-Z for the end of the input.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.append(buffer, got);
  if (std::ferror(stdin)) fail_input("standard input cannot be read");
  return bytes;
}

void write_output(const std::string& name, std::string_view bytes) {
  if (is_standard_stream(name)) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
      keep_output_error(errno);
    check_output();
    return;
  }
  std::error_code error;
  // Followed through links: /dev/stdout is a link to what the shell opened.
  const auto status = std::filesystem::status(path_of(name), error);
  if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
      !std::filesystem::is_directory(status)) {
    errno = 0;
    std::ofstream out(path_of(name), std::ios::binary | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) fail_input(name + ": cannot be written" + (errno != 0 ? ": " + output_error_text(errno) : ""));
    return;
  }
  write_file(name, bytes);
}

bool write_output_as_made(const std::string& name, const std::function<bool(text_sink&)>& make) {
  std::error_code error;
  const auto status = std::filesystem::status(path_of(name), error);
  const bool replaced = !is_standard_stream(name) && (error || !std::filesystem::exists(status) ||
                                                      std::filesystem::is_regular_file(status) ||
                                                      std::filesystem::is_directory(status));
  if (!replaced) {
    text_sink whole;
    if (!make(whole)) return false;
    write_output(name, whole.text());
    return true;
  }
  make_folder_of(name);
  // Starts as true so that a replacement that fails before `make` is called is reported as a
  // failed write, not taken for a refusal by `make`.
  bool wanted = true;
  const bool written = platform::replace_file(wide_name(name), [&](HANDLE file) {
    text_sink into_file([file](std::string_view block) { return platform::write_all(file, block.data(), block.size()); });
    wanted = make(into_file);
    // The last partial block goes out here; finish() also answers false when an earlier block
    // could not be written.
    return wanted && into_file.finish();
  });
  // Tested before `written`, since a refusal is the caller's choice and must not be reported as an
  // error.
  if (!wanted) return false;
  if (!written) fail_input(name + ": cannot be written: " + last_error_text());
  return true;
}

std::string last_error_text() {
  const DWORD code = GetLastError();
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return "no such file";
    case ERROR_PATH_NOT_FOUND: return "no such folder";
    case ERROR_ACCESS_DENIED: return "access denied (read-only, a folder, or not the user's to write)";
    case ERROR_SHARING_VIOLATION: return "another program holds it open";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_FILE_TOO_LARGE: return "file too large";
    case ERROR_WRITE_FAULT: return "write error";
    case ERROR_NOT_ENOUGH_MEMORY: return "out of memory";
    default: return "system error " + std::to_string(code);
  }
}

scratch_directory::scratch_directory() {
  std::error_code error;
  const auto base = std::filesystem::temp_directory_path(error);
  if (error) fail_input("no temporary folder: " + error.message());
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Two 32-bit draws make a 64-bit number, up to 16 digits of name. A taken name leads to
    // another draw, up to 100 times.
    const auto candidate = base / ("selvane-" + hex_digits((std::uint64_t{random()} << 32) | random()));
    // create_directory fails on any existing name, a planted link included.
    if (std::filesystem::create_directory(candidate, error)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
      path_ = candidate;
      return;
    }
  }
  fail_input("no scratch folder can be made in " + utf8_of(base));
}

scratch_directory::~scratch_directory() {
  std::error_code error;
  // The form with an error code is used because an exception leaving a destructor would end the
  // program. If the constructor threw, this does not run, so path_ is set here.
  std::filesystem::remove_all(path_, error);
}

// Joins the names and creates nothing. `name` has to be relative: an absolute one would replace
// the folder in the join.
std::string scratch_directory::file(std::string_view name) const { return utf8_of(path_ / std::string(name)); }

}  // namespace selvane::tool
