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
LRESULT CALLBACK noting_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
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

int main(int argc, char** argv) {
  if (argc != 3) return usage_error;
  const std::string mode = argv[1];
  if (mode == "run") return run(fs::path(argv[2]));
  if (mode == "send") return send(fs::path(argv[2]));
  return usage_error;
}
