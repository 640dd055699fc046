// SPDX-License-Identifier: MIT
#include "selvane/platform/ansi.hpp"

#include <atomic>
#include <vector>

#include "selvane/platform/win32api.hpp"

namespace selvane::platform {
namespace {

std::atomic<unsigned> chosen_code_page{0};

// The whole of `text` in `code_page`, or none. Best fit is turned off where
// the code page takes the flag: UTF-8 takes none (the call fails with it),
// and neither do a few others, which Windows reports as invalid flags.
std::optional<std::string> convert(std::u16string_view text, UINT code_page) {
  if (text.empty()) return std::string();
  const auto* source = reinterpret_cast<const WCHAR*>(text.data());
  const int length = static_cast<int>(text.size());
  DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int needed = WideCharToMultiByte(code_page, flags, source, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0 && flags != 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
    needed = WideCharToMultiByte(code_page, flags, source, length, nullptr, 0, nullptr, nullptr);
  }
  if (needed <= 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  const int written =
      WideCharToMultiByte(code_page, flags, source, length, bytes.data(), needed, nullptr, nullptr);
  if (written != needed) return std::nullopt;
  return bytes;
}

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

unsigned ansi_code_page() {
  const unsigned chosen = chosen_code_page.load(std::memory_order_relaxed);
  return chosen != 0 ? chosen : GetACP();
}

void choose_ansi_code_page(unsigned code_page) { chosen_code_page.store(code_page, std::memory_order_relaxed); }

std::optional<std::u16string> code_page_to_utf16(std::string_view bytes, unsigned code_page) {
  if (bytes.empty()) return std::u16string();
  const int length = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::u16string text(static_cast<std::size_t>(needed), u'\0');
  const int written =
      MultiByteToWideChar(code_page, 0, bytes.data(), length, reinterpret_cast<WCHAR*>(text.data()), needed);
  if (written != needed) return std::nullopt;
  return text;
}

std::optional<std::string> utf16_to_code_page(std::u16string_view text, unsigned code_page, std::size_t limit) {
  std::optional<std::string> whole = convert(text, code_page);
  if (!whole || whole->size() <= limit) return whole;
  // Too long: the longest run of whole characters whose bytes fit. Each
  // character is converted as a whole, so a cut between characters of the
  // UTF-16 text is a cut between characters of the bytes, whatever the
  // code page; the bytes of a longer run are never fewer.
  std::vector<std::size_t> ends;  // where each character of the text ends
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) ++i;
    ends.push_back(i + 1);
  }
  std::size_t fits = 0;  // characters known to fit
  std::size_t fails = ends.size();  // characters known not to
  std::optional<std::string> best = std::string();
  while (fails - fits > 1) {
    const std::size_t middle = fits + (fails - fits) / 2;
    std::optional<std::string> part = convert(text.substr(0, ends[middle - 1]), code_page);
    if (!part) return std::nullopt;
    if (part->size() <= limit) {
      fits = middle;
      best = std::move(part);
    } else {
      fails = middle;
    }
  }
  return best;
}

std::u16string ansi_to_utf16(std::string_view ansi) {
  return code_page_to_utf16(ansi, ansi_code_page()).value_or(std::u16string());
}

std::string utf16_to_ansi(std::u16string_view text) {
  return utf16_to_code_page(text, ansi_code_page()).value_or(std::string());
}

}  // namespace selvane::platform
