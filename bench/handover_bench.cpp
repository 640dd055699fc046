// SPDX-License-Identifier: MIT
// The command-line hand-over between two copies of the player, beside a
// round trip of the same bytes over a Unix-domain socket to another process.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "bench/fixtures.hpp"
#include "bench/helpers.hpp"
#include "bench/process.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temporary_directory.hpp"
#include "selvane/app/command_window.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::bench {
namespace {

using selvane::platform::wide;

const std::u16string command_line = u"player.exe /channel:5/mute";
// The check message carries the sender's path in a buffer of 1000 units.
constexpr std::size_t check_bytes = 2000;

class CountingActionList : public SelvaneEngine::IActionListInfo {
 public:
  std::int32_t GetItemCount() override { return 0; }
  std::shared_ptr<SelvaneEngine::CActionListInfoItem> GetItems(std::int32_t) override { return nullptr; }
  std::int32_t SendRemoteControlKey(const selvane::Text&) override { return 0; }
  std::int32_t ExecCmdLine(const selvane::Text&) override { return ++commands_; }

 private:
  std::int32_t commands_ = 0;
};

// A desktop session's runtime directory is a memory file system
// (/run/user/<uid>); the peers get one too where the machine has one.
std::filesystem::path runtime_base() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// The helpers publish their windows and sockets in a directory of the run's
// own, so no other program's windows take part; the peers end with it.
struct HandOverPeers {
  selvane::testing::PrivateWindowDirectory windows{runtime_base()};
  std::filesystem::path ready_file = std::filesystem::path(windows.runtime_directory()) / "copy.ready";
  std::string socket_path = windows.runtime_directory() + "/peer.sock";
  selvane::testing::ChildProcess copy{own_executable(), {"--running-copy", ready_file.string()}};
  selvane::testing::ChildProcess socket_peer{own_executable(), {"--socket-peer", socket_path}};
  bool ready = copy.started() && socket_peer.started() &&
               selvane::testing::wait_for_file(ready_file, std::chrono::seconds(10)) &&
               selvane::testing::wait_for_file(socket_path, std::chrono::seconds(10));
};

HandOverPeers& peers() {
  static HandOverPeers instance;
  return instance;
}

bool read_all(int fd, void* data, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t got = recv(fd, p, size, 0);
    if (got <= 0) return false;
    p += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t put = send(fd, p, size, MSG_NOSIGNAL);
    if (put <= 0) return false;
    p += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

sockaddr_un address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path - 1));
  return address;
}

// One request: connect, send the length and the bytes, read the answer.
bool round_trip(const sockaddr_un& address, const std::vector<std::uint8_t>& request) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto length = static_cast<std::uint32_t>(request.size());
  std::uint64_t answer = 0;
  const bool done = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    write_all(fd, &length, sizeof length) && write_all(fd, request.data(), request.size()) &&
                    read_all(fd, &answer, sizeof answer);
  close(fd);
  return done && answer == 1;
}

void BM_SendCommandToOtherCopy(benchmark::State& state) {
  if (!peers().ready) {
    state.SkipWithError("the running copy did not start");
    return;
  }
  for (auto _ : state) {
    if (!SelvaneEngine::CSelvaneCommandWindow::SendCommandToOtherCopy(command_line)) {
      state.SkipWithError("the running copy did not take the command line");
      break;
    }
  }
}

void BM_SocketRoundTrip(benchmark::State& state) {
  if (!peers().ready) {
    state.SkipWithError("the socket peer did not start");
    return;
  }
  // The bytes of the hand-over: the check buffer and the command line.
  std::vector<std::uint8_t> request(check_bytes + command_line.size() * sizeof(char16_t), 0);
  std::memcpy(request.data() + check_bytes, command_line.data(), command_line.size() * sizeof(char16_t));
  const sockaddr_un address = address_of(peers().socket_path);
  for (auto _ : state) {
    if (!round_trip(address, request)) {
      state.SkipWithError("the socket peer did not answer");
      break;
    }
  }
}

// A round trip for each step of a hand-over: finding the command window,
// the check and the command line. The search needs none where the running
// copy's listing is read from its file.
void BM_ThreeSocketRoundTrips(benchmark::State& state) {
  if (!peers().ready) {
    state.SkipWithError("the socket peer did not start");
    return;
  }
  std::vector<std::uint8_t> search(64, 0);
  std::vector<std::uint8_t> check(check_bytes, 0);
  std::vector<std::uint8_t> command(command_line.size() * sizeof(char16_t), 0);
  std::memcpy(command.data(), command_line.data(), command.size());
  const sockaddr_un address = address_of(peers().socket_path);
  for (auto _ : state) {
    if (!round_trip(address, search) || !round_trip(address, check) || !round_trip(address, command)) {
      state.SkipWithError("the socket peer did not answer");
      break;
    }
  }
}

HWND create_main_window() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = wide(u"SelvaneBenchMain");
  RegisterClassW(&wc);
  return CreateWindowExW(0, wide(u"SelvaneBenchMain"), wide(u"bench copy"), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int run_running_copy(const std::string& ready_file) {
  SelvaneEngine::Engine::SetActionListInfo(std::make_shared<CountingActionList>());
  const HWND main_window = create_main_window();
  if (main_window == nullptr) return 2;
  SelvaneEngine::CSelvaneCommandWindow command(selvane::HostWindow{main_window});
  std::ofstream(ready_file) << "ready\n";
  for (;;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&message);
  }
}

int run_socket_peer(const std::string& path) {
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Bound under another name and renamed once it listens, so the name
  // appears only when requests are answered.
  const std::string temporary = path + ".new";
  const sockaddr_un bound = address_of(temporary);
  if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
      listen(listener, 16) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
    return 2;
  std::vector<std::uint8_t> request;
  for (;;) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::uint32_t length = 0;
    if (read_all(fd, &length, sizeof length) && length <= (1u << 20)) {
      request.resize(length);
      const std::uint64_t answer = 1;
      if (read_all(fd, request.data(), length)) (void)write_all(fd, &answer, sizeof answer);
    }
    close(fd);
  }
}

BENCHMARK(BM_SendCommandToOtherCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ThreeSocketRoundTrips)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SocketRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace selvane::bench
