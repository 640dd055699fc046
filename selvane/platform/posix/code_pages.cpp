// SPDX-License-Identifier: MIT
// MultiByteToWideChar, WideCharToMultiByte for the ANSI code page and UTF-8.
//
// The ANSI code page of the posix layer is Windows-1252 (CP_ACP and 1252 are
// accepted, and CP_UTF8 as Windows converts it; nothing else). The five bytes that 1252 leaves undefined map to
// the C1 controls of the same value, as Windows maps them, so every byte
// converts and converts back. There is never a best-fit mapping: a character
// without a 1252 form becomes the default character, whatever the flags.

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "selvane/core/utf.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::win32 {

namespace {

// Windows-1252 bytes 0x80-0x9F; the rest of the page is Latin-1.
constexpr std::array<char16_t, 32> high_controls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t to_unicode(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? high_controls[byte - 0x80] : char16_t{byte};
}

// The 1252 byte of `c`, or -1 when it has none.
int to_ansi(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (std::size_t i = 0; i < high_controls.size(); ++i)
    if (high_controls[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

bool is_ansi_page(UINT code_page) { return code_page == CP_ACP || code_page == 1252; }
bool is_known_page(UINT code_page) { return is_ansi_page(code_page) || code_page == CP_UTF8; }

// Hands a converted text over as the two functions do: the length needed
// for a capacity of 0, else the text when it fits.
template <class Unit>
int hand_over(const std::basic_string<Unit>& converted, Unit* destination, int destination_capacity) {
  if (destination_capacity == 0) return static_cast<int>(converted.size());
  if (converted.size() > static_cast<std::size_t>(destination_capacity)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(destination, converted.data(), converted.size() * sizeof(Unit));
  return static_cast<int>(converted.size());
}

// UTF-8 to UTF-16: a malformed sequence becomes U+FFFD, or fails the call
// with MB_ERR_INVALID_CHARS.
int utf8_to_wide(DWORD flags, std::string_view source, LPWSTR destination, int destination_capacity) {
  if ((flags & ~MB_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if ((flags & MB_ERR_INVALID_CHARS) != 0) {
    for (std::size_t at = 0; at < source.size();) {
      const std::size_t length = selvane::utf8_sequence_length(source.substr(at));
      if (length == 0) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      at += length;
    }
  }
  return hand_over(selvane::utf8_to_utf16(source), destination, destination_capacity);
}

// UTF-16 to UTF-8: Windows takes no best-fit flag and no default character
// here; an unpaired surrogate becomes U+FFFD, or fails the call with
// WC_ERR_INVALID_CHARS.
int wide_to_utf8(DWORD flags, std::u16string_view source, LPSTR destination, int destination_capacity,
                 LPCCH default_char, LPBOOL used_default_char) {
  if ((flags & ~WC_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (default_char != nullptr || used_default_char != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((flags & WC_ERR_INVALID_CHARS) != 0) {
    for (std::size_t i = 0; i < source.size(); ++i) {
      const char16_t c = source[i];
      const bool high = c >= 0xD800 && c <= 0xDBFF;
      const bool paired = high && i + 1 < source.size() && source[i + 1] >= 0xDC00 && source[i + 1] <= 0xDFFF;
      if (paired) {
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
    }
  }
  return hand_over(selvane::utf16_to_utf8(source), destination, destination_capacity);
}

}  // namespace

UINT GetACP() { return 1252; }

// MultiByteToWideChar: a length of -1 converts up to and including the
// terminator; a capacity of 0 asks for the length needed.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH source, int source_length,
                        LPWSTR destination, int destination_capacity) {
  if (!is_known_page(code_page) || source == nullptr || source_length == 0 || source_length < -1 ||
      destination_capacity < 0 || (destination == nullptr && destination_capacity != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t length =
      source_length == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(source_length);
  if (code_page == CP_UTF8) return utf8_to_wide(flags, std::string_view(source, length), destination, destination_capacity);
  if ((flags & ~MB_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (destination_capacity == 0) return static_cast<int>(length);
  if (length > static_cast<std::size_t>(destination_capacity)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (std::size_t i = 0; i < length; ++i)
    destination[i] = to_unicode(static_cast<unsigned char>(source[i]));
  return static_cast<int>(length);
}

// WideCharToMultiByte: characters without a 1252 byte, unpaired surrogates
// and each unit of a surrogate pair become the default character ("?"
// unless given), and *used_default_char tells whether that happened.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH source, int source_length,
                        LPSTR destination, int destination_capacity, LPCCH default_char,
                        LPBOOL used_default_char) {
  if (!is_known_page(code_page) || source == nullptr || source_length == 0 || source_length < -1 ||
      destination_capacity < 0 || (destination == nullptr && destination_capacity != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::size_t length = 0;
  if (source_length == -1) {
    while (source[length] != 0) ++length;
    ++length;
  } else {
    length = static_cast<std::size_t>(source_length);
  }
  if (code_page == CP_UTF8)
    return wide_to_utf8(flags, std::u16string_view(source, length), destination,
                        destination_capacity, default_char, used_default_char);
  if ((flags & ~WC_NO_BEST_FIT_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const char replacement = default_char != nullptr ? *default_char : '?';
  bool used_default = false;
  if (destination_capacity != 0 && length > static_cast<std::size_t>(destination_capacity)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (std::size_t i = 0; i < length; ++i) {
    const int byte = to_ansi(source[i]);
    if (byte < 0) used_default = true;
    if (destination_capacity != 0) destination[i] = byte < 0 ? replacement : static_cast<char>(byte);
  }
  if (used_default_char != nullptr) *used_default_char = used_default ? TRUE : FALSE;
  return static_cast<int>(length);
}

}  // namespace selvane::win32
