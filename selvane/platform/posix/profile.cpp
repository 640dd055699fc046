// Private-profile (INI) files of the posix layer.
//
// The file format and parsing are Windows': sections in brackets and
// "key=value" lines; sections and keys match without regard to case; blanks
// (spaces and tabs) inside the brackets and around keys and values are
// ignored; a line starting with ";" is a comment and there are no inline
// comments; the first of duplicate sections or keys wins; CRLF, LF and CR
// end lines. Files are in the ANSI code page unless they start with the
// UTF-16LE byte-order mark, and keep their encoding when written.
//
// Every call reads the file afresh. A write changes only the lines it must
// and replaces the whole file in one step (a complete new file under a
// temporary name, flushed, then renamed over the old one), so a reader never
// sees half a file and a crash leaves the old file.

#include <chrono>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/platform/win32api.hpp"

namespace {

enum class encoding { ansi, utf16le };

struct profile {
  encoding format = encoding::ansi;
  std::u16string text;
};

enum class line_kind { blank, comment, section, key, other };

struct line {
  std::size_t begin = 0;    // first character
  std::size_t end = 0;      // one past the last character, before the line end
  std::size_t next = 0;     // one past the line end
  line_kind kind = line_kind::blank;
  std::u16string_view name;  // section or key, trimmed; a view into the text
  std::size_t value_begin = 0;  // key lines: just after "="
};

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

char16_t fold(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  return c;
}

bool same_name(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The bytes of a file, or none when it cannot be read (a missing file reads
// as empty).
std::optional<std::string> read_bytes(LPCWSTR file_name) {
  const HANDLE file = CreateFileW(file_name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND) return std::string();
    return std::nullopt;
  }
  // Read in one go at the size the file has now; a file that grows
  // meanwhile is read on to its end.
  std::string bytes;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  if (size != INVALID_FILE_SIZE && high == 0) bytes.resize(size);
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() + 8192);
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr) || got == 0)
      break;
    done += got;
  }
  bytes.resize(done);
  CloseHandle(file);
  return bytes;
}

profile load(LPCWSTR file_name) {
  profile p;
  const std::string bytes = read_bytes(file_name).value_or(std::string());
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    p.format = encoding::utf16le;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      p.text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  } else if (!bytes.empty()) {
    p.text.resize(bytes.size());
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), p.text.data(),
                        static_cast<int>(p.text.size()));
  }
  return p;
}

std::string encode(const profile& p) {
  std::string bytes;
  if (p.format == encoding::utf16le) {
    bytes = "\xFF\xFE";
    for (const char16_t c : p.text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
  } else if (!p.text.empty()) {
    bytes.resize(p.text.size());
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, p.text.data(), static_cast<int>(p.text.size()),
                        bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  }
  return bytes;
}

// Replaces the file in one step; the old file stands when anything fails.
// The new file has one name per file, so whatever a crashed writer left
// there is taken over by the next write; a writer that finds another one
// writing there waits a little for it.
bool store(LPCWSTR file_name, const profile& p) {
  std::u16string temporary(selvane::platform::utf16(file_name));
  temporary += u".selvane-write";
  const auto* temporary_name = selvane::platform::wide(temporary);
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100; ++attempt) {
    file = CreateFileW(temporary_name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::string bytes = encode(p);
  DWORD written = 0;
  const bool complete =
      (bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) &&
      FlushFileBuffers(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!complete || !MoveFileExW(temporary_name, file_name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD cause = complete ? GetLastError() : error;
    DeleteFileW(temporary_name);
    SetLastError(cause);
    return false;
  }
  return true;
}

// The line that starts at `position`.
line read_line(std::u16string_view text, std::size_t position) {
  line l;
  l.begin = position;
  while (position < text.size() && text[position] != u'\r' && text[position] != u'\n') ++position;
  l.end = position;
  if (position < text.size()) {
    if (text[position] == u'\r' && position + 1 < text.size() && text[position + 1] == u'\n') ++position;
    ++position;
  }
  l.next = position;

  const std::u16string_view content = text.substr(l.begin, l.end - l.begin);
  const std::u16string_view body = trim(content);
  if (body.empty()) {
    l.kind = line_kind::blank;
  } else if (body.front() == u';') {
    l.kind = line_kind::comment;
  } else if (body.front() == u'[') {
    l.kind = line_kind::section;
    const std::size_t close = body.find(u']');
    l.name = trim(body.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
  } else {
    const std::size_t equals = content.find(u'=');
    if (equals == std::u16string_view::npos) {
      l.kind = line_kind::other;
    } else {
      l.kind = line_kind::key;
      l.name = trim(content.substr(0, equals));
      l.value_begin = l.begin + equals + 1;
    }
  }
  return l;
}

std::vector<line> split_lines(const std::u16string& text) {
  std::vector<line> lines;
  for (std::size_t position = 0; position < text.size(); position = lines.back().next)
    lines.push_back(read_line(text, position));
  return lines;
}

struct section_span {
  std::size_t header = 0;  // index of the header line
  std::size_t end = 0;     // index one past the section's last line
};

std::optional<section_span> find_section(const std::vector<line>& lines, std::u16string_view name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != line_kind::section || !same_name(lines[i].name, name)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && lines[end].kind != line_kind::section) ++end;
    return section_span{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> find_key(const std::vector<line>& lines, const section_span& section,
                                    std::u16string_view key) {
  for (std::size_t i = section.header + 1; i < section.end; ++i)
    if (lines[i].kind == line_kind::key && same_name(lines[i].name, key)) return i;
  return std::nullopt;
}

// A value as it reads: blanks trimmed, then one pair of matching quotes.
std::u16string read_value(const std::u16string& text, const line& l) {
  std::u16string_view value = trim(std::u16string_view(text.data() + l.value_begin, l.end - l.value_begin));
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::u16string(value);
}

// The value of the first key of that name in the first section of that
// name. Reads run line by line and stop at the key, keeping no lines.
std::optional<std::u16string> lookup(LPCWSTR section, LPCWSTR key, LPCWSTR file_name) {
  const profile p = load(file_name);
  const std::u16string_view section_name = selvane::platform::utf16(section);
  const std::u16string_view key_name = selvane::platform::utf16(key);
  bool inside = false;
  for (std::size_t position = 0; position < p.text.size();) {
    const line l = read_line(p.text, position);
    position = l.next;
    if (l.kind == line_kind::section) {
      if (inside) return std::nullopt;  // the section ended without the key
      inside = same_name(l.name, section_name);
    } else if (inside && l.kind == line_kind::key && same_name(l.name, key_name)) {
      return read_value(p.text, l);
    }
  }
  return std::nullopt;
}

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
  std::u16string all;
  for (const auto& name : names) {
    all += name;
    all.push_back(0);
  }
  if (all.size() + 1 <= capacity) {
    for (std::size_t i = 0; i < all.size(); ++i) buffer[i] = all[i];
    buffer[all.size()] = 0;
    return static_cast<DWORD>(all.size() == 0 ? 0 : all.size());
  }
  if (capacity < 2) {
    buffer[0] = 0;
    return 0;
  }
  for (std::size_t i = 0; i < capacity - 2; ++i) buffer[i] = all[i];
  buffer[capacity - 2] = 0;
  buffer[capacity - 1] = 0;
  return capacity - 2;
}

bool ends_with_line_end(const std::u16string& text) {
  return !text.empty() && (text.back() == u'\r' || text.back() == u'\n');
}

// Sets, deletes a key (value none) or deletes a section (key none).
BOOL change(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file_name) {
  if (section == nullptr || file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  profile p = load(file_name);
  const auto lines = split_lines(p.text);
  const std::u16string_view section_name = selvane::platform::utf16(section);
  const auto span = find_section(lines, section_name);

  if (key == nullptr) {
    if (!span) return TRUE;
    const std::size_t from = lines[span->header].begin;
    const std::size_t to = span->end < lines.size() ? lines[span->end].begin : p.text.size();
    p.text.erase(from, to - from);
    return store(file_name, p) ? TRUE : FALSE;
  }
  const std::u16string_view key_name = selvane::platform::utf16(key);
  const auto index = span ? find_key(lines, *span, key_name) : std::nullopt;
  if (value == nullptr) {
    if (!index) return TRUE;
    p.text.erase(lines[*index].begin, lines[*index].next - lines[*index].begin);
    return store(file_name, p) ? TRUE : FALSE;
  }

  const std::u16string_view new_value = selvane::platform::utf16(value);
  if (index) {
    // The key keeps the spelling it has in the file.
    const line& l = lines[*index];
    std::u16string replacement = std::u16string(l.name) + u"=" + std::u16string(new_value);
    p.text.replace(l.begin, l.end - l.begin, replacement);
  } else if (span) {
    std::size_t last = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i)
      if (lines[i].kind != line_kind::blank) last = i;
    std::u16string insertion = std::u16string(key_name) + u"=" + std::u16string(new_value) + u"\r\n";
    std::size_t at = lines[last].next;
    if (lines[last].next == lines[last].end) {
      insertion = u"\r\n" + insertion;  // the line had no line end: the file ends here
      at = lines[last].end;
    }
    p.text.insert(at, insertion);
  } else {
    if (!p.text.empty() && !ends_with_line_end(p.text)) p.text += u"\r\n";
    p.text.append(u"[").append(section_name).append(u"]\r\n");
    p.text.append(key_name).append(u"=").append(new_value).append(u"\r\n");
  }
  return store(file_name, p) ? TRUE : FALSE;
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
  if (buffer == nullptr || capacity == 0 || file_name == nullptr) return 0;
  if (section == nullptr || key == nullptr) {
    const profile p = load(file_name);
    const auto lines = split_lines(p.text);
    std::vector<std::u16string> names;
    if (section == nullptr) {
      for (const line& l : lines)
        if (l.kind == line_kind::section) names.emplace_back(l.name);
    } else if (const auto span = find_section(lines, selvane::platform::utf16(section))) {
      for (std::size_t i = span->header + 1; i < span->end; ++i)
        if (lines[i].kind == line_kind::key) names.emplace_back(lines[i].name);
    }
    return copy_list(names, buffer, capacity);
  }
  if (const auto value = lookup(section, key, file_name)) return copy_text(*value, buffer, capacity);
  std::u16string_view fallback = default_value != nullptr ? selvane::platform::utf16(default_value) : u"";
  while (!fallback.empty() && is_blank(fallback.back())) fallback.remove_suffix(1);
  return copy_text(fallback, buffer, capacity);
}

// GetPrivateProfileIntW: optional white space and sign, then decimal digits
// up to the first other character, modulo 2^32; 0 for a value that does not
// start with a number, the default for a missing key.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file_name) {
  if (section == nullptr || key == nullptr || file_name == nullptr) return static_cast<UINT>(default_value);
  const auto value = lookup(section, key, file_name);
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
  const auto value = lookup(section, key, file_name);
  if (!value) {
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
