// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/ipc_directory.hpp"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace selvane::platform::posix {
namespace {

// Says why `path` cannot serve, once per path for the life of the process:
// the directory is looked up for every search and every published window,
// and without a word a refusal only shows as a second copy of the program
// that did not hand its command line over.
void report_refused(const std::string& path, const std::string& reason) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::lock_guard lock(mutex);
  if (!reported.insert(path).second) return;
  std::string line;
  line.append("selvane: ").append(path).append(" ").append(reason);
  line.append("; copies of this program will not find each other\n");
  std::fputs(line.c_str(), stderr);
}

std::string error_text(int error) {
  std::string text;
  return text.append("cannot be made (").append(std::generic_category().message(error)).append(")");
}

// Whether what is in `path` (a link followed) can only have been made, and
// can only be replaced, by the user: a directory of the user or of root that
// nobody else may write to. Said once when not.
bool only_user_writes(const std::string& path) {
  struct stat status {};
  const char* reason = nullptr;
  if (stat(path.c_str(), &status) != 0)
    reason = "cannot be read";
  else if (!S_ISDIR(status.st_mode))
    reason = "is not a directory";
  else if (status.st_uid != geteuid() && status.st_uid != 0)
    reason = "belongs to another user";
  else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    reason = "can be written by other users";
  if (reason == nullptr) return true;
  report_refused(path, reason);
  return false;
}

// `path` as a directory of the user alone, made with mode 0700 when missing,
// with what the check found in `status`. Checked whether made or found:
// someone may have put something there first. Said once when refused.
bool private_directory(const std::string& path, struct stat& status) {
  if (lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT || (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ||
        lstat(path.c_str(), &status) != 0) {
      report_refused(path, error_text(errno));
      return false;
    }
  }
  const char* reason = nullptr;
  if (S_ISLNK(status.st_mode))
    reason = "is a symbolic link";
  else if (!S_ISDIR(status.st_mode))
    reason = "is not a directory";
  else if (status.st_uid != geteuid())
    reason = "belongs to another user";
  else if ((status.st_mode & 077) != 0)
    reason = "can be entered by other users";
  if (reason == nullptr) return true;
  report_refused(path, reason);
  return false;
}

// $HOME when absolute, else the home of the user's account; empty when
// there is neither.
std::string home_directory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd account{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &account, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/')
    return {};
  return found->pw_dir;
}

// The machine's name as a file name may carry it.
std::string host_name() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  std::string safe;
  for (const char* p = name; *p != 0; ++p) {
    const char c = *p;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_';
    safe.push_back(plain ? c : '_');
  }
  return safe;
}

}  // namespace

std::optional<std::string> window_runtime_directory() {
  struct stat status {};
  return window_runtime_directory(status);
}

std::optional<std::string> window_runtime_directory(struct stat& status) {
  std::string path;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    path.append(runtime).append("/selvane-windows");
  } else {
    std::string cache = home_directory();
    if (cache.empty()) {
      report_refused("$HOME", "is not set and the user's account has no home directory");
      return std::nullopt;
    }
    if (!only_user_writes(cache)) return std::nullopt;
    if (cache.back() != '/') cache.push_back('/');
    cache.append(".cache");
    struct stat found {};
    if (stat(cache.c_str(), &found) != 0 &&
        (errno != ENOENT || (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST))) {
      report_refused(cache, error_text(errno));
      return std::nullopt;
    }
    if (!only_user_writes(cache)) return std::nullopt;
    path.append(cache).append("/selvane-windows");
    const std::string host = host_name();
    if (!host.empty()) path.append("-").append(host);
  }
  if (!private_directory(path, status)) return std::nullopt;
  return path;
}

std::optional<std::string> process_file_path(const std::string& directory, pid_t pid, const char* suffix) {
  std::string path = directory + "/" + std::to_string(pid) + suffix;
  // Every file of a process must fit a socket address, so the names of one
  // process either all exist or none does.
  if (path.size() + 4 >= sizeof(sockaddr_un{}.sun_path)) return std::nullopt;
  return path;
}

std::optional<std::string> process_socket_path(const std::string& directory, pid_t pid) {
  return process_file_path(directory, pid, socket_suffix);
}

}  // namespace selvane::platform::posix
