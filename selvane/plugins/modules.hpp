#pragma once

// The engine's plug-in modules: EPG, teletext, subtitle, CI and scheduler.

#include <cstdint>
#include <functional>

#include "selvane/core/event.hpp"

namespace SelvaneEngine {

// The plug-in modules as a whole. Static members only.
class Modules {
 public:
  Modules() = delete;

  using CTeletextPageUpdated =
      std::function<void(std::int32_t page, std::int32_t subpage, std::int32_t count)>;

  // The teletext parser has a new page `page`, sub-page `subpage`; `count`
  // as the engine gives it. Raised on the thread on which the engine calls
  // back, before the engine goes on.
  static inline selvane::Event<CTeletextPageUpdated> OnTeletextPageUpdated;
};

}  // namespace SelvaneEngine
