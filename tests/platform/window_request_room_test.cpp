// SPDX-License-Identifier: MIT
// What the requests of other processes may hold in a process with a
// published window, all of them together.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/posix/ipc_directory.hpp"
#include "selvane/platform/posix/ipc_wire.hpp"
#include "selvane/platform/posix/message_pump.hpp"
#include "selvane/platform/posix/test_hooks.hpp"
#include "selvane/platform/posix/window_ipc.hpp"
#include "selvane/platform/win32api.hpp"
#include "tests/support/temporary_directory.hpp"

namespace selvane::platform::posix {
namespace {

using steady_clock = std::chrono::steady_clock;

LRESULT SELVANE_STDCALL checking_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) return 1;  // every sender passes the check
  return DefWindowProcW(window, message, wparam, lparam);
}

void pump_if_ready() {
  pollfd fd{message_fd(), POLLIN, 0};
  if (poll(&fd, 1, 0) > 0) pump_messages();
}

class WindowRequestRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &checking_procedure;
    wc.lpszClassName = wide(u"Selvane_CmdParser");
    ASSERT_NE(RegisterClassW(&wc), 0);
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = wide(u"SelvaneRoomHost");
    ASSERT_NE(RegisterClassW(&wc), 0);
    host = CreateWindowExW(0, wide(u"SelvaneRoomHost"), wide(u"host"), 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                           nullptr);
    child = CreateWindowExW(0, wide(u"Selvane_CmdParser"), wide(u"child"), WS_CHILD, 0, 0, 1, 1, host, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    sockets = {*process_socket_path(*window_runtime_directory(), getpid()),
               *process_file_path(*window_runtime_directory(), getpid(), message_socket_suffix)};
  }
  void TearDown() override {
    DestroyWindow(host);
    UnregisterClassW(wide(u"Selvane_CmdParser"), nullptr);
    UnregisterClassW(wide(u"SelvaneRoomHost"), nullptr);
  }

  // A hand-over as a starting copy sends it: the check with its 2,000-byte
  // buffer and a command line of the longest Windows runs, in one request.
  // The answer's status and result, or none; this thread pumps meanwhile.
  std::optional<std::pair<std::uint32_t, std::uint64_t>> hand_over(const std::u16string& line) {
    wire::sent_message check;
    check.window = from_handle(child);
    check.message = WM_COPYDATA;
    check.has_copy_data = true;
    check.has_data = true;
    check.data.assign(2000, 0x41);
    wire::sent_message text;
    text.window = check.window;
    text.message = WM_SETTEXT;
    text.text = line;
    wire::writer out;
    wire::encode(out, check);
    wire::encode(out, text);
    auto answer = std::async(std::launch::async, [&]() -> std::optional<std::pair<std::uint32_t, std::uint64_t>> {
      bool stale = false;
      const int fd = wire::connect_socket(sockets[1], stale);
      if (fd < 0) return std::nullopt;
      wire::set_timeouts(fd, 10000);
      std::uint32_t kind = 0;
      std::vector<std::uint8_t> payload;
      const bool ok = wire::send_frame(fd, static_cast<std::uint32_t>(wire::kind::send_message_pair), out.bytes()) &&
                      wire::receive_frame(fd, kind, payload, 64);
      close(fd);
      if (!ok) return std::nullopt;
      wire::reader in(payload);
      const std::uint32_t status = in.u32();
      const std::uint64_t result = in.u64();
      return std::make_pair(status, result);
    });
    for (int i = 0; i < 1000 && answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready; ++i)
      pump_if_ready();
    return answer.get();
  }

  selvane::testing::PrivateWindowDirectory windows;
  HWND host = nullptr;
  HWND child = nullptr;
  std::vector<std::string> sockets;  // the first socket and the message socket
};

TEST_F(WindowRequestRoom, ManyLargeRequestsAllTogetherHoldNoMoreThanTheRoomAndAHandOverStillWorks) {
  // A same-user peer with 80 connections, on both sockets, each declaring
  // a request of 1 MiB and sending all of it but its last byte.
  constexpr std::uint32_t declared = 1u << 20;
  const std::vector<std::uint8_t> body(declared - 1, 0x5A);
  struct peer {
    int fd;
    std::size_t sent;
  };
  std::vector<peer> peers;
  for (int i = 0; i < 80; ++i) {
    // The message socket's connections are taken by the pump, one each.
    pump_if_ready();
    bool stale = false;
    const int fd = wire::connect_socket(sockets[i % 2], stale, 5000);
    ASSERT_GE(fd, 0);
    const std::uint32_t header[3] = {wire::magic, static_cast<std::uint32_t>(wire::kind::send_message), declared};
    ASSERT_EQ(send(fd, header, sizeof header, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof header));
    fcntl(fd, F_SETFL, O_NONBLOCK);
    peers.push_back({fd, 0});
  }
  std::size_t most_held = 0;
  const auto until = steady_clock::now() + std::chrono::milliseconds(1500);
  while (steady_clock::now() < until) {
    bool sending = false;
    for (peer& p : peers) {
      if (p.fd < 0 || p.sent == body.size()) continue;
      const ssize_t n = send(p.fd, body.data() + p.sent, body.size() - p.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) p.sent += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        close(p.fd);  // cut off by the receiver
        p.fd = -1;
      }
      sending = sending || (p.fd >= 0 && p.sent < body.size());
    }
    pump_if_ready();
    most_held = std::max(most_held, window_request_bytes_held());
    if (!sending) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  most_held = std::max(most_held, window_request_bytes_held());
  EXPECT_GT(most_held, 0u);
  EXPECT_LE(most_held, max_held_request_bytes);
  for (const peer& p : peers)
    if (p.fd >= 0) close(p.fd);

  // Once the peer is gone, what it held is given back, and a hand-over of
  // the longest command line goes through.
  for (int i = 0; i < 400 && window_request_bytes_held() != 0; ++i) {
    pump_if_ready();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(window_request_bytes_held(), 0u);
  const std::u16string line = u"player.exe /" + std::u16string(32767 - 12, u'x');
  const auto answer = hand_over(line);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->first, static_cast<std::uint32_t>(wire::send_status::delivered));
  EXPECT_EQ(answer->second, 1u);
  std::vector<WCHAR> title(40000);
  ASSERT_EQ(GetWindowTextW(child, title.data(), static_cast<int>(title.size())), static_cast<int>(line.size()));
  EXPECT_EQ(std::u16string(utf16(title.data())), line);
  EXPECT_EQ(window_request_bytes_held(), 0u);
}

}  // namespace
}  // namespace selvane::platform::posix
