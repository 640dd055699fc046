#pragma once

// The engine's on-screen-display windows.

#include <cstdint>
#include <functional>

#include "selvane/core/event.hpp"

namespace SelvaneEngine {

// On-screen-display windows. Static members only.
class OSD {
 public:
  OSD() = delete;

  // `id` is the window id: the engine's 32-bit window handle widened without
  // sign, so it is never negative.
  using COnHideWindow = std::function<void(std::int64_t id)>;

  // The engine hid a window by itself (after its auto-hide time, say). The
  // window lives on. Raised on the thread on which the engine calls back.
  static inline selvane::Event<COnHideWindow> OnHideWindow;
};

}  // namespace SelvaneEngine
