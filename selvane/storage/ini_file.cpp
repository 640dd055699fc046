#include "selvane/storage/ini_file.hpp"

#include "selvane/core/number_text.hpp"
#include "selvane/platform/win32api.hpp"

namespace IniFiles {
namespace {

const WCHAR* pointer(const selvane::Text& text) {
  return text ? selvane::platform::wide(*text) : nullptr;
}

constexpr DWORD read_capacity = 1000;

}  // namespace

std::int32_t CIniFile::ReadInt(const selvane::Text& Section, const selvane::Text& name, std::int32_t def) const {
  return static_cast<std::int32_t>(GetPrivateProfileIntW(pointer(Section), pointer(name), def, pointer(m_IniName)));
}

std::u16string CIniFile::ReadString(const selvane::Text& Section, const selvane::Text& name,
                                    const selvane::Text& def) const {
  char16_t buffer[read_capacity] = {};
  GetPrivateProfileStringW(pointer(Section), pointer(name), pointer(def), selvane::platform::wide(buffer),
                           read_capacity, pointer(m_IniName));
  std::size_t length = 0;
  while (length < read_capacity && buffer[length] != 0) ++length;
  return std::u16string(buffer, length);
}

bool CIniFile::ReadBool(const selvane::Text& Section, const selvane::Text& name, bool def) const {
  return ReadInt(Section, name, def ? 1 : 0) != 0;
}

std::shared_ptr<SelvaneEngine::CDeviceIDref> CIniFile::ReadDeviceID(const selvane::Text& Section,
                                                                   const selvane::Text& name) const {
  ChListFormat::TDeviceID rec{};
  if (!GetPrivateProfileStructW(pointer(Section), pointer(name), &rec, sizeof rec, pointer(m_IniName)))
    return nullptr;
  return std::make_shared<SelvaneEngine::CDeviceIDref>(SelvaneEngine::CDeviceID(&rec));
}

bool CIniFile::WriteInt(const selvane::Text& Section, const selvane::Text& name, std::int32_t def) const {
  std::u16string text;
  selvane::append_decimal(text, def);
  return WritePrivateProfileStringW(pointer(Section), pointer(name), selvane::platform::wide(text),
                                    pointer(m_IniName)) != FALSE;
}

bool CIniFile::WriteString(const selvane::Text& Section, const selvane::Text& name,
                           const selvane::Text& def) const {
  return WritePrivateProfileStringW(pointer(Section), pointer(name), pointer(def), pointer(m_IniName)) != FALSE;
}

void CIniFile::WriteBool(const selvane::Text& Section, const selvane::Text& name, bool def) const {
  WriteInt(Section, name, def ? 1 : 0);
}

bool CIniFile::WriteDeviceID(const selvane::Text& Section, const selvane::Text& name,
                             const SelvaneEngine::CDeviceID& dev) const {
  ChListFormat::TDeviceID rec{};
  dev.ToEngineFormat(&rec);
  return WritePrivateProfileStructW(pointer(Section), pointer(name), &rec, sizeof rec, pointer(m_IniName)) != FALSE;
}

bool CIniFile::DeleteSection(const selvane::Text& Section) const {
  return WritePrivateProfileStringW(pointer(Section), nullptr, nullptr, pointer(m_IniName)) != FALSE;
}

}  // namespace IniFiles
