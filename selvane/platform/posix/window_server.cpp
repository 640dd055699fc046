// The receiving side of the window system between processes: the socket of
// this process, its server thread and the message pump.

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/posix/ipc_directory.hpp"
#include "selvane/platform/posix/ipc_wire.hpp"
#include "selvane/platform/posix/message_pump.hpp"
#include "selvane/platform/posix/window_ipc.hpp"
#include "selvane/platform/posix/window_system.hpp"

namespace selvane::platform::posix {
namespace {

// A peer gets this long for each read or write of its request before the
// server gives up on it, so one stuck peer cannot stop the others.
constexpr int peer_timeout_ms = 2000;

struct pending_message {
  int connection = -1;
  wire::sent_message message;
};

class window_server {
 public:
  ~window_server() { stop(); }

  void published() {
    const std::lock_guard lock(lifecycle_);
    if (++published_ == 1) start();
  }

  void unpublished() {
    const std::lock_guard lock(lifecycle_);
    if (published_ > 0 && --published_ == 0) stop();
  }

  // Takes the messages the calling thread is to run, and answers those whose
  // window is gone.
  std::deque<pending_message> take_for(DWORD thread) {
    std::deque<pending_message> mine;
    const std::lock_guard lock(queue_mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
      const HWND window = to_handle<HWND>(it->message.window);
      if (!is_published_window(window)) {
        answer(it->connection, wire::send_status::no_window, 0);
        it = queue_.erase(it);
      } else if (window_thread(window) == thread) {
        mine.push_back(std::move(*it));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
    // Messages for other threads keep the descriptor readable for them.
    if (!queue_.empty()) signal();
    return mine;
  }

  static void answer(int connection, wire::send_status status, LRESULT result) {
    wire::writer out;
    out.u32(static_cast<std::uint32_t>(status));
    out.u64(static_cast<std::uint64_t>(result));
    (void)wire::send_frame(connection, static_cast<std::uint32_t>(wire::kind::send_message) | wire::answer_flag,
                           out.bytes());
    close(connection);
  }

  static int event_fd() {
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
  }

  static void signal() {
    const std::uint64_t one = 1;
    if (event_fd() >= 0) (void)!write(event_fd(), &one, sizeof one);
  }

  static void drain() {
    std::uint64_t count = 0;
    if (event_fd() >= 0) (void)!read(event_fd(), &count, sizeof count);
  }

 private:
  void start() {
    const auto directory = window_runtime_directory();
    if (!directory) return;
    const auto path = process_socket_path(*directory, getpid());
    if (!path) return;
    // Bound under a temporary name and renamed once it listens, so a socket
    // under the final name always has a listener: one without is stale.
    const std::string temporary = *directory + "/" + std::to_string(getpid()) + ".new";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (temporary.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, temporary.c_str(), temporary.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    unlink(temporary.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        rename(temporary.c_str(), path->c_str()) != 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0) {
      unlink(temporary.c_str());
      close(fd);
      return;
    }
    listen_fd_ = fd;
    socket_path_ = *path;
    thread_ = std::thread([this] { serve(); });
  }

  void stop() {
    if (!thread_.joinable()) return;
    (void)!write(stop_pipe_[1], "x", 1);
    thread_.join();
    unlink(socket_path_.c_str());
    close(listen_fd_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
    listen_fd_ = -1;
    stop_pipe_[0] = stop_pipe_[1] = -1;
    const std::lock_guard lock(queue_mutex_);
    for (const pending_message& pending : queue_) answer(pending.connection, wire::send_status::no_window, 0);
    queue_.clear();
  }

  void serve() {
    for (;;) {
      pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      const int connection = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) serve_request(connection);
    }
  }

  void serve_request(int connection) {
    std::uint32_t kind = 0;
    std::vector<std::uint8_t> payload;
    // The directory keeps others out; the credentials check holds even if
    // someone reached the socket another way.
    if (!wire::peer_is_same_user(connection)) {
      close(connection);
      return;
    }
    wire::set_timeouts(connection, peer_timeout_ms);
    if (!wire::receive_frame(connection, kind, payload, wire::max_payload)) {
      close(connection);
      return;
    }
    wire::reader in(payload);
    wire::writer out;
    switch (static_cast<wire::kind>(kind)) {
      case wire::kind::list_hosts: {
        const std::vector<HWND> hosts = published_hosts();
        out.u32(static_cast<std::uint32_t>(hosts.size()));
        for (HWND host : hosts) out.u32(from_handle(host));
        break;
      }
      case wire::kind::list_hosts_with_children: {
        const std::vector<published_host> hosts = published_hosts_with_children();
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
      case wire::kind::send_message: {
        pending_message pending;
        if (!wire::decode(in, pending.message)) break;
        if (!is_published_window(to_handle<HWND>(pending.message.window))) {
          answer(connection, wire::send_status::no_window, 0);
          return;
        }
        pending.connection = connection;
        const std::lock_guard lock(queue_mutex_);
        queue_.push_back(std::move(pending));
        signal();
        return;  // answered by the pump
      }
    }
    if (in.ok() && !out.bytes().empty()) (void)wire::send_frame(connection, kind | wire::answer_flag, out.bytes());
    close(connection);
  }

  std::mutex lifecycle_;
  int published_ = 0;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::string socket_path_;
  std::thread thread_;
  std::mutex queue_mutex_;
  std::deque<pending_message> queue_;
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
  std::deque<pending_message> mine = server().take_for(static_cast<DWORD>(gettid()));
  std::exception_ptr failure;
  int ran = 0;
  for (pending_message& pending : mine) {
    LRESULT result = 0;
    try {
      result = deliver(pending.message);
    } catch (...) {
      // The sender still gets its answer; the application gets the exception.
      if (!failure) failure = std::current_exception();
    }
    window_server::answer(pending.connection, wire::send_status::delivered, result);
    ++ran;
  }
  if (failure) std::rethrow_exception(failure);
  return ran;
}

int message_fd() { return window_server::event_fd(); }

}  // namespace selvane::platform::posix
