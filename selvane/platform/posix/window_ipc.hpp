// SPDX-License-Identifier: MIT
#pragma once

// The window system between processes, as windows.cpp uses it.
//
// Each process that has a published window keeps three files in the user's
// window directory (ipc_directory.hpp): a socket whose server thread answers
// listings and searches at once and queues messages for the windows'
// threads; a message socket, which the threads that pump their messages
// (message_pump.hpp) watch and take connections from themselves, so a
// message reaches the thread that runs its window's procedure directly (they
// watch too the connections they keep after an answer, for the next message
// of a search's callback); and
// a listing of its published windows, which other processes read instead of
// asking. Windows of other processes are known here by proxy handles from
// the one handle counter.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {

// What all requests of other processes together may hold in this process
// (test_hooks.hpp tells what they hold): room for the hand-overs of sixteen
// starting copies at once, each a check and a command line of the longest
// that Windows runs, 32,767 units, with their frames and connections. A
// request that does not fit in what is left is refused, so a peer that
// opens many connections and sends much on each holds no more than this.
constexpr std::size_t request_charge = 4096;  // a connection's own cost
constexpr std::size_t handover_bytes = 2000 + 2 * 32768 + 1024 + request_charge;
constexpr std::size_t max_held_request_bytes = 16 * handover_bytes;

// A published window came into being or went away; the socket is open while
// at least one exists.
void window_published();
void window_unpublished();
// The title of a published window changed.
void published_window_changed();
// Whether the process has a published window.
[[nodiscard]] bool has_published_windows();

// Whether `window` is a proxy for a window of another process.
[[nodiscard]] bool is_remote_window(HWND window);
// The process of a proxy; 0 for a handle that is none.
[[nodiscard]] DWORD remote_window_process(HWND window);

// A top-level window and its place in the Z order (window_system.hpp). A
// window of another process whose process, of an earlier build, does not
// tell has 0: below every window that has one.
struct top_level_window {
  HWND handle = nullptr;
  std::uint64_t z_order = 0;
};

// The top-level windows of the user's other processes that host a published
// window, as proxies. Sockets whose process is gone are removed on the way.
[[nodiscard]] std::vector<top_level_window> remote_hosts();

// While one is alive on a thread, the listings remote_hosts() takes there
// keep each host's published children too, and FindWindowExW below those
// hosts searches what was listed instead of asking the host's process once
// more. EnumWindows holds one while its callback runs, so a search inside
// the callback sees the windows as they were when the listing was taken.
// Messages sent inside it to one process share a connection, which the
// receiver keeps between them and the scope closes at its end.
class remote_listing_scope {
 public:
  struct listing;
  remote_listing_scope();
  ~remote_listing_scope();
  remote_listing_scope(const remote_listing_scope&) = delete;
  remote_listing_scope& operator=(const remote_listing_scope&) = delete;

 private:
  std::unique_ptr<listing> listing_;
  listing* previous_;
};

// FindWindowExW below a window of another process.
[[nodiscard]] HWND find_remote_child(HWND parent, HWND after, LPCWSTR class_name,
                                     LPCWSTR title);

// SendMessageW to a window of another process.
LRESULT send_to_remote_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The first message, and the second when the first's result is not 0, to a
// window of another process in one round trip; the first's result.
LRESULT send_pair_to_remote_window(HWND window, UINT first, WPARAM first_wparam, LPARAM first_lparam, UINT then,
                                   WPARAM then_wparam, LPARAM then_lparam);

}  // namespace selvane::platform::posix
