// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The engine's plug-in modules: EPG, teletext, subtitle, CI and scheduler.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "selvane/boundary/module_records.hpp"
#include "selvane/core/event.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/plugins/plugin_notifications.hpp"

namespace selvane::detail {
struct modules_internals;
}

namespace SelvaneEngine {

class CChannel;

/// One plug-in module: a snapshot of the engine's record, never refreshed.
/// Made by the library only.
class CModuleInfo {
 public:
  selvane::Text m_Name;      ///< the module's name
  selvane::Text m_FileName;  ///< the module's file
  std::int32_t m_Version = 0;     ///< the module's version
  std::int32_t m_ApiVersion = 0;  ///< the module's interface version
  /// Switched on; change it and hand the list back with
  /// Modules::UpdateEnabledModules.
  bool m_bEnabled = false;
  bool m_bHaveOSD2 = false;  ///< the engine reports OSD2 support for the module
  /// The module record does not carry it, so it stays false.
  bool m_bStarted = false;
  /// Modules::ShowDialog can open a dialog of this module.
  bool m_bHaveDialog = false;

  /// Library-internal: reads `info`; a null record gives an entry with no
  /// texts and every number and flag zero.
  explicit CModuleInfo(const TModuleInfo2* info);

  /// Library-internal: writes the name, file name, versions and the two
  /// switches into `info`, a record filled with zeros; names keep at most
  /// 199 characters and no text writes the empty text. Flags stay zero.
  void ToEngineFormat(TModuleInfo2* info) const;
};

/// The plug-in modules as a whole. Static members only.
class Modules {
 public:
  Modules() = delete;

  /// Module classes; the engine's MODULE_CLASS numbers.
  enum class EModuleClass : std::int32_t {
    EPG = 1,        ///< programme guide
    Teletext = 2,   ///< teletext
    Subtitle = 3,   ///< subtitles
    CI = 4,         ///< common interface (conditional access)
    Scheduler = 5,  ///< scheduler
  };

  /// Code pages of the teletext parser, by language (`Unknow`: none chosen);
  /// the engine's EECodes numbers.
  enum class ETeletextCodePage : std::int32_t {
    Unknow = 0,
    Czech = 1,
    Danish = 2,
    Estonian = 3,
    French = 4,
    German = 5,
    Italian = 6,
    Lithuanian = 7,
    Polish = 8,
    Portuguese = 9,
    Romaian = 10,
    Rusian = 11,
    Slovak = 12,
    Swedish = 13,
    Turkish = 14,
  };

  /// The modules the engine hosts (only the loaded ones when `only_loaded`),
  /// at most 50, each a new object, in the engine's order; empty when the
  /// engine reports none.
  [[nodiscard]] static std::vector<std::shared_ptr<CModuleInfo>> GetList(bool only_loaded);

  /// Hands the modules back to the engine, in list order, so that it takes
  /// their m_bEnabled. The engine takes at most 50: entries after the
  /// fiftieth are left out, and so are null entries.
  static void UpdateEnabledModules(const std::vector<std::shared_ptr<CModuleInfo>>& modules);

  /// Opens the dialog of `module` and returns when it closes; the engine's
  /// answer. Counts as an open engine window meanwhile. A null module goes
  /// to the engine as an empty record.
  static bool ShowDialog(const std::shared_ptr<CModuleInfo>& module);

  /// A new entry for the first module of class `cl`, or none when the
  /// engine has none.
  [[nodiscard]] static std::shared_ptr<CModuleInfo> FindModuleByClass(EModuleClass cl);

  /// Passes `command` to the module named `module`; either may be none, and
  /// the engine then gets a null pointer for it.
  static void SendCommand(const selvane::Text& module, const selvane::Text& command);

  /// Tells the modules which channel plays; with none the engine is not
  /// called.
  static void UpdateChannelForPlugins(const std::shared_ptr<CChannel>& ch);

  /// Line `line` of the EPG text that the EPG module prepares, at most 2300
  /// characters; the empty text when the engine fills nothing.
  [[nodiscard]] static std::u16string Epg_GetLine(std::int32_t line);

  /// Switches the engine's teletext parser on or off for one caller. Callers
  /// are counted: the first to switch it on sets the code page `cp`, later
  /// ones change nothing in the engine; it goes off when the last one
  /// switches it off (`cp` is then not used). A switch-off with no caller
  /// left still tells the engine, and the count never goes below 0.
  static void EnableTeletextParser(bool enable, ETeletextCodePage cp);

  /// Sets the parser's code page, leaving it on or off as the callers hold
  /// it.
  static void SetCodePageTeletextParser(ETeletextCodePage cp);

  /// The text of teletext page `page`, sub-page `subpage`, at most 1200
  /// characters; none when the engine has no such page.
  [[nodiscard]] static selvane::Text GetTeletextPage(std::int32_t page, std::int32_t subpage);

  /// The code-page number 65024 (0xFE00) of the engine's teletext texts; the
  /// engine is not asked.
  [[nodiscard]] static std::int32_t GetTeletextPsevdoCodepage();

  /// Callback type of OnTeletextPageUpdated.
  using CTeletextPageUpdated =
      std::function<void(std::int32_t page, std::int32_t subpage, std::int32_t count)>;

  /// The teletext parser has a new page `page`, sub-page `subpage`; `count`
  /// as the engine gives it. Raised on the engine's notification callback
  /// thread, before the engine goes on; what a subscriber throws is caught
  /// there.
  static inline selvane::Event<CTeletextPageUpdated> OnTeletextPageUpdated;

 private:
  friend struct selvane::detail::modules_internals;
  /// How many callers hold the teletext parser on; never below 0.
  static inline std::int32_t m_TeletextEnableCounter = 0;
};

}  // namespace SelvaneEngine
