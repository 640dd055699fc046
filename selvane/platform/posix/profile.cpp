// SPDX-License-Identifier: MIT
// Private-profile (INI) files of the posix layer.
// GetPrivateProfileStringW, GetPrivateProfileSectionW, GetPrivateProfileIntW,
// GetPrivateProfileStructW, WritePrivateProfileStringW and
// WritePrivateProfileStructW as Windows has them.
//
// The file format and parsing are Windows': sections in brackets and
// "key=value" lines; sections and keys match without regard to case; blanks
// (spaces and tabs) inside the brackets and around keys and values are
// ignored; a line starting with ";" is a comment and there are no inline
// comments; the first of duplicate sections or keys wins; CRLF, LF and CR
// end lines (profile_lines). Files are in the ANSI code page unless they
// start with a byte-order mark (UTF-16LE, UTF-16BE or UTF-8), and keep their
// encoding when written (profile_encoding).
//
// A file read is parsed once (profile_parse) and kept, as Windows keeps it,
// until its name leads to another file or the file changes: any process's
// write shows at the next call (profile_cache). A write changes the bytes of
// the one line it must and no others (profile_edit), and replaces the whole
// file in one step (platform::replace_file), so a reader never sees half a
// file and a crash leaves the old file. Writers of one file, in any thread
// or process, take turns on a lock of the file's (profile_lock), so no write
// that reports success is lost to another.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "selvane/platform/file_replace.hpp"
#include "selvane/platform/posix/native_names.hpp"
#include "selvane/platform/posix/profile_cache.hpp"
#include "selvane/platform/posix/profile_edit.hpp"
#include "selvane/platform/posix/profile_lines.hpp"
#include "selvane/platform/posix/profile_lock.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::win32 {

namespace {

using selvane::platform::posix::current_profile;
using selvane::platform::posix::parsed_profile;

// The file `file_name` names as it stands now.
std::shared_ptr<const parsed_profile> profile_of(LPCWSTR file_name) {
  return current_profile(selvane::platform::utf16(file_name));
}

// The value of the first key of that name in the first section of that
// name, or none; valid while `parsed` is held.
const std::u16string* lookup(const parsed_profile& parsed, LPCWSTR section, LPCWSTR key) {
  const auto* found = parsed.find(selvane::platform::utf16(section));
  if (found == nullptr) return nullptr;
  const auto value = found->values.find(std::u16string_view(selvane::platform::utf16(key)));
  return value == found->values.end() ? nullptr : &value->second;
}

// What a missing section lists. Named, since a listing chosen beside a
// temporary empty one would be copied to match it.
const std::vector<std::u16string> no_names;

// Copies `text` into a buffer of `capacity` units: what fits, a terminator,
// and the count copied.
DWORD copy_text(std::u16string_view text, LPWSTR buffer, DWORD capacity) {
  const std::size_t count = text.size() < capacity ? text.size() : capacity - 1;
  for (std::size_t i = 0; i < count; ++i) buffer[i] = text[i];
  buffer[count] = 0;
  return static_cast<DWORD>(count);
}

// Copies names each with its terminator and a final extra terminator; a
// list that does not fit is cut, ends in two zeros and answers capacity - 2.
DWORD copy_list(const std::vector<std::u16string>& names, LPWSTR buffer, DWORD capacity) {
  std::size_t total = 0;
  for (const auto& name : names) total += name.size() + 1;
  if (total + 1 <= capacity) {
    std::size_t at = 0;
    for (const auto& name : names) {
      std::copy(name.begin(), name.end(), buffer + at);
      at += name.size();
      buffer[at++] = 0;
    }
    buffer[at] = 0;
    return static_cast<DWORD>(total);
  }
  if (capacity < 2) {
    buffer[0] = 0;
    return 0;
  }
  // What fits of the names and their terminators, then the two zeros.
  std::size_t at = 0;
  for (const auto& name : names) {
    for (std::size_t i = 0; i <= name.size() && at < capacity - 2; ++i) buffer[at++] = i < name.size() ? name[i] : 0;
    if (at >= capacity - 2) break;
  }
  buffer[capacity - 2] = 0;
  buffer[capacity - 1] = 0;
  return capacity - 2;
}

// Sets, deletes a key (value none) or deletes a section (key none), under
// the file's writer lock; the file is written through a link at its name.
BOOL change(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file_name) {
  if (section == nullptr || file_name == nullptr || *file_name == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string target = selvane::platform::final_name(selvane::platform::utf16(file_name));
  const std::string path = selvane::platform::posix::native_name(target);
  // Nothing to delete in a file that is not there, and no file to make for it.
  struct stat info {};
  if ((key == nullptr || value == nullptr) && stat(path.c_str(), &info) == -1 && errno == ENOENT) return TRUE;
  const selvane::platform::posix::profile_writer_lock lock(path);
  if (!lock.held()) {
    SetLastError(lock.error());
    return FALSE;
  }
  const auto optional = [](LPCWSTR text) {
    return text == nullptr ? std::nullopt : std::optional<std::u16string_view>(selvane::platform::utf16(text));
  };
  const auto edited = selvane::platform::posix::edit_profile(selvane::platform::posix::read_profile_bytes(path),
                                                             selvane::platform::utf16(section), optional(key),
                                                             optional(value));
  if (!edited) return TRUE;
  return selvane::platform::replace_file(target, *edited) ? TRUE : FALSE;
}

int hex_digit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

// GetPrivateProfileStringW: a null section lists the section names, a null
// key the keys of the section; a missing file, section or key gives the
// default with its trailing blanks removed.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR buffer,
                               DWORD capacity, LPCWSTR file_name) {
  if (buffer == nullptr || capacity == 0) return 0;
  // No file name: Windows reads its own win.ini, which holds none of the
  // caller's keys; here it reads as a file without them.
  if (file_name == nullptr) file_name = selvane::platform::wide(u"");
  if (section == nullptr || key == nullptr) {
    const auto parsed = profile_of(file_name);
    if (section == nullptr) return copy_list(parsed->section_names, buffer, capacity);
    const auto* found = parsed->find(selvane::platform::utf16(section));
    return copy_list(found != nullptr ? found->key_names : no_names, buffer, capacity);
  }
  const auto parsed = profile_of(file_name);
  if (const auto* value = lookup(*parsed, section, key)) return copy_text(*value, buffer, capacity);
  std::u16string_view fallback = default_value != nullptr ? selvane::platform::utf16(default_value) : u"";
  while (!fallback.empty() && selvane::platform::posix::is_profile_blank(fallback.back())) fallback.remove_suffix(1);
  return copy_text(fallback, buffer, capacity);
}

// GetPrivateProfileSectionW: every key line of the first section of that
// name as "key=value" (key and value as written, without the blanks around
// them; a read of the key takes quotes off, this does not), each with its
// terminator, and a final one; a list that does not fit is cut and answers
// capacity - 2.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD capacity, LPCWSTR file_name) {
  if (section == nullptr || buffer == nullptr || capacity == 0 || file_name == nullptr) return 0;
  const auto parsed = profile_of(file_name);
  const auto* found = parsed->find(selvane::platform::utf16(section));
  return copy_list(found != nullptr ? found->lines : no_names, buffer, capacity);
}

// GetPrivateProfileIntW: optional white space and sign, then decimal digits
// up to the first other character, modulo 2^32; 0 for a value that does not
// start with a number, the default for a missing key.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file_name) {
  if (section == nullptr || key == nullptr || file_name == nullptr) return static_cast<UINT>(default_value);
  const auto parsed = profile_of(file_name);
  const auto* value = lookup(*parsed, section, key);
  if (!value) return static_cast<UINT>(default_value);
  std::size_t i = 0;
  while (i < value->size() && ((*value)[i] == u' ' || ((*value)[i] >= u'\t' && (*value)[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < value->size() && ((*value)[i] == u'-' || (*value)[i] == u'+')) negative = (*value)[i++] == u'-';
  UINT number = 0;
  for (; i < value->size() && (*value)[i] >= u'0' && (*value)[i] <= u'9'; ++i)
    number = number * 10 + static_cast<UINT>((*value)[i] - u'0');
  return negative ? 0u - number : number;
}

// WritePrivateProfileStringW: a null value deletes the key, a null key the
// section with all its lines; a null section fails.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file_name) {
  return change(section, key, value, file_name);
}

// GetPrivateProfileStructW: two hex digits a byte and a checksum byte, the
// sum of the bytes modulo 256.
BOOL GetPrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR file_name) {
  if (section == nullptr || key == nullptr || data == nullptr || file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto parsed = profile_of(file_name);
  const auto* value = lookup(*parsed, section, key);
  if (value == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (value->size() != 2 * static_cast<std::size_t>(size) + 2) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size) + 1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = hex_digit((*value)[2 * i]);
    const int low = hex_digit((*value)[2 * i + 1]);
    if (high < 0 || low < 0) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  unsigned char sum = 0;
  for (UINT i = 0; i < size; ++i) sum = static_cast<unsigned char>(sum + bytes[i]);
  if (sum != bytes[size]) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  auto* out = static_cast<unsigned char*>(data);
  for (UINT i = 0; i < size; ++i) out[i] = bytes[i];
  return TRUE;
}

// WritePrivateProfileStructW: upper-case hex and the checksum; null data
// deletes the key.
BOOL WritePrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size,
                                LPCWSTR file_name) {
  if (data == nullptr) return change(section, key, nullptr, file_name);
  static constexpr char16_t digits[] = u"0123456789ABCDEF";
  const auto* in = static_cast<const unsigned char*>(data);
  std::u16string text;
  unsigned char sum = 0;
  for (UINT i = 0; i <= size; ++i) {
    const unsigned char byte = i < size ? in[i] : sum;
    if (i < size) sum = static_cast<unsigned char>(sum + byte);
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 15]);
  }
  return change(section, key, selvane::platform::wide(text), file_name);
}

}  // namespace selvane::win32
