// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/share_locks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>

namespace selvane::platform::posix {
namespace {

// The table's folder for the effective user, made if need be; empty when
// the name is taken by something that is not a folder of this user's alone.
std::string lock_folder() {
  static std::mutex mutex;
  static uid_t checked_for = static_cast<uid_t>(-1);
  static std::string folder;
  const uid_t user = geteuid();
  const std::lock_guard lock(mutex);
  if (user == checked_for && !folder.empty()) return folder;
  const std::string name = "/tmp/selvane-share-" + std::to_string(user);
  (void)mkdir(name.c_str(), 0700);
  struct stat info {};
  const bool private_folder = lstat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
                              (info.st_mode & 0077) == 0;
  checked_for = user;
  folder = private_folder ? name : std::string();
  return folder;
}

}  // namespace

int open_lock_table(bool for_writing) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string folder = lock_folder();
    if (folder.empty()) return -1;
    const int fd =
        open((folder + "/locks").c_str(), (for_writing ? O_RDWR : O_RDONLY) | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd != -1) return fd;
    // A folder removed meanwhile (by a cleaner of /tmp) is made again.
    if (errno != ENOENT) return -1;
  }
  return -1;
}

off_t lock_place(const struct stat& info) {
  std::uint64_t x =
      static_cast<std::uint64_t>(info.st_dev) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(info.st_ino);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<off_t>((x >> 8) * 8);
}

}  // namespace selvane::platform::posix
