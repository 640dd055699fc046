/*
 * Converts text both ways by calling the Windows conversion function twice: once without a buffer
 * to learn the size, then again to fill a string of that size.
 */
#include "selvane/platform/ansi.hpp"

#include "selvane/platform/win32api.hpp"

namespace selvane::platform {

std::u16string ansi_to_utf16(std::string_view ansi) {
  // The API reports a source length of 0 as an error, so empty text never reaches it.
  if (ansi.empty()) return {};
  const int length = static_cast<int>(ansi.size());
  const int needed = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string text(static_cast<std::size_t>(needed), u'\0');
  const int written = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length,
                                          reinterpret_cast<WCHAR*>(text.data()), needed);
  // If the second call fails, the zero-filled string is cut to empty.
  text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return text;
}

std::string utf16_to_ansi(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* source = reinterpret_cast<const WCHAR*>(text.data());
  const int length = static_cast<int>(text.size());
  // Both calls must pass the same flags, or the measured size might not fit.
  const int needed =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, source, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string ansi(static_cast<std::size_t>(needed), '\0');
  const int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, source, length, ansi.data(),
                                          needed, nullptr, nullptr);
  ansi.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return ansi;
}

}  // namespace selvane::platform
