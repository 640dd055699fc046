// SPDX-License-Identifier: MIT
// The receiving side of the window system between processes: the sockets of
// this process, its server thread, the file that lists its published
// windows, and the message pump.

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/posix/ipc_directory.hpp"
#include "selvane/platform/posix/ipc_wire.hpp"
#include "selvane/platform/posix/message_pump.hpp"
#include "selvane/platform/posix/test_hooks.hpp"
#include "selvane/platform/posix/window_ipc.hpp"
#include "selvane/platform/posix/window_system.hpp"

namespace selvane::platform::posix {
namespace {

using steady_clock = std::chrono::steady_clock;

// A peer gets this long for its whole request, from its connection to the
// last byte of the answer, before the server cuts it off. The server thread
// serves every connection at once, as its bytes come, so a slow peer holds
// up only itself.
constexpr auto request_deadline = std::chrono::milliseconds(2000);
// The server thread serves at most this many connections at a time; more
// wait to be taken until one is done.
constexpr std::size_t max_connections = 64;
// A pumping thread waits this long for the request of a connection it took
// from the message socket; a request that is not whole by then is read by
// the server thread, so no peer can hold up a window's thread.
constexpr int pump_wait_ms = 20;
// The largest request a pumping thread reads itself, from its stack; larger
// ones go to the server thread. A hand-over's check and command line fit.
constexpr std::size_t pump_request_limit = 8 * 1024;
// A connection kept for its client's next message is closed when that does
// not come within this time, or when more are kept than this, oldest first;
// the client sends its message again on a new connection.
constexpr auto kept_idle = std::chrono::milliseconds(2000);
constexpr std::size_t max_kept = 16;

bool is_message_kind(std::uint32_t kind) {
  return kind == static_cast<std::uint32_t>(wire::kind::send_message) ||
         kind == static_cast<std::uint32_t>(wire::kind::send_message_keeping) ||
         kind == static_cast<std::uint32_t>(wire::kind::send_message_pair);
}

struct pending_message {
  int connection = -1;
  std::size_t held = 0;  // of the requests' room, given back with the answer
  wire::kind kind = wire::kind::send_message;  // as it was sent, and answered
  bool keeping = false;  // sent as send_message_keeping
  wire::sent_message message;
  std::optional<wire::sent_message> then;  // send_message_pair: delivered when the first's result is not 0

  // The message of a request of `request_kind` from `in`; false when the
  // request holds no whole one.
  bool decode(std::uint32_t request_kind, wire::reader& in) {
    kind = static_cast<wire::kind>(request_kind);
    keeping = kind == wire::kind::send_message_keeping;
    if (kind != wire::kind::send_message_pair) return wire::decode(in, message);
    // Both for the one window: a pair is no way to reach another.
    then.emplace();
    return wire::decode(in, message, false) && wire::decode(in, *then) && then->window == message.window;
  }
};

// A connection the server thread serves: its request as it comes, then the
// answer as the peer takes it.
struct connection {
  int fd = -1;
  bool messages_only = false;  // taken from the message socket
  steady_clock::time_point deadline;
  std::size_t held = 0;  // of the requests' room, from its header on
  std::vector<std::uint8_t> bytes;  // the request's frame so far; then the answer's
  std::size_t written = 0;          // of the answer
  bool answering = false;
};

// What a step of a connection left.
enum class progress { waiting, done };

class window_server {
 public:
  ~window_server() { stop(); }

  [[nodiscard]] bool any_published() const { return published_count_.load(std::memory_order_acquire) > 0; }

  void published() {
    const std::lock_guard lock(lifecycle_);
    published_count_.fetch_add(1, std::memory_order_acq_rel);
    if (++published_ == 1) start();
    write_hosts_file();
  }

  void unpublished() {
    const std::lock_guard lock(lifecycle_);
    if (published_ > 0) published_count_.fetch_sub(1, std::memory_order_acq_rel);
    if (published_ > 0 && --published_ == 0)
      stop();
    else
      write_hosts_file();
  }

  // A published window's title changed.
  void changed() {
    const std::lock_guard lock(lifecycle_);
    if (published_ > 0) write_hosts_file();
  }

  // Takes a connection waiting on the message socket, and the kept
  // connections that have something to read. A request that is already
  // whole is queued here, so the calling thread runs it in the same pump;
  // the others are left to the server thread. One new connection per pump:
  // the descriptor stays readable while more wait.
  void take_ready() {
    const std::lock_guard lock(message_socket_mutex_);
    if (message_listen_fd_ < 0) return;
    const steady_clock::time_point now = steady_clock::now();
    expire_kept(now);
    // Without kept connections only the message socket can be ready: it is
    // tried without asking.
    bool listener_ready = kept_.empty();
    std::vector<int> readable;
    if (!listener_ready) {
      epoll_event events[max_kept + 2];
      const int ready = epoll_wait(pump_fd(), events, static_cast<int>(std::size(events)), 0);
      listener_ready = ready < 0;
      for (int i = 0; i < ready; ++i) {
        const int fd = events[i].data.fd;
        if (fd == message_listen_fd_) {
          listener_ready = true;
          continue;
        }
        const auto kept = std::find_if(kept_.begin(), kept_.end(), [fd](const auto& k) { return k.first == fd; });
        if (kept == kept_.end()) continue;
        // Out of the set while its message runs, so its end cannot wake a
        // pump that has nothing to do with it.
        epoll_ctl(pump_fd(), EPOLL_CTL_DEL, fd, nullptr);
        kept_.erase(kept);
        readable.push_back(fd);
      }
    }
    for (const int fd : readable) take_message(fd, now, true);
    if (!listener_ready) return;
    int connection;
    do {
      connection = accept4(message_listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    } while (connection < 0 && errno == EINTR);
    if (connection >= 0) take_message(connection, now, false);
  }

  // Takes the messages the calling thread is to run, and answers those whose
  // window is gone.
  std::deque<pending_message> take_for(DWORD thread) {
    std::deque<pending_message> mine;
    if (queued_.load(std::memory_order_acquire) == 0) return mine;
    const std::lock_guard lock(queue_mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
      const HWND window = to_handle<HWND>(it->message.window);
      if (!is_published_window(window)) {
        answer(*it, wire::send_status::no_window, 0, false);
        it = queue_.erase(it);
      } else if (window_thread(window) == thread) {
        mine.push_back(std::move(*it));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
    queued_.store(queue_.size(), std::memory_order_release);
    // Messages for other threads keep the descriptor readable for them.
    if (!queue_.empty()) signal();
    return mine;
  }

  // Answers a message on its connection, which is then closed, or, when its
  // client asked and `may_keep`, kept for the client's next message. Kept
  // only by a caller that holds none of the server's locks.
  void answer(const pending_message& pending, wire::send_status status, LRESULT result, bool may_keep) {
    give_back(pending.held);
    wire::writer out;
    out.u32(static_cast<std::uint32_t>(status));
    out.u64(static_cast<std::uint64_t>(result));
    const bool sent = wire::send_frame(pending.connection, static_cast<std::uint32_t>(pending.kind) | wire::answer_flag,
                                       out.bytes());
    if (sent && pending.keeping && may_keep)
      keep(pending.connection);
    else
      close(pending.connection);
  }

  [[nodiscard]] std::size_t held() const { return held_.load(std::memory_order_acquire); }

  static int event_fd() {
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
  }

  // What the pumping threads watch: the wake-ups of the server thread and
  // the message socket, whose connections they take themselves, so a
  // message reaches its window's thread without passing another thread.
  static int pump_fd() {
    static const int fd = [] {
      const int wake = event_fd();
      if (wake < 0) return -1;
      const int set = epoll_create1(EPOLL_CLOEXEC);
      if (set < 0) return wake;
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.fd = wake;
      if (epoll_ctl(set, EPOLL_CTL_ADD, wake, &event) != 0) {
        close(set);
        return wake;
      }
      return set;
    }();
    return fd;
  }

  // The flag goes up after the write, so a drain that finds it down may
  // leave a count behind but never loses one: the descriptor stays readable
  // and the next pump drains it.
  static void signal() {
    const std::uint64_t one = 1;
    if (event_fd() >= 0) (void)!write(event_fd(), &one, sizeof one);
    signalled_.store(true, std::memory_order_release);
  }

  static void drain() {
    if (!signalled_.exchange(false, std::memory_order_acq_rel)) return;
    std::uint64_t count = 0;
    if (event_fd() >= 0) (void)!read(event_fd(), &count, sizeof count);
  }

 private:
  // Listens on a socket at `path`: bound under a temporary name and renamed
  // once it listens, so a socket under the final name always has a
  // listener, and one without is stale. -1 when it fails.
  static int listen_at(const std::string& path) {
    const std::string temporary = path + ".new";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (temporary.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, temporary.c_str(), temporary.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    unlink(temporary.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        rename(temporary.c_str(), path.c_str()) != 0) {
      unlink(temporary.c_str());
      close(fd);
      return -1;
    }
    return fd;
  }

  void start() {
    const auto directory = window_runtime_directory();
    if (!directory) return;
    const auto path = process_file_path(*directory, getpid(), socket_suffix);
    const auto message_path = process_file_path(*directory, getpid(), message_socket_suffix);
    const auto hosts_path = process_file_path(*directory, getpid(), hosts_file_suffix);
    if (!path || !message_path || !hosts_path) return;
    if (pipe2(stop_pipe_, O_CLOEXEC) != 0) return;
    if (pipe2(handover_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
      close_pipe(stop_pipe_);
      return;
    }
    const int fd = listen_at(*path);
    if (fd < 0) {
      close_pipe(stop_pipe_);
      close_pipe(handover_pipe_);
      return;
    }
    listen_fd_ = fd;
    socket_path_ = *path;
    hosts_path_ = *hosts_path;
    thread_ = std::thread([this] { serve(); });
    // Without the message socket, messages still come through the first.
    const int messages = listen_at(*message_path);
    if (messages < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = messages;
    if (fcntl(messages, F_SETFL, O_NONBLOCK) != 0 || pump_fd() == event_fd() ||
        epoll_ctl(pump_fd(), EPOLL_CTL_ADD, messages, &event) != 0) {
      unlink(message_path->c_str());
      close(messages);
      return;
    }
    const std::lock_guard lock(message_socket_mutex_);
    message_listen_fd_ = messages;
    message_path_ = *message_path;
  }

  void stop() {
    if (!thread_.joinable()) return;
    // The listing goes first, so nobody is told of windows that cannot be
    // reached any more.
    unlink(hosts_path_.c_str());
    hosts_path_.clear();
    if (hosts_fd_ >= 0) close(hosts_fd_);
    hosts_fd_ = -1;
    {
      const std::lock_guard lock(message_socket_mutex_);
      if (message_listen_fd_ >= 0) {
        epoll_ctl(pump_fd(), EPOLL_CTL_DEL, message_listen_fd_, nullptr);
        unlink(message_path_.c_str());
        close(message_listen_fd_);
        message_listen_fd_ = -1;
      }
      for (const auto& kept : kept_) close(kept.first);
      kept_.clear();
    }
    (void)!write(stop_pipe_[1], "x", 1);
    thread_.join();
    unlink(socket_path_.c_str());
    close(listen_fd_);
    listen_fd_ = -1;
    close_pipe(stop_pipe_);
    const std::lock_guard lock(queue_mutex_);
    close_pipe(handover_pipe_);
    for (const auto& handed : handed_over_) close(handed.first);
    handed_over_.clear();
    for (const pending_message& pending : queue_) answer(pending, wire::send_status::no_window, 0, false);
    queue_.clear();
    queued_.store(0, std::memory_order_release);
  }

  // Takes `bytes` of the requests' room for one request; false, taking
  // nothing, when they do not fit in what is left.
  bool take_room(std::size_t bytes) {
    std::size_t now = held_.load(std::memory_order_relaxed);
    do {
      if (now > max_held_request_bytes || bytes > max_held_request_bytes - now) return false;
    } while (!held_.compare_exchange_weak(now, now + bytes, std::memory_order_acq_rel));
    return true;
  }
  void give_back(std::size_t bytes) {
    if (bytes != 0) held_.fetch_sub(bytes, std::memory_order_acq_rel);
  }
  // A connection of the server thread ends.
  void end(connection& c) {
    if (c.fd >= 0) close(c.fd);
    c.fd = -1;
    give_back(c.held);
    c.held = 0;
  }

  static void close_pipe(int (&fds)[2]) {
    for (int& fd : fds) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }

  // Writes the listing of the published windows to the hosts file: under a
  // temporary name, locked, then renamed over the last one, whose lock goes
  // with it. While the process lives the listing under the final name is
  // locked; one that is not was left by a process that is gone.
  void write_hosts_file() {
    if (hosts_path_.empty()) return;
    const std::vector<std::uint8_t> listing = hosts_listing();
    const std::string temporary = hosts_path_ + ".new";
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (!wire::write_file(fd, listing.data(), listing.size()) || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        rename(temporary.c_str(), hosts_path_.c_str()) != 0) {
      unlink(temporary.c_str());
      close(fd);
      // A listing that no longer holds must not stay behind.
      unlink(hosts_path_.c_str());
      return;
    }
    if (hosts_fd_ >= 0) close(hosts_fd_);
    hosts_fd_ = fd;
  }

  // Keeps an answered connection for its client's next message: watched by
  // the pumping threads, until it ends, idles too long or makes room.
  void keep(int connection) {
    const std::lock_guard lock(message_socket_mutex_);
    if (message_listen_fd_ < 0) {
      close(connection);
      return;
    }
    if (kept_.size() >= max_kept) {
      close(kept_.front().first);
      kept_.erase(kept_.begin());
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = connection;
    if (epoll_ctl(pump_fd(), EPOLL_CTL_ADD, connection, &event) != 0) {
      close(connection);
      return;
    }
    kept_.emplace_back(connection, steady_clock::now());
  }

  // Closes the kept connections whose client sent nothing for too long.
  // Closing a descriptor takes it out of the pumping threads' set.
  void expire_kept(steady_clock::time_point now) {
    const auto expired = [now](const std::pair<int, steady_clock::time_point>& kept) {
      if (now - kept.second < kept_idle) return false;
      close(kept.first);
      return true;
    };
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(), expired), kept_.end());
  }

  // A connection taken by a pumping thread at `taken`, new or `kept`: its
  // message queued when the request is whole already, else handed to the
  // server thread.
  void take_message(int connection, steady_clock::time_point taken, bool kept) {
    if (!kept && !wire::peer_is_same_user(connection)) {
      close(connection);
      return;
    }
    // The sender writes its request right after it connects; a look at
    // what arrived tells whether all of it is there.
    std::uint8_t request[pump_request_limit];
    ssize_t seen = recv(connection, request, sizeof request, MSG_PEEK | MSG_DONTWAIT);
    // A connection that ended without a request has nothing to serve.
    if (seen == 0) {
      close(connection);
      return;
    }
    if (seen < 0 && !kept && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{connection, POLLIN, 0};
      if (poll(&ready, 1, pump_wait_ms) == 1) seen = recv(connection, request, sizeof request, MSG_PEEK | MSG_DONTWAIT);
    }
    std::uint32_t header[3] = {};
    if (seen >= static_cast<ssize_t>(sizeof header)) std::memcpy(header, request, sizeof header);
    const std::size_t frame = sizeof header + header[2];
    if (seen < static_cast<ssize_t>(sizeof header) || header[0] != wire::magic || frame > sizeof request ||
        static_cast<std::size_t>(seen) < frame) {
      hand_over(connection, taken);
      return;
    }
    // Every byte is there: the read cannot wait.
    if (recv(connection, request, frame, MSG_DONTWAIT) != static_cast<ssize_t>(frame) || !is_message_kind(header[1]) ||
        !take_room(frame + request_charge)) {
      close(connection);
      return;
    }
    wire::reader in(request + sizeof header, header[2]);
    pending_message pending;
    pending.held = frame + request_charge;
    if (!pending.decode(header[1], in)) {
      give_back(pending.held);
      close(connection);
      return;
    }
    queue_message(connection, std::move(pending), false);
  }

  // The request's deadline counts from when the pump took it.
  void hand_over(int connection, steady_clock::time_point taken) {
    const std::lock_guard lock(queue_mutex_);
    if (handover_pipe_[1] < 0) {
      close(connection);
      return;
    }
    handed_over_.emplace_back(connection, taken);
    (void)!write(handover_pipe_[1], "x", 1);
  }

  // Queues a decoded message for its window's thread, or answers at once
  // that the window is not there. A pumping thread that queues a message
  // takes it in the same pump and need not be woken.
  void queue_message(int connection, pending_message pending, bool wake = true) {
    pending.connection = connection;
    if (!is_published_window(to_handle<HWND>(pending.message.window))) {
      answer(pending, wire::send_status::no_window, 0, false);
      return;
    }
    const std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(pending));
    queued_.store(queue_.size(), std::memory_order_release);
    if (wake) signal();
  }

  void serve() {
    std::vector<connection> connections;
    for (;;) {
      const steady_clock::time_point now = steady_clock::now();
      // Whoever has not sent its whole request and taken its answer by its
      // deadline is cut off.
      steady_clock::time_point next_deadline = steady_clock::time_point::max();
      for (connection& c : connections) {
        if (c.deadline <= now) {
          end(c);
        } else if (c.deadline < next_deadline) {
          next_deadline = c.deadline;
        }
      }
      connections.erase(std::remove_if(connections.begin(), connections.end(),
                                       [](const connection& c) { return c.fd < 0; }),
                        connections.end());
      const auto listening = static_cast<short>(connections.size() < max_connections ? POLLIN : 0);
      std::vector<pollfd> fds = {{stop_pipe_[0], POLLIN, 0}, {handover_pipe_[0], POLLIN, 0}, {listen_fd_, listening, 0}};
      for (const connection& c : connections)
        fds.push_back({c.fd, static_cast<short>(c.answering ? POLLOUT : POLLIN), 0});
      int timeout = -1;
      if (next_deadline != steady_clock::time_point::max()) {
        // Rounded up, so the wait does not end just before the deadline.
        timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next_deadline - now).count());
      }
      if (poll(fds.data(), fds.size(), timeout) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents != 0) break;
      for (std::size_t i = 0; i < connections.size(); ++i) {
        if (fds[3 + i].revents == 0) continue;
        connection& c = connections[i];
        if (step(c) == progress::done) end(c);
      }
      connections.erase(std::remove_if(connections.begin(), connections.end(),
                                       [](const connection& c) { return c.fd < 0; }),
                        connections.end());
      if ((fds[1].revents & POLLIN) != 0) {
        char drained[64];
        while (read(handover_pipe_[0], drained, sizeof drained) > 0) {
        }
        std::vector<std::pair<int, steady_clock::time_point>> handed;
        {
          const std::lock_guard lock(queue_mutex_);
          handed.swap(handed_over_);
        }
        // Taken without blocking by the pump, and read on so here.
        for (const auto& [fd, taken] : handed)
          connections.push_back({fd, true, taken + request_deadline, 0, {}, 0, false});
      }
      if ((fds[2].revents & POLLIN) != 0) {
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // The directory keeps others out; the credentials check holds even
        // if someone reached the socket another way.
        if (fd >= 0 && !wire::peer_is_same_user(fd))
          close(fd);
        else if (fd >= 0)
          connections.push_back({fd, false, steady_clock::now() + request_deadline, 0, {}, 0, false});
      }
    }
    for (connection& c : connections) end(c);
  }

  // Moves a connection on by what its peer sent or took without waiting.
  progress step(connection& c) {
    if (c.answering) return write_answer(c);
    constexpr std::size_t header_size = 12;
    constexpr std::size_t chunk = 64 * 1024;
    for (;;) {
      std::size_t wanted = header_size;
      if (c.bytes.size() >= header_size) {
        std::uint32_t header[3] = {};
        std::memcpy(header, c.bytes.data(), sizeof header);
        if (header[0] != wire::magic || header[2] > wire::max_payload ||
            (c.messages_only && !is_message_kind(header[1])))
          return progress::done;
        wanted = header_size + header[2];
        // The whole request's room is taken once its length is known, so
        // it is read whole or refused at once.
        if (c.held == 0) {
          if (!take_room(wanted + request_charge)) return progress::done;
          c.held = wanted + request_charge;
        }
        if (c.bytes.size() == wanted) return serve_request(c);
      }
      // The buffer grows with what arrives, and nothing past the frame is
      // read.
      const std::size_t have = c.bytes.size();
      c.bytes.resize(have + std::min(chunk, wanted - have));
      const ssize_t n = recv(c.fd, c.bytes.data() + have, c.bytes.size() - have, MSG_DONTWAIT);
      c.bytes.resize(have + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return progress::waiting;
      if (n <= 0) return progress::done;
    }
  }

  progress write_answer(connection& c) {
    while (c.written < c.bytes.size()) {
      const ssize_t n =
          send(c.fd, c.bytes.data() + c.written, c.bytes.size() - c.written, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return progress::waiting;
      if (n <= 0) return progress::done;
      c.written += static_cast<std::size_t>(n);
    }
    return progress::done;
  }

  // The published windows as a listing carries them.
  static std::vector<std::uint8_t> hosts_listing() {
    const std::vector<published_host> hosts = published_hosts_with_children();
    wire::writer out;
    out.u32(static_cast<std::uint32_t>(hosts.size()));
    for (const published_host& host : hosts) {
      out.u32(from_handle(host.handle));
      out.u32(static_cast<std::uint32_t>(host.children.size()));
      for (const published_child& child : host.children) {
        out.u32(from_handle(child.handle));
        out.text(child.class_name.c_str());
        out.text(child.text.c_str());
      }
    }
    for (const published_host& host : hosts) out.u64(host.z_order);
    return out.bytes();
  }

  // A whole request: its answer goes out as the peer takes it; a message
  // goes to its window's thread, which answers it.
  progress serve_request(connection& c) {
    std::uint32_t kind = 0;
    std::memcpy(&kind, c.bytes.data() + 4, sizeof kind);
    wire::reader in(c.bytes.data() + 12, c.bytes.size() - 12);
    wire::writer out;
    switch (static_cast<wire::kind>(kind)) {
      case wire::kind::list_hosts: {
        const std::vector<HWND> hosts = published_hosts();
        out.u32(static_cast<std::uint32_t>(hosts.size()));
        for (HWND host : hosts) out.u32(from_handle(host));
        break;
      }
      case wire::kind::list_hosts_with_children: {
        const std::vector<std::uint8_t> listing = hosts_listing();
        out.raw(listing.data(), listing.size());
        break;
      }
      case wire::kind::find_child: {
        const HWND parent = to_handle<HWND>(in.u32());
        const HWND after = to_handle<HWND>(in.u32());
        const auto class_name = in.text();
        const auto title = in.text();
        if (!in.ok()) break;
        const HWND child = find_published_child(parent, after, class_name ? class_name->c_str() : nullptr,
                                                title ? title->c_str() : nullptr);
        out.u32(from_handle(child));
        break;
      }
      case wire::kind::send_message:
      case wire::kind::send_message_keeping:
      case wire::kind::send_message_pair: {
        pending_message pending;
        if (!pending.decode(kind, in)) break;
        // The message keeps the request's room until it is answered.
        pending.held = c.held;
        c.held = 0;
        c.bytes = {};
        queue_message(c.fd, std::move(pending));
        c.fd = -1;  // answered by the pump
        return progress::done;
      }
    }
    // A request this build does not know is closed unanswered, which a
    // client of a later build takes as that.
    if (!in.ok() || out.bytes().empty()) return progress::done;
    c.bytes = wire::frame(kind | wire::answer_flag, out.bytes());
    c.written = 0;
    c.answering = true;
    return write_answer(c);
  }

  std::mutex lifecycle_;
  int published_ = 0;
  std::atomic<int> published_count_{0};
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int handover_pipe_[2] = {-1, -1};
  std::string socket_path_;
  std::string hosts_path_;
  int hosts_fd_ = -1;
  std::thread thread_;
  std::mutex message_socket_mutex_;
  int message_listen_fd_ = -1;
  std::string message_path_;
  // Answered connections kept for their clients' next messages, oldest
  // first, with when each was kept.
  std::vector<std::pair<int, steady_clock::time_point>> kept_;
  std::mutex queue_mutex_;
  std::deque<pending_message> queue_;
  std::atomic<std::size_t> queued_{0};
  std::vector<std::pair<int, steady_clock::time_point>> handed_over_;
  // What the requests hold of their room, max_held_request_bytes.
  std::atomic<std::size_t> held_{0};
  static inline std::atomic<bool> signalled_{false};
};

window_server& server() {
  static window_server instance;
  return instance;
}

// Runs one message on its window's procedure, with the structures it points
// to rebuilt in this process.
LRESULT deliver(const wire::sent_message& m) {
  const HWND window = to_handle<HWND>(m.window);
  const auto wparam = static_cast<WPARAM>(m.wparam);
  if (m.message == WM_COPYDATA) {
    if (!m.has_copy_data) return SendMessageW(window, m.message, wparam, 0);
    std::vector<std::uint8_t> data = m.data;
    COPYDATASTRUCT copy{};
    copy.dwData = static_cast<ULONG_PTR>(m.copy_data_word);
    copy.cbData = m.has_data ? static_cast<DWORD>(data.size()) : 0;
    copy.lpData = m.has_data ? data.data() : nullptr;
    return SendMessageW(window, m.message, wparam, reinterpret_cast<LPARAM>(&copy));
  }
  if (m.message == WM_SETTEXT) {
    if (!m.text) return SendMessageW(window, m.message, wparam, 0);
    const std::u16string text = *m.text;
    return SendMessageW(window, m.message, wparam, reinterpret_cast<LPARAM>(text.c_str()));
  }
  return 0;
}

}  // namespace

void window_published() { server().published(); }

void window_unpublished() { server().unpublished(); }

int pump_messages() {
  window_server::drain();
  server().take_ready();
  static thread_local const auto thread = static_cast<DWORD>(gettid());
  std::deque<pending_message> mine = server().take_for(thread);
  std::exception_ptr failure;
  int ran = 0;
  for (pending_message& pending : mine) {
    LRESULT result = 0;
    try {
      result = deliver(pending.message);
      if (pending.then && result != 0) (void)deliver(*pending.then);
    } catch (...) {
      // The sender still gets its answer; the application gets the exception.
      if (!failure) failure = std::current_exception();
    }
    server().answer(pending, wire::send_status::delivered, result, true);
    ++ran;
  }
  if (failure) std::rethrow_exception(failure);
  return ran;
}

int message_fd() { return window_server::pump_fd(); }

void published_window_changed() { server().changed(); }

bool has_published_windows() { return server().any_published(); }

std::size_t window_request_bytes_held() { return server().held(); }

}  // namespace selvane::platform::posix
