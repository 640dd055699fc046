// SPDX-License-Identifier: MIT
#pragma once

// Hooks of the posix platform layer for tests: what a user would do on a
// real screen. Nothing in the library calls them.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {

// Called by TrackPopupMenu while "the menu is shown", with the menu, the flags,
// the position and the owner. It answers the command id of the item the user
// chooses, or 0 when the menu is dismissed. Without a handler every menu is
// dismissed at once. An empty function removes the handler.
using PopupMenuHandler = std::function<UINT(HMENU menu, UINT flags, int x, int y, HWND owner)>;
void set_popup_menu_handler(PopupMenuHandler handler);

// The file operations a test can make fail, as a failing disk would.
// FlushFolder is the flush of a folder after a move into it has been made
// (MOVEFILE_WRITE_THROUGH): the new name stands already.
enum class FileOperation { Write, Flush, Move, Delete, FlushFolder };

// Called before every write, flush, move and delete of the file layer with
// the file's name (for a move, the name it moves to; for a folder's flush,
// the folder's name). An answer other than 0
// makes the operation fail with that Windows error code. A test can also end
// the process from here, to model a crash at that point. An empty function
// removes the hook.
using FileFaultHook = std::function<DWORD(FileOperation operation, const std::u16string& path)>;
void set_file_fault_hook(FileFaultHook hook);
// Makes GetModuleFileNameW report `path` as the executable's path, as if the
// program had been started from there; none goes back to the real path.
void set_module_file_name(std::optional<std::u16string> path);

// Holds the key `virtual_key` down (or lets it go) for GetKeyState in the
// calling thread, as a user pressing it while the thread handles input would.
void set_key_down(int virtual_key, bool down);

// The GDI objects alive in the process: memory DCs and bitmaps, the stock
// bitmap excepted. What GetGuiResources(GR_GDIOBJECTS) counts on Windows.
[[nodiscard]] std::size_t gdi_object_count();

// The bytes that requests of other processes hold in this process just now:
// those read or being read on their connections, and those of the messages
// waiting for their windows' threads, each counted with its connection.
[[nodiscard]] std::size_t window_request_bytes_held();

}  // namespace selvane::platform::posix
