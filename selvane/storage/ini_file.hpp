// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// An INI settings file: integers, booleans, texts and device ids under a
/// section and a key.

#include <cstdint>
#include <memory>
#include <string>

#include "selvane/core/text.hpp"
#include "selvane/model/device_id.hpp"

namespace IniFiles {

/// Keeps nothing but the file's name: every operation is one call of the
/// platform's private-profile functions on that file, which read it afresh.
/// A section or key that is no text is handed to the platform as a null
/// pointer, with the platform's meaning for it (a null key in a read lists
/// the section's keys). The file name is used as given; on Windows a name
/// without a folder names a file in the Windows directory.
class CIniFile {
 public:
  /// Keeps `name` as given; nothing is opened or created.
  explicit CIniFile(selvane::Text name) : m_IniName(std::move(name)) {}

  /// The key's integer (decimal, with optional sign; modulo 2^32, taken as
  /// signed), or `def` when the file, section or key is missing.
  [[nodiscard]] std::int32_t ReadInt(const selvane::Text& Section, const selvane::Text& name,
                                     std::int32_t def) const;
  /// The key's text, at most 999 characters, or `def` (the empty text for no
  /// text) when it is missing.
  [[nodiscard]] std::u16string ReadString(const selvane::Text& Section, const selvane::Text& name,
                                          const selvane::Text& def) const;
  /// True when the key's integer is not 0; `def` when it is missing.
  [[nodiscard]] bool ReadBool(const selvane::Text& Section, const selvane::Text& name, bool def) const;
  /// The device id stored under the key, or none when it is missing or fails
  /// the structure's check (a value edited by hand).
  [[nodiscard]] std::shared_ptr<SelvaneEngine::CDeviceIDref> ReadDeviceID(const selvane::Text& Section,
                                                                         const selvane::Text& name) const;

  /// Writes `def` as decimal text; whether the platform stored it.
  bool WriteInt(const selvane::Text& Section, const selvane::Text& name, std::int32_t def) const;
  /// Writes the text `def`; whether the platform stored it. Writing no text
  /// deletes the key.
  bool WriteString(const selvane::Text& Section, const selvane::Text& name, const selvane::Text& def) const;
  /// Writes 1 for true, 0 for false; a failed write is not reported.
  void WriteBool(const selvane::Text& Section, const selvane::Text& name, bool def) const;
  /// Writes the 13 bytes of the device id in the platform's structure form
  /// (hexadecimal with a checksum); whether the platform stored it.
  bool WriteDeviceID(const selvane::Text& Section, const selvane::Text& name,
                     const SelvaneEngine::CDeviceID& dev) const;

  /// Deletes the section with all its keys; whether the platform did so.
  bool DeleteSection(const selvane::Text& Section) const;

 private:
  selvane::Text m_IniName;
};

}  // namespace IniFiles
