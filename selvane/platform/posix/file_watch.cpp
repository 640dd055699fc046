// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/file_watch.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace selvane::platform::posix {
namespace {

// What changes a directory on the way: an entry made, removed or renamed,
// its permissions, the directory itself moved or removed.
constexpr std::uint32_t directory_events =
    IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// What changes the file, through whichever of its names it is written.
constexpr std::uint32_t file_events = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

// File systems whose files others change without this kernel seeing it:
// network ones, those served from user space, and a host's shares in a
// virtual machine.
bool tells_of_every_change(const std::string& directory) {
  struct statfs info {};
  if (statfs(directory.c_str(), &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE
    case 0x00C36400UL:  // Ceph
    case 0x01021997UL:  // 9P
    case 0x73757245UL:  // Coda
    case 0x5346414FUL:  // AFS
    case 0x6B414653UL:  // kAFS
    case 0x0BD00BD0UL:  // Lustre
    case 0x01161970UL:  // GFS2
    case 0x7461636FUL:  // OCFS2
    case 0x13661366UL:  // OrangeFS
    case 0x786F4256UL:  // VirtualBox shared folders
      return false;
    default:
      return true;
  }
}

// Each directory on the way to `path` with the name it leads on by:
// ("/", "home"), ("/home", "user"), ... ending with the file's own name.
std::vector<std::pair<std::string, std::string>> steps_of(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> steps;
  std::string directory = "/";
  std::size_t at = 0;
  while (at < path.size()) {
    while (at < path.size() && path[at] == '/') ++at;
    const std::size_t end = std::min(path.find('/', at), path.size());
    if (end > at) {
      std::string name = path.substr(at, end - at);
      if (name != ".") {
        steps.emplace_back(directory, name);
        if (directory.back() != '/') directory.push_back('/');
        directory.append(name);
      }
    }
    at = end;
  }
  return steps;
}

}  // namespace

struct file_watch::state {
  struct listener {
    ticket owner = 0;
    std::string name;  // the entry of a directory it depends on; empty: any event
  };
  struct watched {
    bool changed = false;
    std::vector<int> descriptors;
  };

  int fd = -1;
  bool unavailable = false;
  ticket next = 1;
  std::unordered_map<int, std::vector<listener>> listeners;  // by watch descriptor
  std::unordered_map<ticket, watched> tickets;

  bool open() {
    if (fd != -1) return true;
    if (unavailable) return false;
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    unavailable = fd == -1;
    return fd != -1;
  }

  // A forked child shares the parent's queue: what it read the parent would
  // miss. It starts a queue of its own and trusts nothing it inherited.
  void forked() {
    if (fd != -1) close(fd);
    fd = -1;
    unavailable = false;
    listeners.clear();
    for (auto& [owner, w] : tickets) {
      w.changed = true;
      w.descriptors.clear();
    }
  }

  bool add(ticket owner, const std::string& path, std::uint32_t events, std::string name) {
    const int wd = inotify_add_watch(fd, path.c_str(), events | IN_MASK_ADD);
    if (wd == -1) return false;
    listeners[wd].push_back({owner, std::move(name)});
    tickets[owner].descriptors.push_back(wd);
    return true;
  }

  void mark(std::vector<listener>& on, const char* name) {
    for (const listener& l : on)
      if (name == nullptr || l.name.empty() || l.name == name) {
        const auto found = tickets.find(l.owner);
        if (found != tickets.end()) found->second.changed = true;
      }
  }

  void take(const inotify_event& event) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      for (auto& [owner, w] : tickets) w.changed = true;
      return;
    }
    const auto found = listeners.find(event.wd);
    if (found == listeners.end()) return;
    const bool itself = event.len == 0 || (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0;
    mark(found->second, itself ? nullptr : event.name);
    // The kernel dropped this watch (its directory is gone); the number may
    // come back for another.
    if ((event.mask & IN_IGNORED) != 0) listeners.erase(found);
  }

  void drain() {
    if (fd == -1) return;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
        // The kernel pads each name with zeros so the next event stays aligned.
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::size_t length = sizeof(inotify_event) + event->len;
        if (at + length > static_cast<std::size_t>(got)) break;
        take(*event);
        at += length;
      }
    }
  }

  void forget(ticket owner) {
    const auto found = tickets.find(owner);
    if (found == tickets.end()) return;
    for (const int wd : found->second.descriptors) {
      const auto on = listeners.find(wd);
      if (on == listeners.end()) continue;
      std::erase_if(on->second, [&](const listener& l) { return l.owner == owner; });
      if (on->second.empty()) {
        inotify_rm_watch(fd, wd);
        listeners.erase(on);
      }
    }
    tickets.erase(found);
  }
};

file_watch& file_watch::instance() {
  // Kept for the process's whole life: a watch asked at exit still works.
  static file_watch* const watch = [] {
    auto* made = new file_watch;
    made->state_ = new state;
    pthread_atfork(nullptr, nullptr, [] { instance().state_->forked(); });
    return made;
  }();
  return *watch;
}

file_watch::ticket file_watch::watch(const std::string& path) {
  state& s = *state_;
  if (path.empty() || path.front() != '/' || !s.open()) return 0;
  const auto steps = steps_of(path);
  if (steps.empty() || !tells_of_every_change(steps.back().first)) return 0;
  // What happened before this watch is for the others to hear.
  s.drain();
  const ticket owner = s.next++;
  s.tickets[owner];
  bool done = true;
  for (const auto& [directory, name] : steps) done = done && s.add(owner, directory, directory_events | IN_ONLYDIR, name);
  // Through links, the directories where the file really is.
  if (char* real = done ? realpath(path.c_str(), nullptr) : nullptr) {
    const std::string resolved(real);
    std::free(real);
    if (resolved != path) {
      const auto real_steps = steps_of(resolved);
      if (real_steps.empty() || !tells_of_every_change(real_steps.back().first)) done = false;
      for (const auto& [directory, name] : real_steps)
        done = done && s.add(owner, directory, directory_events | IN_ONLYDIR, name);
    }
  }
  done = done && s.add(owner, path, file_events, {});
  if (!done) {
    s.forget(owner);
    return 0;
  }
  return owner;
}

bool file_watch::unchanged(ticket t) {
  state& s = *state_;
  s.drain();
  const auto found = s.tickets.find(t);
  return found != s.tickets.end() && !found->second.changed;
}

void file_watch::forget(ticket t) { state_->forget(t); }

}  // namespace selvane::platform::posix
