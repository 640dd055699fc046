// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/profile_encoding.hpp"

#include "selvane/core/utf.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {

profile_units profile_units_of(const std::string& bytes) {
  // Keeps a reference, not a copy: the string must outlive the result and stay unchanged while its
  // offsets are in use.
  profile_units v{bytes};
  if (bytes.starts_with("\xFF\xFE")) {
    v.format = profile_encoding::utf16le;
    v.start = 2;
    v.width = 2;
  } else if (bytes.starts_with("\xFE\xFF")) {
    v.format = profile_encoding::utf16be;
    v.start = 2;
    v.width = 2;
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    v.format = profile_encoding::utf8;
    v.start = 3;
  }
  // The integer division drops a partial unit: for FF FE 41 00 42, start is 2 and stop is 2 + 3 /
  // 2 * 2 = 4, leaving out the 42.
  v.stop = v.start + (bytes.size() - v.start) / v.width * v.width;
  return v;
}

std::u16string decode_profile_units(const profile_units& v, std::size_t begin, std::size_t end) {
  std::u16string text;
  // An empty range ends here, since MultiByteToWideChar treats a source length of 0 as an error.
  if (end <= begin) return text;
  switch (v.format) {
    case profile_encoding::utf16le:
    case profile_encoding::utf16be: {
      // A whole file goes through here on every parse: one pass, no
      // growing.
      const bool big_endian = v.format == profile_encoding::utf16be;
      text.resize((end - begin) / 2);
      // Unsigned bytes matter: a signed char of 0x80 or more would extend its sign over the other
      // half of the unit.
      const auto* in = reinterpret_cast<const unsigned char*>(v.bytes.data() + begin);
      for (char16_t& c : text) {
        // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
        c = static_cast<char16_t>(big_endian ? (in[0] << 8) | in[1] : in[0] | (in[1] << 8));
        in += 2;
      }
      break;
    }
    case profile_encoding::utf8:
      text = utf8_to_utf16(std::string_view(v.bytes).substr(begin, end - begin));
      break;
    case profile_encoding::ansi: {
      const int count = static_cast<int>(end - begin);
      // The first call only measures; the second fills a string of just that length.
      const int length = MultiByteToWideChar(CP_ACP, 0, v.bytes.data() + begin, count, nullptr, 0);
      if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(CP_ACP, 0, v.bytes.data() + begin, count, wide(text.data()), length);
      }
      break;
    }
  }
  return text;
}

std::string encode_profile_text(profile_encoding format, std::u16string_view text) {
  std::string bytes;
  switch (format) {
    case profile_encoding::utf16le:
    case profile_encoding::utf16be:
      // Units are split one by one, so both halves of a surrogate pair, or a lone half, pass
      // through unchanged.
      for (const char16_t c : text) {
        const auto low = static_cast<char>(c & 0xFF);
        const auto high = static_cast<char>(c >> 8);
        bytes.push_back(format == profile_encoding::utf16be ? high : low);
        bytes.push_back(format == profile_encoding::utf16be ? low : high);
      }
      break;
    case profile_encoding::utf8:
      bytes = utf16_to_utf8(text);
      break;
    case profile_encoding::ansi:
      if (!text.empty()) {
        const WCHAR* units = wide(text.data());
        const int count = static_cast<int>(text.size());
        // WC_NO_BEST_FIT_CHARS turns a character the code page lacks into the default character
        // instead of a similar-looking letter. Both calls need the same flags for the length to
        // fit.
        const int length =
            WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, count, nullptr, 0, nullptr, nullptr);
        if (length > 0) {
          bytes.resize(static_cast<std::size_t>(length));
          WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, count, bytes.data(), length, nullptr, nullptr);
        }
      }
      break;
  }
  return bytes;
}

}  // namespace selvane::platform::posix
