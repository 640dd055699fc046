#include "tool_support.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "selvane/core/utf.hpp"
#include "selvane/platform/file_replace.hpp"

namespace selvane::tool {

void fail_input(const std::string& message) { throw tool_error(exit_bad_input, message); }
void fail_usage(const std::string& message) { throw tool_error(exit_usage, message); }

void note(std::string_view message) {
  std::fputs("selvane: ", stderr);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
}

void print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string hex_digits(std::uint64_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return out;
}

std::u16string wide_name(const std::string& utf8) { return utf8_to_utf16(utf8); }
std::filesystem::path path_of(const std::string& utf8) { return std::filesystem::path(utf8_to_utf16(utf8)); }
std::string utf8_of(const std::filesystem::path& path) { return utf16_to_utf8(path.u16string()); }
std::string utf8_text(const selvane::Text& text) { return text ? utf16_to_utf8(*text) : std::string(); }

std::string read_file(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path_of(name), error)) fail_input(name + ": no such file");
  std::ifstream in(path_of(name), std::ios::binary);
  if (!in) fail_input(name + ": cannot be read");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail_input(name + ": cannot be read");
  return bytes;
}

void write_file(const std::string& name, std::string_view bytes) {
  // The library's own replacement: a new temporary file, never a link, and
  // the old file whole until the new one stands.
  if (!platform::replace_file(wide_name(name), bytes)) fail_input(name + ": cannot be written");
}

}  // namespace selvane::tool
