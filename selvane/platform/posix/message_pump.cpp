// SPDX-License-Identifier: MIT
// The Windows calls of a message loop, on the posix layer's pump. No
// messages are ever posted here, so these only deliver what other processes
// send to the calling thread's windows.

#include <poll.h>
#include <sys/epoll.h>

#include <cerrno>

#include "selvane/platform/posix/message_pump.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::win32 {

using namespace selvane::platform::posix;

// PeekMessageW: runs the messages sent to the thread's windows, as Windows
// does before it looks at the queue, and answers FALSE: the queue is empty.
BOOL PeekMessageW(LPMSG message, HWND, UINT, UINT, UINT) {
  pump_messages();
  if (message != nullptr) *message = MSG{};
  return FALSE;
}

// DispatchMessageW: there are no posted messages to dispatch.
LRESULT DispatchMessageW(const MSG*) { return 0; }

// TranslateMessage: there are no key messages to translate.
BOOL TranslateMessage(const MSG*) { return FALSE; }

// MsgWaitForMultipleObjects: waits for a message sent by another process, up
// to `milliseconds`. The layer has no waitable objects, so `count` must be 0.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
  if (count != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  pollfd fd{message_fd(), POLLIN, 0};
  const int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : milliseconds);
  int ready;
  // The descriptor is an epoll set: waiting on it directly wakes sooner than
  // a poll of it. It reports what is ready without taking it.
  epoll_event event{};
  do {
    ready = fd.fd >= 0 ? epoll_wait(fd.fd, &event, 1, timeout) : -1;
  } while (ready < 0 && errno == EINTR);
  if (ready < 0 && (fd.fd < 0 || errno == EINVAL)) {
    do {
      ready = poll(&fd, fd.fd >= 0 ? 1 : 0, timeout);
    } while (ready < 0 && errno == EINTR);
  }
  if (ready < 0) return WAIT_FAILED;
  return ready > 0 ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
}

}  // namespace selvane::win32
