// SPDX-License-Identifier: MIT
// Files of the posix layer: CreateFileW and its companions.
//
// Share modes hold between every two opens of a file by this user's
// processes, as on Windows between the opens of one session: each open takes
// shared open-file-description locks, one byte for each kind of access it
// holds and for each kind of sharing it refuses, and then looks for locks of
// other opens that conflict with its own. The bytes are not the file's own:
// any process that may read a file could lock those, another user's too, and
// so keep the player from loading or saving its own files. They lie in the
// user's lock table (share_locks), at a place of their own for each file.
// Two opens that race may both see the other and both fail, never both
// succeed. Locks go with the descriptor, so a crashed process releases them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>

#include "selvane/core/utf.hpp"
#include "selvane/platform/posix/file_identity.hpp"
#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/posix/kernel_objects.hpp"
#include "selvane/platform/posix/native_names.hpp"
#include "selvane/platform/posix/share_locks.hpp"
#include "selvane/platform/posix/test_hooks.hpp"

namespace selvane::platform::posix {
namespace {

// An open file; CloseHandle drops the handle, and the descriptors close
// when the last operation that uses them is done.
struct open_file : kernel_object {
  int fd = -1;
  int lock_fd = -1;  // the lock table, holding this open's share-mode locks
  DWORD access = 0;
  std::string path;

  ~open_file() override {
    if (lock_fd != -1) close(lock_fd);
    if (fd != -1) close(fd);
  }
};

struct fault_state {
  std::mutex mutex;
  FileFaultHook hook;
};

fault_state& faults() {
  static fault_state instance;
  return instance;
}

bool set_lock(int fd, int command, short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  lock.l_pid = 0;
  while (fcntl(fd, command, &lock) == -1) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Whether an open other than `fd`'s holds a lock on `byte`.
bool held_elsewhere(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  lock.l_pid = 0;
  if (fcntl(fd, F_OFD_GETLK, &lock) == -1) return false;
  return lock.l_type != F_UNLCK;
}

DWORD error_from_errno(int error, bool creating) {
  switch (error) {
    case ENOENT:
      return creating ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

std::shared_ptr<open_file> find_file(HANDLE handle) { return find_kernel_object_of<open_file>(handle); }

// The hook's answer for an operation: 0 to go on.
DWORD fault(FileOperation operation, const std::u16string& path) {
  FileFaultHook hook;
  {
    fault_state& f = faults();
    const std::lock_guard lock(f.mutex);
    hook = f.hook;
  }
  return hook ? hook(operation, path) : 0;
}

std::string native_path(LPCWSTR name) { return native_name(name); }

bool access_exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// FILE_ATTRIBUTE_READONLY as the layer shows it: a file nobody may write.
// Windows holds its read-only attribute against every user, so the layer
// does too, whatever the process's privileges.
bool is_read_only(const struct stat& info) { return !S_ISDIR(info.st_mode) && (info.st_mode & 0222) == 0; }

// Whether another open of the file at `path` refuses to share deletion (a
// link's deletion or move is the link's own).
bool delete_refused(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == -1 || S_ISLNK(info.st_mode)) return false;
  const int fd = open_lock_table(false);
  if (fd == -1) return false;
  const bool refused = held_elsewhere(fd, lock_place(info) + denies_delete);
  close(fd);
  return refused;
}

}  // namespace

void set_file_fault_hook(FileFaultHook hook) {
  fault_state& f = faults();
  const std::lock_guard lock(f.mutex);
  f.hook = std::move(hook);
}

std::u16string resolve_links(const std::u16string& name) {
  std::string path = native_name(name);
  for (int depth = 0; depth < 40; ++depth) {
    std::string link(4096, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) break;
    link.resize(static_cast<std::size_t>(length));
    if (link.front() == '/') {
      path = link;
    } else {
      const auto slash = path.find_last_of('/');
      path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
  }
  return wide_name_of(path);
}

bool take_identity(HANDLE to, const std::u16string& from) {
  const auto file = find_file(to);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  struct stat old {};
  if (stat(native_name(from).c_str(), &old) == -1) return true;
  // The owner first: a change of owner may clear set-id bits, which the
  // mode then puts back.
  if (fchown(file->fd, old.st_uid, old.st_gid) == -1 && errno != EPERM) {
    SetLastError(error_from_errno(errno, false));
    return false;
  }
  if (fchmod(file->fd, old.st_mode & 07777) == -1) {
    SetLastError(error_from_errno(errno, false));
    return false;
  }
  return true;
}

}  // namespace selvane::platform::posix

namespace selvane::win32 {

using namespace selvane::platform::posix;

// CreateFileW: the five creation dispositions, GENERIC_READ and
// GENERIC_WRITE access, and the three share modes; security attributes,
// flags and templates are not used.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share_mode, LPSECURITY_ATTRIBUTES,
                   DWORD disposition, DWORD, HANDLE) {
  if (name == nullptr || *name == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const bool reads = (access & GENERIC_READ) != 0;
  const bool writes = (access & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC | (writes ? (reads ? O_RDWR : O_WRONLY) : O_RDONLY);
  bool creates = false;
  switch (disposition) {
    case CREATE_NEW:
      // A new file is new: never one that a link at the name points to.
      flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
      creates = true;
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      creates = true;
      break;
    case OPEN_EXISTING:
      break;
    case TRUNCATE_EXISTING:
      if (!writes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  const std::string path = native_path(name);
  const bool existed = access_exists(path);
  if (writes && existed) {
    struct stat before {};
    if (stat(path.c_str(), &before) == 0 && is_read_only(before)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  const int fd = open(path.c_str(), flags, 0666);
  if (fd == -1) {
    SetLastError(error_from_errno(errno, creates));
    return INVALID_HANDLE_VALUE;
  }
  struct stat info {};
  if (fstat(fd, &info) == -1 || S_ISDIR(info.st_mode)) {
    const int error = errno;
    close(fd);
    SetLastError(S_ISDIR(info.st_mode) ? ERROR_ACCESS_DENIED : error_from_errno(error, false));
    return INVALID_HANDLE_VALUE;
  }

  const int lock_fd = open_lock_table(false);
  const off_t at = lock_place(info);
  if (lock_fd != -1) {
    if (reads) set_lock(lock_fd, F_OFD_SETLK, F_RDLCK, at + has_read);
    if (writes) set_lock(lock_fd, F_OFD_SETLK, F_RDLCK, at + has_write);
    if ((share_mode & FILE_SHARE_READ) == 0) set_lock(lock_fd, F_OFD_SETLK, F_RDLCK, at + denies_read);
    if ((share_mode & FILE_SHARE_WRITE) == 0) set_lock(lock_fd, F_OFD_SETLK, F_RDLCK, at + denies_write);
    if ((share_mode & FILE_SHARE_DELETE) == 0) set_lock(lock_fd, F_OFD_SETLK, F_RDLCK, at + denies_delete);
    const bool conflict = (reads && held_elsewhere(lock_fd, at + denies_read)) ||
                          (writes && held_elsewhere(lock_fd, at + denies_write)) ||
                          ((share_mode & FILE_SHARE_READ) == 0 && held_elsewhere(lock_fd, at + has_read)) ||
                          ((share_mode & FILE_SHARE_WRITE) == 0 && held_elsewhere(lock_fd, at + has_write));
    if (conflict) {
      close(lock_fd);
      close(fd);
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
  // Truncation waits for the share check: an open that may not share must
  // not cut another opener's file.
  if ((disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && ftruncate(fd, 0) == -1) {
    const int error = errno;
    if (lock_fd != -1) close(lock_fd);
    close(fd);
    SetLastError(error_from_errno(error, false));
    return INVALID_HANDLE_VALUE;
  }

  auto file = std::make_shared<open_file>();
  file->fd = fd;
  file->lock_fd = lock_fd;
  file->access = access;
  file->path = path;
  const HANDLE handle = add_kernel_object(std::move(file));
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return handle;
}

// ReadFile: reads up to `count` bytes; fewer at the end of the file.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read_count, LPOVERLAPPED at) {
  if (read_count != nullptr) *read_count = 0;
  const auto file = find_file(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if ((file->access & GENERIC_READ) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  // With an OVERLAPPED structure a handle opened for synchronous access
  // reads at its offset, and the file pointer ends after what was read.
  const auto offset =
      at != nullptr ? static_cast<off_t>((static_cast<std::uint64_t>(at->OffsetHigh) << 32) | at->Offset) : 0;
  DWORD done = 0;
  while (done < count) {
    const ssize_t got = at != nullptr ? pread(file->fd, out + done, count - done, offset + done)
                                      : read(file->fd, out + done, count - done);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      if (read_count != nullptr) *read_count = done;
      SetLastError(ERROR_READ_FAULT);
      return FALSE;
    }
    done += static_cast<DWORD>(got);
  }
  if (at != nullptr) {
    at->Internal = 0;
    at->InternalHigh = done;
    (void)lseek(file->fd, offset + done, SEEK_SET);
  }
  if (read_count != nullptr) *read_count = done;
  return TRUE;
}

// WriteFile: all `count` bytes or a failure with what was written.
BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED) {
  if (written != nullptr) *written = 0;
  const auto file = find_file(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if ((file->access & GENERIC_WRITE) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (const DWORD error = fault(FileOperation::Write, wide_name_of(file->path))) {
    SetLastError(error);
    return FALSE;
  }
  const auto* in = static_cast<const unsigned char*>(buffer);
  DWORD done = 0;
  while (done < count) {
    const ssize_t put = write(file->fd, in + done, count - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (written != nullptr) *written = done;
      SetLastError(error_from_errno(errno, false));
      return FALSE;
    }
    done += static_cast<DWORD>(put);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

// GetFileSize.
DWORD GetFileSize(HANDLE handle, LPDWORD size_high) {
  const auto file = find_file(handle);
  struct stat info {};
  if (!file || fstat(file->fd, &info) == -1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size_high != nullptr) *size_high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

// SetFilePointer: the last error tells a position whose low half is
// INVALID_SET_FILE_POINTER from a failure, as on Windows.
DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distance_high, DWORD method) {
  const auto file = find_file(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  const std::int64_t move =
      distance_high != nullptr
          ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distance_high)) << 32) |
                                      static_cast<std::uint32_t>(distance))
          : static_cast<std::int64_t>(distance);
  const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence == -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  const off_t position = lseek(file->fd, static_cast<off_t>(move), whence);
  if (position < 0) {
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ERROR_GEN_FAILURE);
    return INVALID_SET_FILE_POINTER;
  }
  if (distance_high != nullptr) *distance_high = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

// FlushFileBuffers: fsync.
BOOL FlushFileBuffers(HANDLE handle) {
  const auto file = find_file(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (const DWORD error = fault(FileOperation::Flush, wide_name_of(file->path))) {
    SetLastError(error);
    return FALSE;
  }
  if (fsync(file->fd) == -1) {
    SetLastError(error_from_errno(errno, false));
    return FALSE;
  }
  return TRUE;
}

// DeleteFileW: fails while another open refuses to share deletion.
BOOL DeleteFileW(LPCWSTR name) {
  if (name == nullptr || *name == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (const DWORD error = fault(FileOperation::Delete, selvane::platform::utf16(name))) {
    SetLastError(error);
    return FALSE;
  }
  const std::string path = native_path(name);
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || is_read_only(info))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (delete_refused(path)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(path.c_str()) == -1) {
    SetLastError(error_from_errno(errno, false));
    return FALSE;
  }
  return TRUE;
}

// MoveFileExW: a rename within one file system; MOVEFILE_WRITE_THROUGH also
// flushes the directory, so the new name survives a power cut, and a move
// whose directory cannot be flushed fails (the new name stands then).
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR replacement, DWORD flags) {
  if (existing == nullptr || replacement == nullptr || *existing == 0 || *replacement == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (const DWORD error = fault(FileOperation::Move, selvane::platform::utf16(replacement))) {
    SetLastError(error);
    return FALSE;
  }
  const std::string from = native_path(existing);
  const std::string to = native_path(replacement);
  struct stat info {};
  if (lstat(from.c_str(), &info) == -1) {
    SetLastError(error_from_errno(errno, false));
    return FALSE;
  }
  const bool target_exists = lstat(to.c_str(), &info) == 0;
  if (target_exists && (flags & MOVEFILE_REPLACE_EXISTING) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (target_exists && (S_ISDIR(info.st_mode) || is_read_only(info))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (delete_refused(from) || (target_exists && delete_refused(to))) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (rename(from.c_str(), to.c_str()) == -1) {
    SetLastError(error_from_errno(errno, false));
    return FALSE;
  }
  if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
    // The move stands, but its new name may not survive a power cut until
    // the folder is flushed: a move that cannot promise it says so.
    const auto slash = to.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
    if (const DWORD error = fault(FileOperation::FlushFolder, wide_name_of(directory))) {
      SetLastError(error);
      return FALSE;
    }
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd == -1) {
      SetLastError(error_from_errno(errno, false));
      return FALSE;
    }
    int synced = 0;
    while ((synced = fsync(fd)) == -1 && errno == EINTR) {
    }
    // EINVAL: a file system that has no flush of folders at all; there is
    // nothing more a save could do there.
    const int error = synced == -1 && errno != EINVAL ? errno : 0;
    close(fd);
    if (error != 0) {
      SetLastError(error_from_errno(error, false));
      return FALSE;
    }
  }
  return TRUE;
}

// GetFileAttributesW: directory, read-only or normal.
DWORD GetFileAttributesW(LPCWSTR name) {
  struct stat info {};
  if (name == nullptr || stat(native_path(name).c_str(), &info) == -1) {
    SetLastError(name == nullptr ? ERROR_PATH_NOT_FOUND : error_from_errno(errno, false));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return (info.st_mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

// SetFileAttributesW: FILE_ATTRIBUTE_READONLY takes every write permission
// away; without it the owner may write again. Other attributes have no
// posix counterpart and are taken as given.
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  struct stat info {};
  if (name == nullptr || stat(native_path(name).c_str(), &info) == -1) {
    SetLastError(name == nullptr ? ERROR_PATH_NOT_FOUND : error_from_errno(errno, false));
    return FALSE;
  }
  if (S_ISDIR(info.st_mode)) return TRUE;
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? (info.st_mode & 07777 & ~0222)
                      : is_read_only(info)                        ? ((info.st_mode & 07777) | 0200)
                                                                  : (info.st_mode & 07777);
  if (chmod(native_path(name).c_str(), mode) == -1) {
    SetLastError(error_from_errno(errno, false));
    return FALSE;
  }
  return TRUE;
}

}  // namespace selvane::win32
