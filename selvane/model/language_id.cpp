// SPDX-License-Identifier: MIT
#include "selvane/model/language_id.hpp"

#include <cstring>
#include <memory>

#include "selvane/boundary/binding.hpp"
#include "selvane/platform/ansi.hpp"

namespace SelvaneEngine {
namespace {

constexpr std::int32_t language_name_capacity = 100;
constexpr std::int32_t language_list_capacity = 600;

// Going through unsigned char keeps a character of 0x80 or above from being sign-extended over the
// higher bits. "eng" (0x65, 0x6E, 0x67) gives 0x676E65.
std::uint32_t low_24_bits(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16);
}

}  // namespace

void CLanguageID::FromPChar(const char* p) { m_ID = low_24_bits(p); }

void CLanguageID::GetAsPChar(char* dest) const {
  dest[0] = static_cast<char>(m_ID & 0xFF);
  dest[1] = static_cast<char>((m_ID >> 8) & 0xFF);
  dest[2] = static_cast<char>((m_ID >> 16) & 0xFF);
  dest[3] = static_cast<char>((m_ID >> 24) & 0xFF);
}

selvane::Text CLanguageID::GetLanguage(const selvane::Text& defText) const {
  char code[4];
  GetAsPChar(code);
  char16_t name[language_name_capacity] = {};
  if (!selvane::packed::from_bool8(
          selvane::engine::api().Text_ISO639_FindLanguageByID(code, name, language_name_capacity)))
    return defText;
  return selvane::packed::read_units(name, std::size(name));
}

std::u16string CLanguageID::GetLanguageID() const {
  char code[4];
  GetAsPChar(code);
  // strlen stops at the first zero byte, so a two-letter code yields two characters.
  return selvane::platform::ansi_to_utf16(std::string_view(code, std::strlen(code)));
}

bool CLanguageID::SetByLanguage(const selvane::Text& s) {
  char code[4] = {};
  if (!selvane::packed::from_bool8(
          selvane::engine::api().Text_ISO639_FindIdByLanguage(s ? s->c_str() : nullptr, code)))
    return false;
  m_ID = low_24_bits(code);
  return true;
}

std::vector<std::u16string> CLanguageID::GetList() {
  // The list takes 600 * 408 = 244,800 bytes, hence the heap; make_unique also zeroes the items.
  const auto items = std::make_unique<TStringItem[]>(language_list_capacity);
  const std::int32_t filled =
      selvane::engine::api().Text_ISO639_GetList(items.get(), language_list_capacity);
  std::vector<std::u16string> names;
  // The engine's count is never trusted past the room it was given.
  const std::int32_t count = filled < 0 ? 0 : (filled > language_list_capacity ? language_list_capacity : filled);
  // A negative count is already 0 here, so the cast cannot make a huge size.
  names.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) names.push_back(items[static_cast<std::size_t>(i)].Text.read());
  return names;
}

}  // namespace SelvaneEngine
