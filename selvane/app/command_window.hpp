// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Handing the command line of a starting copy of the player to the copy that
/// already runs.
///
/// The running copy owns a CSelvaneCommandWindow: a hidden child of its main
/// window, of the window class "Selvane_CmdParser", that other processes find
/// below the top-level windows they enumerate. A copy that starts calls
/// SendCommandToOtherCopy before it makes its own command window: it proves
/// to each such window that it runs the same executable file (WM_COPYDATA
/// with its path) and, once one agrees, hands it the command line
/// (WM_SETTEXT). The running copy splits the line into commands and runs each
/// through the application's action list (Engine::SetActionListInfo), on the
/// thread that created its command window.
///
/// On posix the running copy's thread must pump its messages for the command
/// line to arrive (selvane/platform/posix/message_pump.hpp); only processes of
/// the same user reach its window.

#include "selvane/core/host_window.hpp"
#include "selvane/core/text.hpp"
#include "selvane/core/stdcall.hpp"

namespace SelvaneEngine {

/// The running copy's command window, with an explicit end of life (Dispose
/// or the destructor). Not copyable; all its operations run on the caller's
/// thread.
class CSelvaneCommandWindow {
 public:
  /// Registers the window class when this process has not yet, and creates
  /// the command window as a child of `parent`, the application's top-level
  /// main window (only direct children of top-level windows are found). When
  /// registering or creating fails, the object exists without a window and
  /// reports nothing.
  explicit CSelvaneCommandWindow(const selvane::HostWindow& parent);
  /// Runs Dispose.
  ~CSelvaneCommandWindow();
  CSelvaneCommandWindow(const CSelvaneCommandWindow&) = delete;
  CSelvaneCommandWindow& operator=(const CSelvaneCommandWindow&) = delete;

  /// Destroys the command window and unregisters the class (which stays
  /// registered while another object's window exists). Without a window, as
  /// after a first Dispose, it does nothing.
  void Dispose();

  /// Hands `text` to another running copy of the same executable file: true
  /// when one took it. False when no command window answers the check, and
  /// false without sending anything when the own executable's path has 1000
  /// characters or more (it does not fit the check). A command window of this
  /// very process answers too, so call this before making one. Waits for each
  /// window's answer without a time-out. None sends a null command line, which
  /// the receiver runs as no command.
  static bool SendCommandToOtherCopy(const selvane::Text& text);

  /// Splits `s` into commands and passes each to the registered action list's
  /// ExecCmdLine, whose answer is not looked at: the text after each "/" up to
  /// the next "/" (so "a//b" gives "", then "b"), with its first ":" replaced
  /// by "@", neither trimmed nor checked. Nothing before the first "/" counts;
  /// without "/" (or for none) nothing runs. Without an action list the
  /// commands are dropped; it is looked up again for every command. What
  /// ExecCmdLine throws reaches the caller.
  static void ParseCommandLine(const selvane::Text& s);

 private:
  // The window procedure of the class, CommandWndProc, lives in the source
  // file; this callback of EnumWindows notes its finding here. Its result is
  // Windows' BOOL, an int on every target.
  static int SELVANE_STDCALL SelvaneCommandWindow_EnumWindowsProc(selvane::window_handle hwnd,
                                                                  selvane::message_lparam lParam);

  selvane::window_handle m_hHwnd = nullptr;
  /// Result of the last search: whether another copy took the command line.
  static inline bool m_bSecondCopyPressent = false;
};

}  // namespace SelvaneEngine
