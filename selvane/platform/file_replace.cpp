// SPDX-License-Identifier: MIT
#include "selvane/platform/file_replace.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "selvane/platform/win32api.hpp"

#if !defined(_WIN32)
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "selvane/platform/posix/file_identity.hpp"
#include "selvane/platform/posix/native_names.hpp"
#endif

namespace selvane::platform {
namespace {

constexpr std::u16string_view temporary_suffix = u".selvane-tmp";

// 64 bits no other saver, in this process or another, will pick as well.
std::uint64_t random_bits() {
  static std::mutex mutex;
  static std::mt19937_64 generator = [] {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{device(), device(), device(), device(), static_cast<unsigned>(now),
                       static_cast<unsigned>(now >> 32), static_cast<unsigned>(GetCurrentProcessId())};
    return std::mt19937_64(seed);
  }();
  const std::lock_guard lock(mutex);
  return generator();
}

void append_hex(std::u16string& out, std::uint64_t value, int digits) {
  static constexpr char16_t hex[] = u"0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(hex[(value >> shift) & 15]);
}

// The hexadecimal number of `text`, all lower-case digits; none otherwise.
std::optional<std::uint64_t> hex_value(std::u16string_view text) {
  std::uint64_t value = 0;
  for (const char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      value = value << 4 | static_cast<std::uint64_t>(c - u'0');
    } else if (c >= u'a' && c <= u'f') {
      value = value << 4 | static_cast<std::uint64_t>(c - u'a' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

// Who writes a temporary file: a process by its id and its start time, so
// that a later process of the same id is not taken for it.
struct writer {
  std::uint32_t process = 0;
  std::uint64_t started = 0;
};

#if defined(_WIN32)
std::optional<std::uint64_t> start_time(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  return static_cast<std::uint64_t>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

writer this_writer() {
  return {static_cast<std::uint32_t>(GetCurrentProcessId()), start_time(GetCurrentProcess()).value_or(0)};
}

bool alive(const writer& w) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, w.process);
  // A process that is there but not ours to look at may be writing.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  const auto started = start_time(process);
  CloseHandle(process);
  // A writer that could not tell its start time is taken at its id alone.
  return running && (!started || w.started == 0 || *started == w.started);
}
#else
// Field 22 of /proc/PID/stat, in clock ticks since boot, and whether the
// process has ended and waits for its parent (a zombie writes nothing).
struct process_state {
  std::uint64_t started = 0;
  bool ended = false;
};

std::optional<process_state> state_of(const std::string& stat_file) {
  std::ifstream in(stat_file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command's name in parentheses may hold anything; the fields follow
  // its last closing parenthesis.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  process_state state;
  for (int number = 3; fields >> field; ++number) {
    if (number == 3) state.ended = field == "Z" || field == "X";
    if (number == 22) {
      state.started = std::strtoull(field.c_str(), nullptr, 10);
      return state;
    }
  }
  return std::nullopt;
}

writer this_writer() {
  const auto state = state_of("/proc/self/stat");
  return {static_cast<std::uint32_t>(getpid()), state ? state->started : 0};
}

bool alive(const writer& w) {
  if (w.process == 0 || w.process > 0x7FFFFFFFu) return false;
  if (const auto state = state_of("/proc/" + std::to_string(w.process) + "/stat"))
    return !state->ended && (w.started == 0 || state->started == w.started);
  // Without /proc to tell, a process of that id may be the writer.
  return kill(static_cast<pid_t>(w.process), 0) == 0 || errno == EPERM;
}
#endif

// The writer of a temporary file of `leaf` named `name`: "LEAF.PPPPPPPP-
// SSSSSSSSSSSSSSSS-RRRRRRRRRRRRRRRR.selvane-tmp"; none for any other name.
constexpr std::size_t stamp_size = 1 + 8 + 1 + 16 + 1 + 16;

std::optional<writer> writer_of(std::u16string_view name, std::u16string_view leaf) {
  if (name.size() != leaf.size() + stamp_size + temporary_suffix.size() || !name.starts_with(leaf) ||
      !name.ends_with(temporary_suffix))
    return std::nullopt;
  const std::u16string_view stamp = name.substr(leaf.size(), stamp_size);
  if (stamp[0] != u'.' || stamp[9] != u'-' || stamp[26] != u'-') return std::nullopt;
  const auto process = hex_value(stamp.substr(1, 8));
  const auto started = hex_value(stamp.substr(10, 16));
  if (!process || !started || !hex_value(stamp.substr(27, 16))) return std::nullopt;
  return writer{static_cast<std::uint32_t>(*process), *started};
}

// Whether `name` is a temporary file of `leaf` in the form of earlier
// versions: "LEAF.RRRRRRRRRRRRRRRR.selvane-tmp", 64 random bits alone.
bool is_unstamped_temporary_of(std::u16string_view name, std::u16string_view leaf) {
  if (name.size() != leaf.size() + 17 + temporary_suffix.size() || !name.starts_with(leaf) ||
      !name.ends_with(temporary_suffix))
    return false;
  return name[leaf.size()] == u'.' && hex_value(name.substr(leaf.size() + 1, 16)).has_value();
}

// This process's stamp, looked up again in a forked child.
writer current_writer() {
  static std::mutex mutex;
  static std::optional<writer> self;
  const auto process = static_cast<std::uint32_t>(GetCurrentProcessId());
  const std::lock_guard lock(mutex);
  if (!self || self->process != process) self = this_writer();
  return *self;
}

std::u16string temporary_name_for(const std::u16string& target) {
  const writer self = current_writer();
  std::u16string name = target;
  name.push_back(u'.');
  append_hex(name, self.process, 8);
  name.push_back(u'-');
  append_hex(name, self.started, 16);
  name.push_back(u'-');
  append_hex(name, random_bits(), 16);
  name.append(temporary_suffix);
  return name;
}

// Removes the temporary files of `target` that a save which has ended left
// behind: a killed one's, or one that lost its power. Those of a live writer
// stay, and so does one still held open (on Windows and among one user's
// processes the delete itself refuses it).
void remove_stale_temporaries(const std::u16string& target) {
  const auto slash = target.find_last_of(u"\\/");
  const std::u16string folder = slash == std::u16string::npos ? std::u16string() : target.substr(0, slash + 1);
  const std::u16string leaf = slash == std::u16string::npos ? target : target.substr(slash + 1);
  std::vector<std::u16string> stale;
  // `untouched_for`: how long ago the file was last written, asked only for
  // the writer-less form of earlier versions, which no save of a day lasts.
  const auto look_at = [&](std::u16string_view name, const auto& untouched_for) {
    if (const auto w = writer_of(name, leaf)) {
      if (!alive(*w)) stale.push_back(folder + std::u16string(name));
    } else if (is_unstamped_temporary_of(name, leaf) && untouched_for() > std::chrono::hours(24)) {
      stale.push_back(folder + std::u16string(name));
    }
  };
#if defined(_WIN32)
  WIN32_FIND_DATAW found{};
  const std::u16string pattern = target + u".*" + std::u16string(temporary_suffix);
  const HANDLE search = FindFirstFileW(wide(pattern), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    look_at(reinterpret_cast<const char16_t*>(found.cFileName), [&] {
      FILETIME now{};
      GetSystemTimeAsFileTime(&now);
      const auto ticks = [](const FILETIME& t) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime);
      };
      return std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>(ticks(now) -
                                                                            ticks(found.ftLastWriteTime));
    });
  } while (FindNextFileW(search, &found));
  FindClose(search);
#else
  const std::string native_folder = folder.empty() ? std::string(".") : posix::native_name(folder);
  DIR* listing = opendir(native_folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (!name.ends_with(".selvane-tmp")) continue;
    look_at(posix::wide_name_of(name), [&] {
      struct stat info {};
      if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == -1)
        return std::chrono::seconds(0);
      return std::chrono::seconds(time(nullptr) - info.st_mtime);
    });
  }
  closedir(listing);
#endif
  for (const auto& name : stale) DeleteFileW(wide(name));
}

// A new temporary file beside `target`, open for writing and shared with
// nobody; INVALID_HANDLE_VALUE with the last error when none can be made.
HANDLE create_temporary(const std::u16string& target, std::u16string& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = temporary_name_for(target);
    const HANDLE file = CreateFileW(wide(name), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    // Only a name somebody else holds is worth another try.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

// Whether a save may replace `target`: a missing file may be made, a
// read-only file or a folder may not.
bool may_replace(const std::u16string& target) {
  const DWORD attributes = GetFileAttributesW(wide(target));
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// A reader holding the target open without sharing deletion keeps the move
// off: Windows answers a sharing violation, Wine access denied. Loads are
// short, so the move waits for it a little, and then says it was a reader;
// a target made read-only meanwhile is said at once.
bool move_into_place(const std::u16string& temporary, const std::u16string& target) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(wide(temporary), wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return false;
    // A move made whose folder could not be flushed is no reader's doing:
    // the temporary file is gone, and the failure is said as it came.
    if (GetFileAttributesW(wide(temporary)) == INVALID_FILE_ATTRIBUTES) {
      SetLastError(error);
      return false;
    }
    if (error == ERROR_ACCESS_DENIED && !may_replace(target)) return false;
    if (attempt >= 100) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

std::u16string final_name(const std::u16string& target) {
#if defined(_WIN32)
  return target;
#else
  return posix::resolve_links(target);
#endif
}

bool is_temporary_name(std::u16string_view name) {
  if (name.size() >= stamp_size + temporary_suffix.size() &&
      writer_of(name, name.substr(0, name.size() - stamp_size - temporary_suffix.size())))
    return true;
  // The form of earlier versions, 64 random bits alone: its writer cannot
  // be told, so a save removes it only once it has lain untouched a day.
  if (name.size() < temporary_suffix.size() + 17 || !name.ends_with(temporary_suffix)) return false;
  const std::u16string_view random = name.substr(name.size() - temporary_suffix.size() - 17, 17);
  return random[0] == u'.' && hex_value(random.substr(1)).has_value();
}

std::u16string temporary_name(const std::u16string& target) { return temporary_name_for(target); }

bool replace_file(const std::u16string& target, const std::function<bool(HANDLE file)>& write) {
  if (target.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::u16string name = final_name(target);
  if (!may_replace(name)) return false;
  remove_stale_temporaries(name);
  std::u16string temporary;
  const HANDLE file = create_temporary(name, temporary);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool complete = write(file);
#if !defined(_WIN32)
  complete = complete && posix::take_identity(file, name);
#endif
  complete = complete && FlushFileBuffers(file);
  DWORD error = GetLastError();
  CloseHandle(file);
  if (complete) {
    if (move_into_place(temporary, name)) return true;
    error = GetLastError();
  }
  DeleteFileW(wide(temporary));
  SetLastError(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
  return false;
}

bool write_all(HANDLE file, const void* buffer, std::size_t count) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(file, in, chunk, &written, nullptr) || written == 0) return false;
    in += written;
    count -= written;
  }
  return true;
}

bool replace_file(const std::u16string& target, std::string_view bytes) {
  return replace_file(target, [&](HANDLE file) { return write_all(file, bytes.data(), bytes.size()); });
}

}  // namespace selvane::platform
