#include "selvane/platform/posix/native_names.hpp"

#include "selvane/core/utf.hpp"

namespace selvane::platform::posix {
namespace {

constexpr char16_t escaped_byte = 0xDC00;

bool is_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The length of the UTF-8 sequence at the start of `bytes`, or 0 when the
// first byte starts none.
std::size_t sequence_length(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  return c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0 : length;
}

}  // namespace

std::string native_name(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t start = 0;  // of the run not yet converted
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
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
    const std::size_t length = sequence_length(bytes.substr(i));
    if (length != 0) {
      i += length;
      continue;
    }
    out.append(utf8_to_utf16(bytes.substr(start, i - start)));
    out.push_back(static_cast<char16_t>(escaped_byte + static_cast<unsigned char>(bytes[i])));
    start = ++i;
  }
  out.append(utf8_to_utf16(bytes.substr(start)));
  return out;
}

}  // namespace selvane::platform::posix
