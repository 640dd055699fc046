// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Library-internal access to the state of Engine.

#include "selvane/engine/engine.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::detail {

struct engine_internals {
  [[nodiscard]] static HWND main_window() { return SelvaneEngine::Engine::m_hMainWindow; }
  static std::int32_t& show_window_counter() {
    return SelvaneEngine::Engine::m_ShowWindowCounter;
  }
};

/// Counts an engine window as open for its lifetime. Every operation that makes
/// the engine (or Windows, for the engine) show a dialog, menu or window holds
/// one around that call, so the count comes down however the call ends.
class engine_window_scope {
 public:
  engine_window_scope() { ++engine_internals::show_window_counter(); }
  ~engine_window_scope() { --engine_internals::show_window_counter(); }
  engine_window_scope(const engine_window_scope&) = delete;
  engine_window_scope& operator=(const engine_window_scope&) = delete;
};

}  // namespace selvane::detail
