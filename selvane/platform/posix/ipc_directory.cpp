#include "selvane/platform/posix/ipc_directory.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace selvane::platform::posix {

std::optional<std::string> window_runtime_directory() {
  struct stat status {};
  return window_runtime_directory(status);
}

std::optional<std::string> window_runtime_directory(struct stat& status) {
  std::string path;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    path = std::string(runtime) + "/selvane-windows";
  } else {
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
    path = base + "/selvane-windows-" + std::to_string(geteuid());
  }
  // Checked whether we made it or found it: in a shared temporary directory
  // anyone could have put something there first.
  if (lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT || (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) || lstat(path.c_str(), &status) != 0)
      return std::nullopt;
  }
  if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid() || (status.st_mode & 077) != 0)
    return std::nullopt;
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
