// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Language codes (ISO 639, up to three ANSI characters) and the engine's
/// language tables.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/boundary/list_records.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"

namespace SelvaneEngine {

/// A language code: a plain value, the empty code when made without
/// arguments. The code's characters stand in the low 24 bits, first
/// character lowest; the top byte is always zero, so the four bytes are a
/// zero-terminated string. CA stream entries carry a provider id in the same
/// 24 bits.
class CLanguageID {
 public:
  /// The empty code.
  CLanguageID() = default;

  /// Library-internal: reads the 4 bytes at `p` as a little-endian value and
  /// keeps its low 24 bits.
  void FromPChar(const char* p);
  /// Library-internal: writes the code to the 4 bytes at `dest`, first
  /// character first.
  void GetAsPChar(char* dest) const;
  /// Library-internal: the 32-bit value.
  [[nodiscard]] std::uint32_t GetAsUInt() const { return m_ID; }

  /// The language's name as the engine knows it (up to 100 characters), or
  /// `defText` itself (which may be no text) when the engine does not know
  /// the code or no engine is bound.
  [[nodiscard]] selvane::Text GetLanguage(const selvane::Text& defText) const;

  /// The code itself, at most three characters from the ANSI code page; the
  /// empty text for the empty code.
  [[nodiscard]] std::u16string GetLanguageID() const;

  /// Sets the code of a language name as the engine knows it. False, with the
  /// code unchanged, when the engine does not know the name; no text goes to
  /// the engine as a null name.
  bool SetByLanguage(const selvane::Text& s);

  /// True when both codes (or provider ids) are equal.
  [[nodiscard]] bool Compare(const CLanguageID& v) const { return m_ID == v.m_ID; }

  /// The names of every language the engine knows, in the engine's order: at
  /// most 600, each up to 200 characters. Empty when it knows none or no
  /// engine is bound.
  [[nodiscard]] static std::vector<std::u16string> GetList();

  friend bool operator==(const CLanguageID&, const CLanguageID&) = default;

 private:
  std::uint32_t m_ID = 0;
};

}  // namespace SelvaneEngine
