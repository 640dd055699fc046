// SPDX-License-Identifier: MIT
#pragma once

// Where the processes of one user find each other's window sockets.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace selvane::platform::posix {

// The directory of the window sockets of the calling user:
// "$XDG_RUNTIME_DIR/selvane-windows" when XDG_RUNTIME_DIR is an absolute
// path, else "selvane-windows-<host>" in the user's cache directory,
// "$HOME/.cache" (HOME when absolute, else the home of the user's account),
// one per machine since a home directory may be shared by machines that
// cannot reach each other's sockets. A shared temporary directory is never
// used: anyone could make the name there first.
//
// Made with mode 0700 when missing, and $HOME/.cache too. None when it
// cannot be made, or when what is there is not a directory (a symbolic link
// counts as not), is not owned by the user, or can be entered by anyone
// else; and, for the fallback, when the home or cache directory is not the
// user's (or root's) or can be written by anyone else, so nobody else could
// have made or could replace what is found there. Then no window crosses
// processes, and the first refusal of each path is said on standard error.
// Looked up afresh on every call, so a changed environment takes effect.
[[nodiscard]] std::optional<std::string> window_runtime_directory();
// The same, with what the check found of the directory in `status`.
[[nodiscard]] std::optional<std::string> window_runtime_directory(struct stat& status);

// The files of a process in the directory, "<pid><suffix>": its socket for
// listings and messages, the socket its window threads take messages on
// themselves, and its published windows as a listing (owned and locked by
// the process while it lives). "<name>.new" is each one while it is made.
constexpr const char* socket_suffix = ".sock";
constexpr const char* message_socket_suffix = ".msg";
constexpr const char* hosts_file_suffix = ".hosts";

// The file of process `pid` in `directory` with `suffix`; none when the path
// (or the path while it is made) does not fit a Unix-domain socket address.
[[nodiscard]] std::optional<std::string> process_file_path(const std::string& directory, pid_t pid,
                                                           const char* suffix);

// The socket of process `pid` in `directory`; none when the path does not
// fit a Unix-domain socket address.
[[nodiscard]] std::optional<std::string> process_socket_path(const std::string& directory,
                                                             pid_t pid);

}  // namespace selvane::platform::posix
