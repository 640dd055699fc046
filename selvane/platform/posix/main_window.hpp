// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The player's main window on posix. The engine's own windows (the video
/// window, the OSD, the plug-ins' menus) are windows of the library's
/// in-process window system and become children of the main window that
/// Engine::Start is given, so on posix that main window is one of the same
/// system. A player makes it here and keeps drawing its UI with its own
/// toolkit; on Windows it hands over its real main window instead.
///
/// @code
///   SelvaneEngine::CStartParams start;
///   start.m_MainWindow = selvane::platform::posix::create_main_window(u"Player");
///   SelvaneEngine::Engine::Start(start);
///   // ...
///   SelvaneEngine::Engine::Stop();
///   selvane::platform::posix::destroy_main_window(start.m_MainWindow);
/// @endcode

#include <string>

#include "selvane/core/host_window.hpp"

namespace selvane::platform::posix {

/// A new top-level window titled `title`, owned by the calling thread, which
/// runs its messages (selvane/platform/posix/message_pump.hpp). Its handle is
/// null when the window system could not make one.
[[nodiscard]] HostWindow create_main_window(const std::u16string& title);

/// Destroys a window that create_main_window() made, with its children;
/// nothing for a null handle or a window destroyed already.
void destroy_main_window(const HostWindow& window);

}  // namespace selvane::platform::posix
