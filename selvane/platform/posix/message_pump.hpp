// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The message pump of the posix layer. Windows runs the procedure of a
/// window that another process sends a message to on the window's own thread,
/// while that thread waits for or peeks at its messages. On posix, the
/// application's thread that created its windows does the same by calling
/// pump_messages() whenever message_fd() becomes readable, for instance from
/// its toolkit's main loop:
///
/// @code
///   const int fd = selvane::platform::posix::message_fd();
///   // ... when poll() reports fd readable:
///   selvane::platform::posix::pump_messages();
/// @endcode
///
/// PeekMessageW and MsgWaitForMultipleObjects do the same for a loop written
/// as for Windows. Until the thread pumps, a copy of the application that
/// hands over its command line waits.

namespace selvane::platform::posix {

/// Runs the window procedures of the messages that other processes sent to
/// windows of the calling thread, each answer going back to its sender.
/// Returns how many messages ran; 0 when none waited.
int pump_messages();

/// A file descriptor that is readable while a message from another process
/// waits to be pumped, by any thread. It belongs to the library and lives as
/// long as the process: watch it, never read or close it. -1 when the system
/// could not make one.
[[nodiscard]] int message_fd();

}  // namespace selvane::platform::posix
