// SPDX-License-Identifier: MIT
// Private-profile (INI) files of the posix layer.
//
// The file format and parsing are Windows': sections in brackets and
// "key=value" lines; sections and keys match without regard to case; blanks
// (spaces and tabs) inside the brackets and around keys and values are
// ignored; a line starting with ";" is a comment and there are no inline
// comments; the first of duplicate sections or keys wins; CRLF, LF and CR
// end lines. Files are in the ANSI code page unless they start with a
// byte-order mark (UTF-16LE, UTF-16BE or UTF-8), and keep their encoding
// when written.
//
// A file read is parsed once and kept, as Windows keeps it, until its name
// leads to another file or the file changes: any process's write shows at
// the next call. The kernel tells of such changes as they are made
// (file_watch), so a call costs one system call; where it cannot, each call
// compares the file's device, inode, size and times of change and
// modification to the nanosecond. A write changes the bytes of the one line
// it must and no others (profile_edit), and replaces the whole file in one
// step (platform::replace_file), so a reader never sees half a file and a
// crash leaves the old file. Writers of one file, in any thread or process,
// take turns on a lock of the file's, so no write that reports success
// is lost to another.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/platform/file_replace.hpp"
#include "selvane/platform/posix/file_watch.hpp"
#include "selvane/platform/posix/native_names.hpp"
#include "selvane/platform/posix/profile_edit.hpp"
#include "selvane/platform/posix/share_locks.hpp"
#include "selvane/platform/win32api.hpp"

namespace {

enum class encoding { ansi, utf16le, utf16be, utf8 };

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

std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// What tells one state of a file from another.
struct file_identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const file_identity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

file_identity identity_of(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// The bytes of a file with the identity they were read under; an empty file
// of no identity when there is none.
struct file_bytes {
  std::string bytes;
  std::optional<file_identity> identity;
};

file_bytes read_bytes(const std::string& path) {
  file_bytes out;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd == -1) return out;
  struct stat info {};
  if (fstat(fd, &info) == -1 || !S_ISREG(info.st_mode)) {
    close(fd);
    return out;
  }
  // Read at the size the file has now; a file that grows meanwhile is read
  // on to its end, and its next state shows at the next call.
  out.bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  for (;;) {
    if (done == out.bytes.size()) out.bytes.resize(out.bytes.size() + 8192);
    const ssize_t got = read(fd, out.bytes.data() + done, out.bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  out.bytes.resize(done);
  out.identity = identity_of(info);
  close(fd);
  return out;
}

bool starts_with(const std::string& bytes, std::string_view mark) { return bytes.compare(0, mark.size(), mark) == 0; }

profile decode(const std::string& bytes) {
  profile p;
  const auto units = [&](std::size_t from, bool big_endian) {
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      p.text.push_back(static_cast<char16_t>(big_endian ? (first << 8) | second : first | (second << 8)));
    }
  };
  if (starts_with(bytes, "\xFF\xFE")) {
    p.format = encoding::utf16le;
    units(2, false);
  } else if (starts_with(bytes, "\xFE\xFF")) {
    p.format = encoding::utf16be;
    units(2, true);
  } else if (starts_with(bytes, "\xEF\xBB\xBF")) {
    p.format = encoding::utf8;
    p.text = selvane::utf8_to_utf16(std::string_view(bytes).substr(3));
  } else if (!bytes.empty()) {
    p.text.resize(bytes.size());
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), p.text.data(),
                        static_cast<int>(p.text.size()));
  }
  return p;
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

// A value as it was written, without the blanks around it: what a listing
// of the whole section shows.
std::u16string_view written_value(const std::u16string& text, const line& l) {
  return trim(std::u16string_view(text.data() + l.value_begin, l.end - l.value_begin));
}

// A value as a read of its key gives it: one pair of matching quotes off.
std::u16string read_value(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::u16string(value);
}

// Names compared and hashed without regard to case, so a read finds its
// section and key without making a folded copy of either.
struct folded_hash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view name) const {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char16_t c : name) hash = (hash ^ selvane::platform::posix::fold_profile_name(c)) * 1099511628211ull;
    return static_cast<std::size_t>(hash);
  }
};
struct folded_equal {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    return selvane::platform::posix::same_profile_name(a, b);
  }
};
template <class Value>
using by_folded_name = std::unordered_map<std::u16string, Value, folded_hash, folded_equal>;

// A file as the reads see it: for each section name its first section,
// and in it each key's first value, all found by name without regard to
// case; the names in file order for the listings.
struct parsed_profile {
  struct section {
    std::vector<std::u16string> key_names;
    std::vector<std::u16string> lines;  // "key=value", every key line in order
    by_folded_name<std::u16string> values;
  };
  std::vector<std::u16string> section_names;  // every header
  by_folded_name<std::size_t> first_section;  // index in sections
  std::vector<section> sections;

  [[nodiscard]] const section* find(std::u16string_view name) const {
    const auto found = first_section.find(name);
    return found == first_section.end() ? nullptr : &sections[found->second];
  }
};

std::shared_ptr<const parsed_profile> parse(const profile& p) {
  auto out = std::make_shared<parsed_profile>();
  // The section being read; none before the first and in a repeated one (a
  // plain index: GCC 12 takes an optional's value for uninitialised here).
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t current = none;
  for (std::size_t position = 0; position < p.text.size();) {
    const line l = read_line(p.text, position);
    position = l.next;
    if (l.kind == line_kind::section) {
      out->section_names.emplace_back(l.name);
      const auto [at, added] = out->first_section.try_emplace(std::u16string(l.name), out->sections.size());
      current = none;
      if (added) {
        current = at->second;
        out->sections.emplace_back();
      }
    } else if (l.kind == line_kind::key && current != none) {
      auto& section = out->sections[current];
      section.key_names.emplace_back(l.name);
      const std::u16string_view written = written_value(p.text, l);
      std::u16string entry(l.name);
      entry.append(u"=").append(written);
      section.lines.push_back(std::move(entry));
      section.values.try_emplace(std::u16string(l.name), read_value(written));
    }
  }
  return out;
}

struct cache_entry {
  std::u16string name;  // as the callers give it
  file_identity identity;
  std::shared_ptr<const parsed_profile> parsed;
  // Whether a change made after the read would show in the identity: a file
  // written in place again within the clock tick of its last change keeps
  // its times, so a parse made that close to the change is not kept.
  bool settled = false;
  // While the kernel watches the file for the cache, a call needs nothing
  // but the watch's word that nothing happened.
  selvane::platform::posix::file_watch::ticket watch = 0;
};

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// File times come from a clock of a few milliseconds' grain.
constexpr std::int64_t settle_time = 50'000'000;

bool settled(const file_identity& identity, const timespec& read_at) {
  const std::int64_t last_change = std::max(nanoseconds(identity.modified), nanoseconds(identity.changed));
  return nanoseconds(read_at) - last_change > settle_time;
}

struct profile_cache {
  std::mutex mutex;
  std::vector<cache_entry> entries;  // few: a program reads a handful of files

  cache_entry* find(std::u16string_view name) {
    for (cache_entry& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }
  void erase(std::u16string_view name) {
    if (cache_entry* e = find(name)) {
      selvane::platform::posix::file_watch::instance().forget(e->watch);
      if (e != &entries.back()) *e = std::move(entries.back());
      entries.pop_back();
    }
  }
};

profile_cache& cache() {
  static profile_cache instance;
  return instance;
}

// The file as it stands now: the kept parse while the file is unchanged,
// else a new one.
std::shared_ptr<const parsed_profile> current_profile(LPCWSTR file_name) {
  static const auto nothing = std::make_shared<const parsed_profile>();
  auto& watches = selvane::platform::posix::file_watch::instance();
  const std::u16string_view name = selvane::platform::utf16(file_name);
  if (name.empty()) return nothing;
  profile_cache& c = cache();
  {
    const std::lock_guard lock(c.mutex);
    const cache_entry* kept = c.find(name);
    if (kept != nullptr && kept->watch != 0 && watches.unchanged(kept->watch)) return kept->parsed;
  }
  const std::string path = selvane::platform::posix::native_name(name);
  // Watched from before the read, so a change while it reads shows next time.
  selvane::platform::posix::file_watch::ticket watch = 0;
  {
    const std::lock_guard lock(c.mutex);
    watch = watches.watch(path);
  }
  struct stat info {};
  if (stat(path.c_str(), &info) == -1 || !S_ISREG(info.st_mode)) {
    const std::lock_guard lock(c.mutex);
    watches.forget(watch);
    c.erase(name);
    return nothing;
  }
  if (watch == 0) {
    const std::lock_guard lock(c.mutex);
    const cache_entry* kept = c.find(name);
    if (kept != nullptr && kept->settled && kept->identity == identity_of(info)) return kept->parsed;
  }
  timespec read_at{};
  clock_gettime(CLOCK_REALTIME, &read_at);
  const file_bytes read = read_bytes(path);
  auto parsed = parse(decode(read.bytes));
  const std::lock_guard lock(c.mutex);
  if (!read.identity) {
    watches.forget(watch);
    return parsed;
  }
  c.erase(name);
  // A bound keeps a program that walks thousands of files from keeping
  // every one.
  if (c.entries.size() >= 64) {
    for (const cache_entry& e : c.entries) watches.forget(e.watch);
    c.entries.clear();
  }
  c.entries.push_back({std::u16string(name), *read.identity, parsed, settled(*read.identity, read_at), watch});
  return parsed;
}

// The value of the first key of that name in the first section of that
// name, or none; valid while `parsed` is held.
const std::u16string* lookup(const parsed_profile& parsed, LPCWSTR section, LPCWSTR key) {
  const auto* found = parsed.find(selvane::platform::utf16(section));
  if (found == nullptr) return nullptr;
  const auto value = found->values.find(std::u16string_view(selvane::platform::utf16(key)));
  return value == found->values.end() ? nullptr : &value->second;
}

// Writers of one file take turns: a lock of the file's in the user's lock
// table (share_locks; one on the file itself would let another user's
// reader stop every write), held from before the file is read until its
// replacement stands. A writer that got the lock of a file another one has
// just replaced takes the new file's.
class writer_lock {
 public:
  explicit writer_lock(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
      if (fd == -1) {
        error_ = errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
        return;
      }
      struct stat held {}, named {};
      const int table = fstat(fd, &held) == 0 ? selvane::platform::posix::open_lock_table(true) : -1;
      if (table != -1) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = selvane::platform::posix::lock_place(held) + selvane::platform::posix::profile_writer;
        lock.l_len = 1;
        while (fcntl(table, F_OFD_SETLK, &lock) == -1) {
          if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
            error_ = ERROR_SHARING_VIOLATION;
            close(table);
            close(fd);
            return;
          }
          std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
      }
      if (stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        fd_ = fd;
        table_ = table;
        return;
      }
      if (table != -1) close(table);
      close(fd);
    }
  }
  ~writer_lock() {
    if (table_ != -1) close(table_);
    if (fd_ != -1) close(fd_);
  }
  writer_lock(const writer_lock&) = delete;
  writer_lock& operator=(const writer_lock&) = delete;

  [[nodiscard]] bool held() const { return fd_ != -1; }
  [[nodiscard]] DWORD error() const { return error_; }

 private:
  int fd_ = -1;     // the file, so that its place in the table stays its own
  int table_ = -1;  // holds the lock
  DWORD error_ = ERROR_SUCCESS;
};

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
  const writer_lock lock(path);
  if (!lock.held()) {
    SetLastError(lock.error());
    return FALSE;
  }
  const auto optional = [](LPCWSTR text) {
    return text == nullptr ? std::nullopt : std::optional<std::u16string_view>(selvane::platform::utf16(text));
  };
  const auto edited = selvane::platform::posix::edit_profile(read_bytes(path).bytes, selvane::platform::utf16(section),
                                                             optional(key), optional(value));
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
    const auto parsed = current_profile(file_name);
    if (section == nullptr) return copy_list(parsed->section_names, buffer, capacity);
    const auto* found = parsed->find(selvane::platform::utf16(section));
    return copy_list(found != nullptr ? found->key_names : no_names, buffer, capacity);
  }
  const auto parsed = current_profile(file_name);
  if (const auto* value = lookup(*parsed, section, key)) return copy_text(*value, buffer, capacity);
  std::u16string_view fallback = default_value != nullptr ? selvane::platform::utf16(default_value) : u"";
  while (!fallback.empty() && is_blank(fallback.back())) fallback.remove_suffix(1);
  return copy_text(fallback, buffer, capacity);
}

// GetPrivateProfileSectionW: every key line of the first section of that
// name as "key=value" (key and value as written, without the blanks around
// them; a read of the key takes quotes off, this does not), each with its
// terminator, and a final one; a list that does not fit is cut and answers
// capacity - 2.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD capacity, LPCWSTR file_name) {
  if (section == nullptr || buffer == nullptr || capacity == 0 || file_name == nullptr) return 0;
  const auto parsed = current_profile(file_name);
  const auto* found = parsed->find(selvane::platform::utf16(section));
  return copy_list(found != nullptr ? found->lines : no_names, buffer, capacity);
}

// GetPrivateProfileIntW: optional white space and sign, then decimal digits
// up to the first other character, modulo 2^32; 0 for a value that does not
// start with a number, the default for a missing key.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file_name) {
  if (section == nullptr || key == nullptr || file_name == nullptr) return static_cast<UINT>(default_value);
  const auto parsed = current_profile(file_name);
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
  const auto parsed = current_profile(file_name);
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
