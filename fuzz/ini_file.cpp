// SPDX-License-Identifier: MIT
// Every CIniFile read on any file content. The first bytes choose the
// section and key (up to a zero byte each); the rest is the file.

#include <cstring>

#include "fuzz/support.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/storage/ini_file.hpp"

namespace {

selvane::Text take_name(const std::uint8_t*& data, std::size_t& size) {
  const void* zero = std::memchr(data, 0, size);
  if (zero == nullptr) return std::nullopt;
  const std::size_t length = static_cast<const std::uint8_t*>(zero) - data;
  std::string name(reinterpret_cast<const char*>(data), length);
  data += length + 1;
  size -= length + 1;
  if (name == "-") return std::nullopt;  // a null section or key
  return selvane::utf8_to_utf16(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const selvane::Text section = take_name(data, size);
  const selvane::Text key = take_name(data, size);
  const std::u16string file = selvane::fuzzing::write_scratch("f.ini", data, size);
  const IniFiles::CIniFile ini(file);
  (void)ini.ReadInt(section, key, 7);
  (void)ini.ReadBool(section, key, true);
  if (ini.ReadString(section, key, u"default").size() > 999) __builtin_trap();
  (void)ini.ReadDeviceID(section, key);
  (void)ini.ReadString(section, std::nullopt, std::nullopt);
  (void)ini.ReadString(std::nullopt, std::nullopt, std::nullopt);
  return 0;
}
