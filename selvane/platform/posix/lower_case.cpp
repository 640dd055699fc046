// SPDX-License-Identifier: MIT
// LCMapStringEx for lower case, by Windows's file-system rules.
//
// The posix layer knows no named locales: the invariant locale ("") and the
// user's default (null) are accepted, every other name fails with
// ERROR_INVALID_PARAMETER, as an unknown name does on Windows. Only
// LCMAP_LOWERCASE is mapped. Windows folds a letter only when its lower case
// folds back up to it, so U+0130, the title-case digraphs and the Kelvin,
// Ohm and Angstrom signs stay; lower_case_table.hpp is made from Unicode's
// data that way. A surrogate pair folds as the one character it encodes, as
// Wine does; an unpaired surrogate stays.

#include <algorithm>
#include <iterator>

#include "selvane/platform/posix/lower_case_table.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::win32 {

namespace {

using selvane::platform::posix::lower_case_runs;
using selvane::platform::posix::LowerCaseRun;

char32_t lower(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
  // The last run that starts at or before `c`.
  const auto after = std::upper_bound(std::begin(lower_case_runs), std::end(lower_case_runs), c,
                                      [](char32_t value, const LowerCaseRun& run) { return value < run.first; });
  if (after == std::begin(lower_case_runs)) return c;
  const LowerCaseRun& run = *(after - 1);
  if (c > run.last || (c - run.first) % run.step != 0) return c;
  return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// A negative source length maps up to and including the terminator; a
// capacity of 0 asks for the length needed. Source and destination may be
// the same buffer.
int LCMapStringEx(LPCWSTR locale_name, DWORD map_flags, LPCWSTR source, int source_length, LPWSTR destination,
                  int destination_capacity, LPNLSVERSIONINFO version, LPVOID reserved, LPARAM sort_handle) {
  if ((locale_name != nullptr && locale_name[0] != u'\0') || source == nullptr || source_length == 0 ||
      destination_capacity < 0 || (destination == nullptr && destination_capacity != 0) || version != nullptr ||
      reserved != nullptr || sort_handle != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (map_flags != LCMAP_LOWERCASE) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  std::size_t length = 0;
  if (source_length < 0) {
    while (source[length] != u'\0') ++length;
    ++length;
  } else {
    length = static_cast<std::size_t>(source_length);
  }
  if (destination_capacity == 0) return static_cast<int>(length);
  if (length > static_cast<std::size_t>(destination_capacity)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t unit = source[i];
    if (is_high_surrogate(unit) && i + 1 < length && is_low_surrogate(source[i + 1])) {
      const char32_t c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (source[i + 1] - 0xDC00);
      const char32_t folded = lower(c) - 0x10000;
      destination[i] = static_cast<char16_t>(0xD800 + (folded >> 10));
      destination[i + 1] = static_cast<char16_t>(0xDC00 + (folded & 0x3FF));
      ++i;
      continue;
    }
    destination[i] = static_cast<char16_t>(lower(unit));
  }
  return static_cast<int>(length);
}

}  // namespace selvane::win32
