// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/profile_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "selvane/platform/posix/share_locks.hpp"

namespace selvane::platform::posix {

profile_writer_lock::profile_writer_lock(const std::string& path) {
  // One deadline covers every pass of the outer loop, so replaced files do not restart the ten
  // seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd == -1) {
      // With O_CREAT a missing file is no error, so ENOENT points to a missing folder.
      error_ = errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
      return;
    }
    struct stat held {}, named {};
    const int table = fstat(fd, &held) == 0 ? open_lock_table(true) : -1;
    if (table != -1) {
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = lock_place(held) + profile_writer;
      lock.l_len = 1;
      // The lock belongs to this open of the table, so threads of one process exclude each other
      // too. The call does not block, which lets the loop check the deadline.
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
    // Another writer may have replaced the file between open and lock; only a matching device and
    // inode prove the lock is for the current one.
    if (stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      table_ = table;
      return;
    }
    if (table != -1) close(table);
    close(fd);
  }
}

profile_writer_lock::~profile_writer_lock() {
  // Closing the table releases the lock; the file stays open until then, so its inode cannot be
  // reused meanwhile.
  if (table_ != -1) close(table_);
  if (fd_ != -1) close(fd_);
}

}  // namespace selvane::platform::posix
