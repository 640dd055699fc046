// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/native_names.hpp"

#include "selvane/core/utf.hpp"

namespace selvane::platform::posix {
namespace {

constexpr char16_t escaped_byte = 0xDC00;

bool is_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string native_name(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t start = 0;  // of the run not yet converted
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    // A real pair is skipped whole, since its low half can look like an escaped byte: U+1F4A9 is
    // D83D DCA9.
    if (is_high(c) && i + 1 < name.size() && is_low(name[i + 1])) {
      ++i;
    } else if (c >= escaped_byte + 0x80 && c <= escaped_byte + 0xFF) {
      out.append(utf16_to_utf8(name.substr(start, i - start)));
      out.push_back(static_cast<char>(c - escaped_byte));
      start = i + 1;
    }
  }
  out.append(utf16_to_utf8(name.substr(start)));
  return out;
}

std::u16string wide_name_of(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes.substr(i));
    if (length != 0) {
      i += length;
      continue;
    }
    out.append(utf8_to_utf16(bytes.substr(start, i - start)));
    // Without the unsigned cast a signed char would go negative; byte 0xE9 must give U+DCE9.
    out.push_back(static_cast<char16_t>(escaped_byte + static_cast<unsigned char>(bytes[i])));
    // Only one byte is given up, so a valid sequence right after it still decodes.
    start = ++i;
  }
  out.append(utf8_to_utf16(bytes.substr(start)));
  return out;
}

}  // namespace selvane::platform::posix
