// SPDX-License-Identifier: MIT
// The command window's receiver with any check message or command line, and
// ParseCommandLine with any text. The first byte chooses WM_COPYDATA (with
// the rest as its data, of a declared size that may lie) or WM_SETTEXT (the
// rest as UTF-16 text).

#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/support.hpp"
#include "selvane/app/command_window.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/platform/win32api.hpp"

namespace {

class CountingActions : public SelvaneEngine::IActionListInfo {
 public:
  std::int32_t GetItemCount() override { return 0; }
  std::shared_ptr<SelvaneEngine::CActionListInfoItem> GetItems(std::int32_t) override { return nullptr; }
  std::int32_t SendRemoteControlKey(const selvane::Text&) override { return 0; }
  std::int32_t ExecCmdLine(const selvane::Text& line) override {
    if (line && line->find(u'/') != std::u16string::npos) __builtin_trap();  // commands are split at "/"
    return 0;
  }
};

// The receiver as other processes reach it: a real command window below a
// host window, sent its messages.
HWND command_window() {
  static HWND child = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = selvane::platform::wide(u"FuzzHost");
    RegisterClassExW(&wc);
    const HWND host = CreateWindowExW(0, wc.lpszClassName, nullptr, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                      wc.hInstance, nullptr);
    static SelvaneEngine::CSelvaneCommandWindow window(selvane::HostWindow{host});
    return FindWindowExW(host, nullptr, selvane::platform::wide(u"Selvane_CmdParser"), nullptr);
  }();
  return child;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    SelvaneEngine::Engine::SetActionListInfo(std::make_shared<CountingActions>());
    if (command_window() == nullptr) __builtin_trap();
    return true;
  }();
  (void)registered;
  if (size < 5) return 0;
  const std::uint8_t selector = data[0];
  const std::uint32_t declared = static_cast<std::uint32_t>(data[1] | (data[2] << 8) | (data[3] << 16)) & 0xFFFF;
  const std::vector<std::uint8_t> rest(data + 4, data + size);
  using Window = SelvaneEngine::CSelvaneCommandWindow;
  if (selector % 3 == 0) {
    // The data block is as long as the input; the declared size may claim
    // less, never more than the sender's buffer holds.
    COPYDATASTRUCT copy{};
    copy.dwData = 0;
    copy.cbData = declared < rest.size() ? declared : static_cast<DWORD>(rest.size());
    copy.lpData = rest.empty() ? nullptr : const_cast<std::uint8_t*>(rest.data());
    (void)SendMessageW(command_window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  } else {
    std::u16string text = selvane::fuzzing::as_utf16(rest.data(), rest.size());
    if (selector % 3 == 1) {
      (void)SendMessageW(command_window(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    } else {
      Window::ParseCommandLine(text);
    }
  }
  return 0;
}
