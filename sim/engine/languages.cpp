// SPDX-License-Identifier: MIT
// The ISO 639-2 language table of the simulated engine: codes and English
// names. Where a language has a bibliographic and a terminology code, both
// are known; the terminology code comes first and is the one a name gives.

#include <cstring>

#include "sim/engine/functions.hpp"
#include "selvane/model/language_id.hpp"

namespace selvane::sim::functions {
namespace {

// Answers the engine's language queries from one constant table: code to name, name to code, and
// the list of names. All three scan it from the top, so row order decides the order callers see.
// The code lookup considers every row, while the name lookup and the list pass over alternative
// rows, which gives each language one code by name and one list entry.
struct language_entry {
  const char* code;
  const char16_t* name;
  bool alternative;  // a second code of a language already listed
};

constexpr language_entry languages[] = {
    {"ara", u"Arabic", false},     {"bul", u"Bulgarian", false},   {"cat", u"Catalan", false},
    {"ces", u"Czech", false},      {"cze", u"Czech", true},        {"dan", u"Danish", false},
    {"deu", u"German", false},     {"ger", u"German", true},       {"ell", u"Greek", false},
    {"gre", u"Greek", true},       {"eng", u"English", false},     {"est", u"Estonian", false},
    {"eus", u"Basque", false},     {"baq", u"Basque", true},       {"fin", u"Finnish", false},
    {"fra", u"French", false},     {"fre", u"French", true},       {"gle", u"Irish", false},
    {"heb", u"Hebrew", false},     {"hin", u"Hindi", false},       {"hrv", u"Croatian", false},
    {"hun", u"Hungarian", false},  {"isl", u"Icelandic", false},   {"ice", u"Icelandic", true},
    {"ita", u"Italian", false},    {"jpn", u"Japanese", false},    {"kor", u"Korean", false},
    {"lav", u"Latvian", false},    {"lit", u"Lithuanian", false},  {"nld", u"Dutch", false},
    {"dut", u"Dutch", true},       {"nor", u"Norwegian", false},   {"pol", u"Polish", false},
    {"por", u"Portuguese", false}, {"ron", u"Romanian", false},    {"rum", u"Romanian", true},
    {"rus", u"Russian", false},    {"slk", u"Slovak", false},      {"slo", u"Slovak", true},
    {"slv", u"Slovenian", false},  {"spa", u"Spanish", false},     {"srp", u"Serbian", false},
    {"swe", u"Swedish", false},    {"tur", u"Turkish", false},     {"ukr", u"Ukrainian", false},
    {"zho", u"Chinese", false},    {"chi", u"Chinese", true},      {"qaa", u"Original language", false},
    {"mul", u"Multiple languages", false}, {"und", u"Undetermined", false},
};

// Names compare without regard to ASCII case.
bool same_name(const char16_t* a, const char16_t* b) {
  // Only A to Z are folded, by the 32 that separates the cases; other characters must match
  // exactly.
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  // The loop stops when either string ends, so the names are equal only if both ended together:
  // "Czech" against "Czech Republic" compares a zero with a space and fails.
  return *a == *b;
}

}  // namespace

// `code` points to 4 bytes: up to three characters and a zero.
bool8 SELVANE_STDCALL Text_ISO639_FindLanguageByID(const char* code, char16_t* language,
                                                   std::int32_t capacity) {
  if (code == nullptr || language == nullptr || capacity <= 0) return 0;
  // Stops at an early zero, so the memcmp below never reads past the end of a shorter code.
  std::size_t length = 0;
  while (length < 3 && code[length] != 0) ++length;
  for (const language_entry& l : languages) {
    // Codes compare byte for byte, unlike names: "eng" is found, "ENG" is not.
    if (length != 3 || std::memcmp(l.code, code, 3) != 0) continue;
    std::size_t n = 0;
    // The n + 1 keeps one unit for the zero: with a capacity of 4, "Greek" is cut to "Gre", and
    // the call still returns 1.
    while (l.name[n] != 0 && n + 1 < static_cast<std::size_t>(capacity)) {
      language[n] = l.name[n];
      ++n;
    }
    language[n] = 0;
    return 1;
  }
  return 0;
}

bool8 SELVANE_STDCALL Text_ISO639_FindIdByLanguage(const char16_t* language, char* code) {
  if (language == nullptr || code == nullptr) return 0;
  for (const language_entry& l : languages) {
    // Skipping second codes makes "German" give deu rather than ger.
    if (l.alternative || !same_name(l.name, language)) continue;
    // The caller's buffer needs 4 bytes; it stays untouched when no name matches.
    std::memcpy(code, l.code, 3);
    code[3] = 0;
    return 1;
  }
  return 0;
}

std::int32_t SELVANE_STDCALL Text_ISO639_GetList(SelvaneEngine::TStringItem* items, std::int32_t capacity) {
  if (items == nullptr || capacity <= 0) return 0;
  std::int32_t count = 0;
  for (const language_entry& l : languages) {
    if (l.alternative) continue;
    // A full array ends the list, so a result equal to capacity may leave names out.
    if (count == capacity) break;
    SelvaneEngine::TStringItem& item = items[count++];
    item = {};
    item.Text.write(l.name);
  }
  return count;
}

}  // namespace selvane::sim::functions
