// SPDX-License-Identifier: MIT
// A stand-in for the player in the tests between processes.
//
//   selvane_copy_helper run DIR    the running copy: makes its main window and
//                                  command window, writes DIR/ready, pumps its
//                                  messages and writes each command it runs to
//                                  DIR/commands.txt and the answer to each
//                                  check message to DIR/checks.txt, one line
//                                  each, until DIR/stop exists (or a minute
//                                  passed)
//   selvane_copy_helper send FILE  the starting copy: hands the UTF-8 line in
//                                  FILE to another copy; exits with 3 when one
//                                  took it, 4 when none did
//   selvane_copy_helper half-answer DIR, earlier-build DIR
//                                  (posix) a copy spoken to on the socket
//                                  level: publishes a command window in the
//                                  window directory as the library does,
//                                  writes DIR/ready and writes the message
//                                  number of each message it reads to
//                                  DIR/messages.txt. half-answer sends half
//                                  an answer and closes; earlier-build closes
//                                  every request but a plain message unread,
//                                  as earlier builds do, and answers those
//                                  with 1

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "selvane/app/command_window.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/platform/win32api.hpp"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "selvane/platform/posix/ipc_directory.hpp"
#include "selvane/platform/posix/ipc_wire.hpp"
#endif

namespace {

namespace fs = std::filesystem;
using selvane::platform::wide;

constexpr int handed_over = 3;
constexpr int not_handed_over = 4;
constexpr int usage_error = 2;

class FileActionList : public SelvaneEngine::IActionListInfo {
 public:
  explicit FileActionList(fs::path file) : file_(std::move(file)) {}
  std::int32_t GetItemCount() override { return 0; }
  std::shared_ptr<SelvaneEngine::CActionListInfoItem> GetItems(std::int32_t) override { return nullptr; }
  std::int32_t SendRemoteControlKey(const selvane::Text&) override { return 0; }
  std::int32_t ExecCmdLine(const selvane::Text& command_line) override {
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    out << selvane::utf16_to_utf8(command_line.value_or(u"")) << "\n";
    return 1;
  }

 private:
  fs::path file_;
};

// The command window's own procedure, and where the answers to the check
// messages it gets are written.
WNDPROC command_procedure = nullptr;
fs::path checks_file;

// Writes down each answer of the command window to a check message, so a
// test sees which copies were asked, in which order, and what they said.
LRESULT SELVANE_STDCALL noting_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const LRESULT answer = CallWindowProcW(command_procedure, window, message, wparam, lparam);
  if (message == WM_COPYDATA) std::ofstream(checks_file, std::ios::app | std::ios::binary) << answer << "\n";
  return answer;
}

void note_checks(HWND main_window, const fs::path& file) {
  const HWND command = FindWindowExW(main_window, nullptr, wide(u"Selvane_CmdParser"), nullptr);
  if (command == nullptr) return;
  checks_file = file;
  command_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(command, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&noting_procedure)));
}

HWND create_main_window() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = wide(u"SelvaneCopyHelperMain");
  RegisterClassW(&wc);
  return CreateWindowExW(0, wide(u"SelvaneCopyHelperMain"), wide(u"copy helper"), WS_OVERLAPPEDWINDOW, 0, 0, 100,
                         100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

int run(const fs::path& dir) {
  SelvaneEngine::Engine::SetActionListInfo(std::make_shared<FileActionList>(dir / "commands.txt"));
  const HWND main_window = create_main_window();
  if (main_window == nullptr) return usage_error;
  SelvaneEngine::CSelvaneCommandWindow command(selvane::HostWindow{main_window});
  note_checks(main_window, dir / "checks.txt");
  std::ofstream(dir / "ready") << "ready\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!fs::exists(dir / "stop") && std::chrono::steady_clock::now() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  command.Dispose();
  DestroyWindow(main_window);
  return 0;
}

int send(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return SelvaneEngine::CSelvaneCommandWindow::SendCommandToOtherCopy(selvane::utf8_to_utf16(line))
             ? handed_over
             : not_handed_over;
}

}  // namespace

#if !defined(_WIN32)
namespace {

namespace wire = selvane::platform::posix::wire;

int listen_at(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0)
    return -1;
  return fd;
}

int socket_level_copy(bool half_answer, const fs::path& dir) {
  const auto directory = selvane::platform::posix::window_runtime_directory();
  if (!directory) return usage_error;
  namespace posix = selvane::platform::posix;
  const auto messages_path = posix::process_file_path(*directory, getpid(), posix::message_socket_suffix);
  const auto socket_path = posix::process_file_path(*directory, getpid(), posix::socket_suffix);
  const auto hosts_path = posix::process_file_path(*directory, getpid(), posix::hosts_file_suffix);
  if (!messages_path || !socket_path || !hosts_path) return usage_error;
  const int messages = listen_at(*messages_path);
  const int listings = listen_at(*socket_path);
  // One host, 0x51, with one command window, 0x52; its place in the Z order.
  wire::writer listing;
  listing.u32(1);
  listing.u32(0x51);
  listing.u32(1);
  listing.u32(0x52);
  listing.text(u"SELVANE_CMDPARSER");
  listing.text(u"SELVANE_CMDPARSER");
  listing.u64(7);
  const int hosts = open(hosts_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (messages < 0 || listings < 0 || hosts < 0 || flock(hosts, LOCK_EX) != 0 ||
      !wire::write_file(hosts, listing.bytes().data(), listing.bytes().size()))
    return usage_error;
  std::ofstream(dir / "ready") << "ready\n";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < give_up) {
    const int connection = accept4(messages, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::uint32_t kind = 0;
    std::vector<std::uint8_t> payload;
    if (wire::receive_frame(connection, kind, payload, 1 << 16)) {
      wire::reader in(payload);
      (void)in.u32();  // the window
      const std::uint32_t message = in.u32();
      // An earlier build knows the plain message only, and closes any
      // other request unanswered.
      const bool known = kind == static_cast<std::uint32_t>(wire::kind::send_message);
      if (half_answer || known) std::ofstream(dir / "messages.txt", std::ios::app) << message << "\n";
      wire::writer answer;
      answer.u32(static_cast<std::uint32_t>(wire::send_status::delivered));
      answer.u64(1);
      const std::vector<std::uint8_t> frame = wire::frame(kind | wire::answer_flag, answer.bytes());
      if (half_answer)
        (void)wire::write_all(connection, frame.data(), frame.size() / 2);
      else if (known)
        (void)wire::write_all(connection, frame.data(), frame.size());
    }
    close(connection);
  }
  return 0;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  if (argc != 3) return usage_error;
  const std::string mode = argv[1];
  if (mode == "run") return run(fs::path(argv[2]));
  if (mode == "send") return send(fs::path(argv[2]));
#if !defined(_WIN32)
  if (mode == "half-answer" || mode == "earlier-build") return socket_level_copy(mode == "half-answer", fs::path(argv[2]));
#endif
  return usage_error;
}
