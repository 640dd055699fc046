// SPDX-License-Identifier: MIT
// The sending side of the window system between processes: proxies for the
// windows of other processes, and the requests that reach them.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <map>
#include <mutex>
#include <unordered_map>

#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/posix/ipc_directory.hpp"
#include "selvane/platform/posix/ipc_wire.hpp"
#include "selvane/platform/posix/message_pump.hpp"
#include "selvane/platform/posix/window_ipc.hpp"
#include "selvane/platform/posix/window_system.hpp"

namespace selvane::platform::posix {
namespace {

// A listing or a search is answered by the other process's server thread at
// once; a process that does not answer within this time is passed over.
constexpr int listing_timeout_ms = 5000;

struct remote_window {
  pid_t process = 0;
  std::uint32_t handle = 0;
};

struct proxy_table {
  std::mutex mutex;
  std::unordered_map<std::uint32_t, remote_window> by_proxy;
  std::map<std::pair<pid_t, std::uint32_t>, std::uint32_t> by_remote;
};

proxy_table& proxies() {
  static proxy_table instance;
  return instance;
}

HWND proxy_for(pid_t process, std::uint32_t handle) {
  if (handle == 0) return nullptr;
  proxy_table& t = proxies();
  const std::lock_guard lock(t.mutex);
  auto& proxy = t.by_remote[{process, handle}];
  if (proxy == 0) {
    proxy = next_handle_value();
    t.by_proxy.emplace(proxy, remote_window{process, handle});
  }
  return to_handle<HWND>(proxy);
}

bool find_proxy(HWND window, remote_window& remote) {
  if (window == nullptr) return false;
  proxy_table& t = proxies();
  const std::lock_guard lock(t.mutex);
  const auto found = t.by_proxy.find(from_handle(window));
  if (found == t.by_proxy.end()) return false;
  remote = found->second;
  return true;
}

// The process ids of the sockets in the user's window directory, open as
// `directory`, other than this process's, in ascending order.
std::vector<pid_t> live_processes(int directory) {
  std::vector<pid_t> processes;
  const pid_t self = getpid();
  alignas(8) char entries[8192];
  for (;;) {
    const ssize_t size = getdents64(directory, entries, sizeof entries);
    if (size <= 0) break;
    // Each entry is checked to lie inside what the call returned.
    for (ssize_t at = 0; at + static_cast<ssize_t>(offsetof(dirent64, d_name)) < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      if (entry->d_reclen == 0 || at + entry->d_reclen > size) break;
      at += entry->d_reclen;
      const std::string_view name(entry->d_name, strnlen(entry->d_name, entry->d_reclen - offsetof(dirent64, d_name)));
      const auto dot = name.find(socket_suffix);
      if (dot == 0 || dot == std::string_view::npos || dot + 5 != name.size() || dot > 9 ||
          !std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot),
                       [](char c) { return c >= '0' && c <= '9'; }))
        continue;
      const auto process = static_cast<pid_t>(std::stol(std::string(name.substr(0, dot))));
      if (process != self && process > 0) processes.push_back(process);
    }
  }
  std::sort(processes.begin(), processes.end());
  return processes;
}

// The files a process that ended without closing them left behind.
void remove_files_of(const std::string& directory, pid_t process) {
  for (const char* suffix : {hosts_file_suffix, message_socket_suffix, socket_suffix})
    if (const auto path = process_file_path(directory, process, suffix)) unlink(path->c_str());
}

// A connection to the socket of `process` with `suffix`, checked to be that
// process of this user; -1 when there is none. `missing` tells whether no
// such socket exists. A stale socket means the process is gone: its files
// are removed.
int connect_to(const std::string& directory, pid_t process, const char* suffix = socket_suffix,
               bool* missing = nullptr) {
  if (missing != nullptr) *missing = false;
  const auto path = process_file_path(directory, process, suffix);
  if (!path) return -1;
  bool stale = false;
  // A message's answer may take as long as its procedure runs: only
  // connecting and sending are bounded.
  const bool message = suffix == message_socket_suffix;
  const int fd = wire::connect_socket(*path, stale, listing_timeout_ms, message);
  if (fd < 0) {
    if (missing != nullptr) *missing = errno == ENOENT;
    if (stale) remove_files_of(directory, process);
    return -1;
  }
  if (!wire::peer_is_same_user(fd, process)) {
    close(fd);
    return -1;
  }
  return fd;
}

// A connection for a message to a window of `process`: to the socket its
// window threads take messages from, or, for a process of an earlier build
// that has none, to its only one.
int connect_for_message(const std::string& directory, pid_t process) {
  bool missing = false;
  const int fd = connect_to(directory, process, message_socket_suffix, &missing);
  return fd >= 0 || !missing ? fd : connect_to(directory, process);
}

int connect_to(pid_t process) {
  const auto directory = window_runtime_directory();
  return directory ? connect_to(*directory, process) : -1;
}

// A hosts file a scan read, kept open: its lock tells later whether its
// process still lives.
struct hosts_file {
  pid_t process = 0;
  int fd = -1;
  std::vector<std::uint8_t> listing;
};

// The listing in the hosts file of `process` in the directory open as
// `directory_fd`; none when there is no file, when it is not a regular file
// of `user` of at most the largest payload, or when no process holds its
// lock: then it was left by a process that is gone, and the process is asked
// through its socket, which tells.
std::optional<hosts_file> read_hosts_file(int directory_fd, pid_t process, uid_t user) {
  const std::string name = std::to_string(process) + hosts_file_suffix;
  // A listing replaced while it is opened is found unlocked; the new one is
  // locked already.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = openat(directory_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != user || opened.st_size < 0 ||
        static_cast<std::uint64_t>(opened.st_size) > wire::max_payload) {
      close(fd);
      return std::nullopt;
    }
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      close(fd);
      struct stat now {};
      if (fstatat(directory_fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
          (now.st_ino != opened.st_ino || now.st_dev != opened.st_dev))
        continue;
      return std::nullopt;
    }
    hosts_file file{process, fd, std::vector<std::uint8_t>(static_cast<std::size_t>(opened.st_size))};
    if (!file.listing.empty() && !wire::read_file(fd, file.listing.data(), file.listing.size())) {
      close(fd);
      return std::nullopt;
    }
    return file;
  }
  return std::nullopt;
}

bool still_locked(const hosts_file& file) { return flock(file.fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK; }

void close_all(std::vector<hosts_file>& files) {
  for (const hosts_file& file : files) close(file.fd);
  files.clear();
}

// Whether the directory has the same entries as when `before` was taken:
// adding, removing or renaming an entry changes its times, and on most file
// systems its size.
bool same_directory(const struct stat& before, const struct stat& now) {
  const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  return before.st_dev == now.st_dev && before.st_ino == now.st_ino && before.st_size == now.st_size &&
         same(before.st_mtim, now.st_mtim) && same(before.st_ctim, now.st_ctim);
}

// Whether any later change of the directory is sure to show in its times.
// File times come from a clock that moves in ticks: a change within the tick
// of the last one could leave them as they are, one after it cannot.
bool settled(const struct stat& status) {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return false;
  const auto passed = [&](const timespec& t) {
    return now.tv_sec > t.tv_sec || (now.tv_sec == t.tv_sec && now.tv_nsec > t.tv_nsec);
  };
  return passed(status.st_mtim) && passed(status.st_ctim);
}

// What the last scan of the window directory found. While the directory has
// the same entries and the process of every listing still holds its lock,
// those listings still hold, and a listing of the hosts needs no scan. Kept
// only from a scan that read a listing for every process.
struct directory_scan {
  std::mutex mutex;
  std::string path;
  struct stat status {};
  std::vector<hosts_file> files;
};

directory_scan& last_scan() {
  static directory_scan instance;
  return instance;
}

// One request answered at once: the answer's payload, or none. `timed_out`,
// when given, tells whether none came because the time ran out rather than
// because the peer closed the connection.
std::optional<std::vector<std::uint8_t>> ask(int fd, wire::kind kind, const wire::writer& request,
                                             bool* timed_out = nullptr) {
  std::uint32_t answer_kind = 0;
  std::vector<std::uint8_t> payload;
  errno = 0;  // an EAGAIN left from an earlier call is no time-out of this one
  const bool answered = wire::send_frame(fd, static_cast<std::uint32_t>(kind), request.bytes()) &&
                        wire::receive_frame(fd, answer_kind, payload, wire::max_payload) &&
                        answer_kind == (static_cast<std::uint32_t>(kind) | wire::answer_flag);
  if (timed_out != nullptr) *timed_out = !answered && (errno == EAGAIN || errno == EWOULDBLOCK);
  close(fd);
  if (!answered) return std::nullopt;
  return payload;
}

// Waits for the answer to a sent message without a time-out, as
// SendMessageW does, running meanwhile what other processes send to this
// thread's windows so that two processes sending to each other go on.
bool wait_for_answer(int fd) {
  // Without a published window in the process no message can come for this
  // thread's windows: the answer alone is waited for.
  if (!has_published_windows()) return true;
  const int messages = message_fd();
  // A message waiting for another thread leaves the descriptor readable:
  // then the connection alone is watched for a while instead of spinning.
  bool spinning = false;
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {messages, POLLIN, 0}};
    const nfds_t count = messages >= 0 && !spinning ? 2 : 1;
    const int ready = poll(fds, count, spinning ? 50 : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[0].revents != 0) return true;
    spinning = count == 2 && fds[1].revents != 0 && pump_messages() == 0;
  }
}

// What became of a message sent on a connection.
enum class exchange_result {
  answered,
  closed_unread,  // the connection ended before any byte of an answer
  unanswered,
};

// Sends `request` as a message of `kind` on `fd` and waits for its answer,
// whose payload goes to `payload`.
exchange_result exchange_message(int fd, wire::kind kind, const wire::writer& request,
                                 std::vector<std::uint8_t>& payload) {
  payload.clear();
  errno = 0;
  if (!wire::send_frame(fd, static_cast<std::uint32_t>(kind), request.bytes()))
    return errno == EPIPE || errno == ECONNRESET ? exchange_result::closed_unread : exchange_result::unanswered;
  if (!wait_for_answer(fd)) return exchange_result::unanswered;
  // The answer is on its way once the first byte arrived.
  std::uint32_t answer_kind = 0;
  bool ended = false;
  if (!wire::receive_short_frame(fd, answer_kind, payload, 64, &ended))
    return ended ? exchange_result::closed_unread : exchange_result::unanswered;
  return answer_kind == (static_cast<std::uint32_t>(kind) | wire::answer_flag) ? exchange_result::answered
                                                                                : exchange_result::unanswered;
}

}  // namespace

// A listed child: its handle in its process, its folded class and title.
struct listed_child {
  std::uint32_t handle = 0;
  std::u16string class_name;
  std::u16string title;
};

struct remote_listing_scope::listing {
  std::unordered_map<std::uint32_t, std::vector<listed_child>> children_by_host;  // by the host's proxy
  std::string directory;  // where the listing was taken; messages inside the scope go there
  // The connection of the last message inside the scope, which its
  // receiver keeps for the next one to the same process; -1 for none.
  int kept_fd = -1;
  pid_t kept_process = 0;
  // A process found to be of an earlier build, which keeps no connection;
  // 0 for none.
  pid_t plain_process = 0;
};

namespace {

thread_local remote_listing_scope::listing* current_listing = nullptr;

// The hosts and children of one process's listing, with their places in
// the Z order when the listing carries them. The counts are believed only as
// far as the payload bears them out: a host takes at least 8 bytes, a child
// at least 6.
void read_listing(pid_t process, const std::vector<std::uint8_t>& payload, std::vector<top_level_window>& hosts) {
  wire::reader in(payload);
  const std::size_t first = hosts.size();
  const std::uint32_t count = std::min<std::uint32_t>(in.u32(), static_cast<std::uint32_t>(in.remaining() / 8));
  for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
    const HWND host = proxy_for(process, in.u32());
    const std::uint32_t listed = std::min<std::uint32_t>(in.u32(), static_cast<std::uint32_t>(in.remaining() / 6));
    std::vector<listed_child> children;
    for (std::uint32_t c = 0; c < listed && in.ok(); ++c) {
      listed_child child;
      child.handle = in.u32();
      const auto class_name = in.text();
      const auto title = in.text();
      if (!in.ok()) break;
      child.class_name = class_name ? fold_class_name(class_name->c_str()) : std::u16string();
      child.title = title ? fold_class_name(title->c_str()) : std::u16string();
      children.push_back(std::move(child));
    }
    if (!in.ok() || host == nullptr) break;
    hosts.push_back({host, 0});
    if (current_listing != nullptr) current_listing->children_by_host[from_handle(host)] = std::move(children);
  }
  // The places come only with a listing read whole.
  if (!in.ok() || hosts.size() - first != count || in.remaining() < std::size_t{8} * count) return;
  for (std::size_t i = first; i < hosts.size(); ++i) hosts[i].z_order = in.u64();
}

// The first listed child after `after` (0: from the first) whose class and
// title match, as the host's process would search; `listed` is newest first.
HWND find_listed_child(pid_t process, const std::vector<listed_child>& listed, std::uint32_t after,
                       LPCWSTR class_name, LPCWSTR title) {
  auto it = listed.begin();
  if (after != 0) {
    it = std::find_if(listed.begin(), listed.end(), [&](const listed_child& c) { return c.handle == after; });
    if (it == listed.end()) return nullptr;
    ++it;
  }
  const std::u16string folded_class = class_name != nullptr ? fold_class_name(class_name) : std::u16string();
  const std::u16string folded_title = title != nullptr ? fold_class_name(title) : std::u16string();
  for (; it != listed.end(); ++it) {
    if (class_name != nullptr && it->class_name != folded_class) continue;
    if (title != nullptr && it->title != folded_title) continue;
    return proxy_for(process, it->handle);
  }
  return nullptr;
}

}  // namespace

remote_listing_scope::remote_listing_scope()
    : listing_(std::make_unique<listing>()), previous_(current_listing) {
  current_listing = listing_.get();
}

remote_listing_scope::~remote_listing_scope() {
  if (listing_->kept_fd >= 0) close(listing_->kept_fd);
  current_listing = previous_;
}

bool is_remote_window(HWND window) {
  remote_window remote;
  return find_proxy(window, remote);
}

DWORD remote_window_process(HWND window) {
  remote_window remote;
  return find_proxy(window, remote) ? static_cast<DWORD>(remote.process) : 0;
}

std::vector<top_level_window> remote_hosts() {
  std::vector<top_level_window> hosts;
  struct stat status {};
  const auto directory = window_runtime_directory(status);
  if (!directory) return hosts;
  if (current_listing != nullptr) current_listing->directory = *directory;
  directory_scan& scan = last_scan();
  {
    std::vector<std::pair<pid_t, std::vector<std::uint8_t>>> kept;
    bool still_holds = false;
    {
      const std::lock_guard lock(scan.mutex);
      still_holds = scan.path == *directory && same_directory(scan.status, status) &&
                    std::all_of(scan.files.begin(), scan.files.end(), still_locked);
      if (still_holds) {
        for (const hosts_file& file : scan.files) kept.emplace_back(file.process, file.listing);
      } else {
        close_all(scan.files);
        scan.path.clear();
      }
    }
    if (still_holds) {
      for (const auto& [process, listing] : kept) read_listing(process, listing, hosts);
      return hosts;
    }
  }

  const int directory_fd = open(directory->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd < 0) return hosts;
  const std::vector<pid_t> processes = live_processes(directory_fd);
  const uid_t user = geteuid();
  std::vector<hosts_file> files;
  bool every_listing_from_a_file = true;
  for (const pid_t process : processes) {
    if (auto file = read_hosts_file(directory_fd, process, user)) {
      read_listing(process, file->listing, hosts);
      files.push_back(std::move(*file));
      continue;
    }
    every_listing_from_a_file = false;
    const int fd = connect_to(*directory, process);
    if (fd < 0) continue;
    // One request lists the hosts with their published children, so a
    // search below them needs no request of its own.
    bool timed_out = false;
    if (const auto payload = ask(fd, wire::kind::list_hosts_with_children, wire::writer{}, &timed_out)) {
      read_listing(process, *payload, hosts);
      continue;
    }
    // A process of an earlier build closes the connection on a request it
    // does not know and answers only the plain listing; one that did not
    // answer in time is passed over.
    if (timed_out) continue;
    const int again = connect_to(*directory, process);
    if (again < 0) continue;
    const auto payload = ask(again, wire::kind::list_hosts, wire::writer{});
    if (!payload) continue;
    wire::reader in(*payload);
    // The count is believed only as far as the payload bears it out.
    const std::uint32_t count = std::min<std::uint32_t>(in.u32(), static_cast<std::uint32_t>(in.remaining() / 4));
    for (std::uint32_t i = 0; i < count; ++i)
      if (const HWND host = proxy_for(process, in.u32())) hosts.push_back({host, 0});
  }
  // Kept when nothing changed while the scan ran.
  struct stat after {};
  const bool keep = every_listing_from_a_file && fstat(directory_fd, &after) == 0 && same_directory(status, after) &&
                    settled(after);
  close(directory_fd);
  if (keep) {
    const std::lock_guard lock(scan.mutex);
    close_all(scan.files);
    scan.path = *directory;
    scan.status = status;
    scan.files = std::move(files);
  } else {
    close_all(files);
  }
  return hosts;
}

HWND find_remote_child(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR title) {
  remote_window host;
  remote_window start;
  if (!find_proxy(parent, host)) return nullptr;
  if (after != nullptr && (!find_proxy(after, start) || start.process != host.process)) return nullptr;
  // A class atom means nothing in another process.
  if (class_name != nullptr && reinterpret_cast<std::uintptr_t>(class_name) < 0x10000) return nullptr;
  if (current_listing != nullptr) {
    const auto listed = current_listing->children_by_host.find(from_handle(parent));
    if (listed != current_listing->children_by_host.end())
      return find_listed_child(host.process, listed->second, after != nullptr ? start.handle : 0, class_name, title);
  }
  const int fd = connect_to(host.process);
  if (fd < 0) return nullptr;
  wire::writer request;
  request.u32(host.handle);
  request.u32(after != nullptr ? start.handle : 0);
  request.text(class_name);
  request.text(title);
  const auto payload = ask(fd, wire::kind::find_child, request);
  if (!payload) return nullptr;
  wire::reader in(*payload);
  const std::uint32_t child = in.u32();
  return in.ok() ? proxy_for(host.process, child) : nullptr;
}

namespace {

// The message as it travels to `remote`; false for a message whose values
// or addresses mean nothing in another process.
bool to_sent_message(const remote_window& remote, UINT message, WPARAM wparam, LPARAM lparam, wire::sent_message& m) {
  m.window = remote.handle;
  m.message = message;
  m.wparam = wparam;
  if (message == WM_COPYDATA) {
    if (const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam)) {
      m.has_copy_data = true;
      m.copy_data_word = copy->dwData;
      m.has_data = copy->lpData != nullptr;
      if (m.has_data) {
        const auto* bytes = static_cast<const std::uint8_t*>(copy->lpData);
        m.data.assign(bytes, bytes + copy->cbData);
      }
    }
  } else if (message == WM_SETTEXT) {
    if (lparam != 0) m.text = std::u16string(reinterpret_cast<const char16_t*>(lparam));
  } else {
    return false;
  }
  return true;
}

// Inside a listing's scope the directory it was taken in is at hand.
std::optional<std::string> message_directory() {
  if (current_listing != nullptr && !current_listing->directory.empty()) return current_listing->directory;
  return window_runtime_directory();
}

// The result an answer carries, or 0 with the error set when there is none.
LRESULT result_of(bool answered, const std::vector<std::uint8_t>& payload) {
  wire::reader in(payload);
  const auto status = static_cast<wire::send_status>(in.u32());
  const auto result = static_cast<LRESULT>(in.u64());
  if (!answered || !in.ok() || status != wire::send_status::delivered) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return result;
}

}  // namespace

LRESULT send_to_remote_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  remote_window remote;
  if (!find_proxy(window, remote)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  wire::sent_message m;
  // Other messages carry values or addresses that mean nothing in another
  // process; they do not travel.
  if (!to_sent_message(remote, message, wparam, lparam, m)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  wire::writer request;
  wire::encode(request, m);
  const std::optional<std::string> directory = message_directory();
  // Inside a scope the messages to one process share a connection: the
  // check and the command line of a hand-over cost one connection, not two.
  const bool keeping = current_listing != nullptr && current_listing->plain_process != remote.process;
  int fd = -1;
  if (keeping && current_listing->kept_fd >= 0) {
    if (current_listing->kept_process == remote.process)
      fd = current_listing->kept_fd;
    else
      close(current_listing->kept_fd);
    current_listing->kept_fd = -1;
  }
  std::vector<std::uint8_t> payload;
  // A kept connection that ends before an answer was closed by its receiver
  // before it read the message: it goes again on a new one. Any other
  // failure is final, as on a new connection.
  exchange_result outcome = exchange_result::closed_unread;
  if (fd >= 0) {
    outcome = exchange_message(fd, wire::kind::send_message_keeping, request, payload);
    if (outcome != exchange_result::answered) {
      close(fd);
      fd = -1;
    }
  }
  if (outcome == exchange_result::closed_unread) {
    fd = directory ? connect_for_message(*directory, remote.process) : -1;
    if (fd < 0) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    outcome = exchange_message(fd, keeping ? wire::kind::send_message_keeping : wire::kind::send_message, request,
                              payload);
    // A process of an earlier build closes a new connection unanswered on
    // a request it does not know; it reads none, so nothing ran.
    if (keeping && outcome == exchange_result::closed_unread) {
      current_listing->plain_process = remote.process;
      close(fd);
      fd = connect_for_message(*directory, remote.process);
      outcome = fd >= 0 ? exchange_message(fd, wire::kind::send_message, request, payload) : exchange_result::unanswered;
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
  if (fd >= 0 && keeping && outcome == exchange_result::answered) {
    // A message sent from a procedure that ran while this one waited may
    // have left its own.
    if (current_listing->kept_fd >= 0) close(current_listing->kept_fd);
    current_listing->kept_fd = fd;
    current_listing->kept_process = remote.process;
  } else if (fd >= 0) {
    close(fd);
  }
  return result_of(outcome == exchange_result::answered, payload);
}

LRESULT send_pair_to_remote_window(HWND window, UINT first, WPARAM first_wparam, LPARAM first_lparam, UINT then,
                                   WPARAM then_wparam, LPARAM then_lparam) {
  const auto one_by_one = [&] {
    const LRESULT result = send_to_remote_window(window, first, first_wparam, first_lparam);
    if (result != 0) (void)send_to_remote_window(window, then, then_wparam, then_lparam);
    return result;
  };
  remote_window remote;
  wire::sent_message a;
  wire::sent_message b;
  if (!find_proxy(window, remote) || !to_sent_message(remote, first, first_wparam, first_lparam, a) ||
      !to_sent_message(remote, then, then_wparam, then_lparam, b) ||
      (current_listing != nullptr && current_listing->plain_process == remote.process))
    return one_by_one();
  wire::writer request;
  wire::encode(request, a);
  wire::encode(request, b);
  const std::optional<std::string> directory = message_directory();
  const int fd = directory ? connect_for_message(*directory, remote.process) : -1;
  if (fd < 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::vector<std::uint8_t> payload;
  const exchange_result outcome = exchange_message(fd, wire::kind::send_message_pair, request, payload);
  close(fd);
  // A process of an earlier build closes the connection unanswered on a
  // request it does not know, having delivered neither message.
  if (outcome == exchange_result::closed_unread) {
    if (current_listing != nullptr) current_listing->plain_process = remote.process;
    return one_by_one();
  }
  return result_of(outcome == exchange_result::answered, payload);
}

}  // namespace selvane::platform::posix
