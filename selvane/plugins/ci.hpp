// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Common-interface (CI) modules: their menus, status texts and input
/// requests, as the engine passes them on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "selvane/boundary/ci_records.hpp"
#include "selvane/core/event.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/plugins/plugin_notifications.hpp"

namespace SelvaneEngine {

/// State of a CI slot. The engine's numbers other than these arrive as Unknow.
enum class ECamSlotStatus : std::int32_t {
  Empty = 0,     ///< no module in the slot
  Inserted = 1,  ///< a module is inserted
  OK = 2,        ///< the module works
  Unknow = 3,    ///< any other state
};

/// One menu (or list) of a CI module: a snapshot, never refreshed.
class CIMenu {
 public:
  bool m_bIsMenu = false;  ///< false: a list
  selvane::Text m_Header;      ///< title, at most 256 units
  selvane::Text m_SubHeader;   ///< subtitle, at most 256 units
  selvane::Text m_ButtomLine;  ///< bottom line, at most 256 units
  std::vector<std::u16string> m_Items;  ///< in the module's order

  /// A list with no texts and no entries.
  CIMenu() = default;
  /// Library-internal: reads the record. An ItemCount of 0 or less gives no
  /// entries; one above 50 gives the 50 the record has room for.
  explicit CIMenu(const SCIMenu* menu);
};

/// The engine's CI support. Static members only.
class CI {
 public:
  CI() = delete;

  /// Callback type of OnUpdateMenu.
  using COnUpdateMenu = std::function<void(std::shared_ptr<CIMenu> menu)>;
  /// Callback type of OnStatusText.
  using COnStatusText =
      std::function<void(std::int32_t slot, ECamSlotStatus state, const std::u16string& text)>;
  /// Callback type of OnRequestInput.
  using COnRequestInput = std::function<void(std::int32_t slot, bool Blind, std::int32_t length)>;

  // A dialogue with a module: OpenMenu, then OnUpdateMenu (and perhaps
  // OnRequestInput) from the engine, Answer for each step, CloseMenu at the
  // end; status texts may come at any time. `slot` names the CI slot and is
  // passed to the engine unchanged.

  /// Whether the engine's CI support is switched on; the engine's answer.
  [[nodiscard]] static bool IsCiEnabled();
  /// Switches the engine's CI support on or off.
  static void EnableCI(bool enable);
  /// Asks the module in `slot` for its menu, which arrives through
  /// OnUpdateMenu; the engine's answer (false: no menu to come).
  static bool OpenMenu(std::int32_t slot);
  /// Ends the dialogue with the module in `slot`.
  static void CloseMenu(std::int32_t slot);
  /// Answers the menu shown by the module in `slot`: `imenu` is the choice
  /// (the module's numbering), `s` the text asked for by OnRequestInput; no
  /// text reaches the engine as a null pointer. The engine's answer.
  static bool Answer(std::int32_t slot, std::int32_t imenu, const selvane::Text& s);

  // The events of the CI dialogue, raised on the engine's notification
  // callback thread, before the engine goes on; what a subscriber throws is
  // caught there.

  /// The module in a slot sent a menu; a new object, shared by the
  /// subscribers and theirs to keep. Raised on the engine's notification
  /// callback thread.
  static inline selvane::Event<COnUpdateMenu> OnUpdateMenu;
  /// The state of a slot, with the module's status text. Raised on the
  /// engine's notification callback thread.
  static inline selvane::Event<COnStatusText> OnStatusText;
  /// The module asks for a text of `length` characters, to be hidden while
  /// typed when `Blind` is true; send it with Answer. Raised on the engine's
  /// notification callback thread.
  static inline selvane::Event<COnRequestInput> OnRequestInput;
};

}  // namespace SelvaneEngine
