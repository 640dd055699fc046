// SPDX-License-Identifier: MIT
#include "selvane/app/command_window.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "selvane/engine/engine.hpp"
#include "selvane/platform/win32api.hpp"

namespace SelvaneEngine {
namespace {

using selvane::platform::utf16;
using selvane::platform::wide;

constexpr const char16_t* class_name = u"Selvane_CmdParser";
// UTF-16 units of the check message's buffer, terminator included.
constexpr std::size_t path_capacity = 1000;

// `text` in lower case as Windows compares file names: by its file-system
// casing, in the invariant locale, so the user's language (the Turkish
// dotted I, say) plays no part. False when the platform cannot map it.
bool lower_case(const std::u16string& text, std::u16string& lower) {
  lower.assign(text.size(), u'\0');
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  return LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide(text), length, wide(lower.data()), length,
                       nullptr, nullptr, 0) == length;
}

// The full path of the own executable file, or none when it cannot be read
// or does not fit the check buffer with its terminator: a cut path could
// name another program.
std::optional<std::u16string> own_executable_path() {
  std::array<WCHAR, path_capacity> buffer{};
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= path_capacity) return std::nullopt;
  return std::u16string(utf16(buffer.data()), length);
}

// Calls `run` with each command of `s`, in order.
template <class Run>
void for_each_command(std::u16string_view s, Run run) {
  std::size_t slash = s.find(u'/');
  while (slash != std::u16string_view::npos) {
    const std::size_t next = s.find(u'/', slash + 1);
    std::u16string command(s.substr(slash + 1, next == std::u16string_view::npos ? next : next - slash - 1));
    const std::size_t colon = command.find(u':');
    if (colon != std::u16string::npos) command[colon] = u'@';
    run(std::move(command));
    slash = next;
  }
}

// With `contain_failures`, a command whose handler throws ends only itself:
// the rest run, and nothing unwinds into the window system.
void run_commands(const selvane::Text& s, bool contain_failures) {
  if (!s) return;
  for_each_command(*s, [contain_failures](std::u16string command) {
    const auto handler = Engine::GetActionListInfo();
    if (!handler) return;
    if (!contain_failures) {
      (void)handler->ExecCmdLine(command);
      return;
    }
    try {
      (void)handler->ExecCmdLine(command);
    } catch (...) {
    }
  });
}

// The answer to the check message: 1 when it carries the own executable's
// path, letter case aside. Read no further than the data's declared size and
// the check buffer's room.
LRESULT answer_check(const COPYDATASTRUCT* copy) {
  if (copy == nullptr || copy->lpData == nullptr || copy->cbData < sizeof(char16_t)) return 0;
  const std::size_t units = std::min<std::size_t>(copy->cbData / sizeof(char16_t), path_capacity);
  std::u16string sent(units, u'\0');
  std::memcpy(sent.data(), copy->lpData, units * sizeof(char16_t));
  sent.resize(std::min(sent.find(u'\0'), units));
  const auto own = own_executable_path();
  std::u16string sent_lower, own_lower;
  return own && lower_case(sent, sent_lower) && lower_case(*own, own_lower) && sent_lower == own_lower ? 1 : 0;
}

// The window procedure of the class: answers the check and runs the command
// line that follows it.
LRESULT SELVANE_STDCALL CommandWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_COPYDATA:
      try {
        return answer_check(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      } catch (...) {
        return 0;
      }
    case WM_SETTEXT:
      try {
        const auto* text = reinterpret_cast<const WCHAR*>(lParam);
        run_commands(text != nullptr ? selvane::Text(utf16(text)) : std::nullopt, true);
      } catch (...) {
      }
      return 1;
    default:
      return DefWindowProcW(hwnd, uMsg, wParam, lParam);
  }
}

}  // namespace

CSelvaneCommandWindow::CSelvaneCommandWindow(const selvane::HostWindow& parent) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW registered{};
  if (GetClassInfoW(instance, wide(class_name), &registered) == FALSE) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &CommandWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = nullptr;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = wide(class_name);
    if (RegisterClassW(&wc) == 0) return;
  }
  m_hHwnd = CreateWindowExW(0, wide(class_name), wide(class_name), WS_CHILD, 0, 0, 1, 1, parent.handle, nullptr,
                            instance, nullptr);
  if (m_hHwnd == nullptr) UnregisterClassW(wide(class_name), instance);
}

CSelvaneCommandWindow::~CSelvaneCommandWindow() { Dispose(); }

void CSelvaneCommandWindow::Dispose() {
  if (m_hHwnd == nullptr) return;
  DestroyWindow(m_hHwnd);
  m_hHwnd = nullptr;
  UnregisterClassW(wide(class_name), GetModuleHandleW(nullptr));
}

bool CSelvaneCommandWindow::SendCommandToOtherCopy(const selvane::Text& text) {
  m_bSecondCopyPressent = false;
  EnumWindows(&SelvaneCommandWindow_EnumWindowsProc, reinterpret_cast<LPARAM>(text ? text->c_str() : nullptr));
  return m_bSecondCopyPressent;
}

void CSelvaneCommandWindow::ParseCommandLine(const selvane::Text& s) { run_commands(s, false); }

BOOL SELVANE_STDCALL CSelvaneCommandWindow::SelvaneCommandWindow_EnumWindowsProc(HWND hwnd, LPARAM lParam) {
  try {
    const HWND window = FindWindowExW(hwnd, nullptr, wide(class_name), nullptr);
    if (window == nullptr) return TRUE;
    const auto own = own_executable_path();
    if (!own) return FALSE;
    std::array<char16_t, path_capacity> path{};
    std::copy(own->begin(), own->end(), path.begin());
    COPYDATASTRUCT check{};
    check.dwData = 0;
    check.cbData = static_cast<DWORD>(sizeof path);
    check.lpData = path.data();
    // The command line goes only to the copy that took the check.
    m_bSecondCopyPressent = selvane::platform::send_message_then(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&check),
                                                                 WM_SETTEXT, 0, lParam) != 0;
    return m_bSecondCopyPressent ? FALSE : TRUE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace SelvaneEngine
