#pragma once

/// @file
/// Start, stop and global control of the engine, the library's own engine
/// state (the main window, the count of open engine windows, the
/// application's action-list provider) and the events the engine's
/// notifications raise.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "selvane/core/event.hpp"
#include "selvane/core/geometry.hpp"
#include "selvane/core/host_window.hpp"
#include "selvane/core/text.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::detail {
struct engine_internals;
}

namespace SelvaneEngine {

class CChannel;
class CChannelID;
class CDiseqTreeItem;
class CTransponderInfo;

/// What kind of parameter an action-list command takes.
enum class EActionItemParamType : std::int32_t {
  None = 0,
  Channel = 1,
  FileName = 2,
  Param = 3,
  ChannelList = 4,
};

/// One entry of the application's action list.
class CActionListInfoItem {
 public:
  selvane::Text m_Caption;
  selvane::Text m_Command;
  EActionItemParamType m_ParamType = EActionItemParamType::None;
  selvane::Text m_ParamHint;
};

/// The application's action list, registered with Engine::SetActionListInfo.
/// The engine reads it through the notification callback, on whatever thread
/// the engine calls back on; the command window runs forwarded command lines
/// through ExecCmdLine.
class IActionListInfo {
 public:
  virtual ~IActionListInfo() = default;

  /// Number of entries of the action list.
  virtual std::int32_t GetItemCount() = 0;
  /// The entry at `index`, or none.
  virtual std::shared_ptr<CActionListInfoItem> GetItems(std::int32_t index) = 0;
  /// Handles a remote-control key given as text; the answer goes to the
  /// engine unchanged.
  virtual std::int32_t SendRemoteControlKey(const selvane::Text& key) = 0;
  /// Runs one command line; the answer goes to the engine unchanged.
  virtual std::int32_t ExecCmdLine(const selvane::Text& command_line) = 0;
};

/// Which channel list the engine asks for.
enum class ESubListType : std::int32_t {
  All = 0,
  RadioAndTV = 1,
  Transponder = 2,
  CurrentChannelList = 3,
};

/// Parameters of Engine::Start; made empty, filled by the application.
class CStartParams {
 public:
  bool m_bNoGraphMode = false;
  bool m_bNoRecreateGraphMode = false;
  bool m_bDebugMode = false;
  /// The application's main window; required.
  selvane::HostWindow m_MainWindow;
  /// Back colour of the engine's subtitle window; the empty colour when unset.
  selvane::Colour m_SubtitleBackColor;
  std::int32_t m_LngVersion = 0;
};

/// The engine's options. Every value passes to and from the engine unchanged.
class COptions {
 public:
  bool m_bPsiCheckCRC = false;
  std::int32_t m_SetPluginAPI = 0;
  bool m_bResfeshLevel = false;
  bool m_bSetDiseqAndTunerEveryTime = false;
  bool m_bPlayTimePmtParser = false;

  /// Hands all five values to the engine.
  void Set() const;
  /// Reads all five values from the engine into this object.
  void Get();
};

/// Version information of the engine, filled by Get().
class CAboutEngine {
 public:
  selvane::Text m_ExtName;
  std::int32_t m_EngineApiVersion = 0;
  std::int32_t m_EngineVerion = 0;
  std::int32_t m_ModuleApiVersion = 0;
  std::int32_t m_PluginApiVersion = 0;
  bool m_bRelease = false;
  selvane::Text m_CurDevice;
  selvane::Text m_CurDeviceFile;
  std::int32_t m_CurDeviceID = 0;

  /// Asks the engine for its about record. The extension name and interface
  /// version come from the engine's extension record; when the engine gives
  /// none they are the empty text and 0.
  void Get();
};

/// The engine as a whole. Static members only.
class Engine {
 public:
  Engine() = delete;

  /// Hands the start record to the engine (flags, language version, the
  /// notification callback, the main window), keeps the main window handle as
  /// the engine leaves it in the record, starts the engine and, whatever the
  /// start answered, enables the subtitle window with the chosen back colour.
  /// Returns the engine's answer to the start.
  static bool Start(const CStartParams& params);
  static void Stop();
  [[nodiscard]] static bool IsStarted();
  static void Suspend();
  static void Resume();
  /// Asks the engine to power the computer off; its answer unchanged.
  static bool PowerOff(bool force);

  /// Shows the engine's plug-in menu as a pop-up at screen position x, y,
  /// owned by the main window kept by Start (`wnd` is not used); a chosen item
  /// reaches the main window as WM_COMMAND. False when the engine has no
  /// plug-in menu; true once the menu was shown and closed.
  static bool TrackPopupMenu(const selvane::HostWindow& wnd, std::int32_t x, std::int32_t y);

  /// True while an engine dialog, menu or diagnostic window is open.
  [[nodiscard]] static bool IsEngineWindowsShow();

  /// Sends WM_USER with the low 32 bits of both arguments to the engine's
  /// modules; the 32-bit answer, taken as signed, widened.
  static std::intptr_t SendWmUser(std::intptr_t wParam, std::intptr_t lParam);

  /// A version number as text: 123 is "1.23", 5 is "0.05".
  [[nodiscard]] static std::u16string VersionAsString(std::int32_t version);

  /// Switches the engine to `channel` through the dish `diseqItem`; either may
  /// be none, and the engine gets a null record in its place. The engine's
  /// answer unchanged.
  static bool SetChannel(const std::shared_ptr<CChannel>& channel,
                         const std::shared_ptr<CDiseqTreeItem>& diseqItem);
  /// Tunes the engine to a bare transponder through the dish `id`. The
  /// engine's answer unchanged.
  static bool SetTransponder(const CTransponderInfo& tr, const CDiseqTreeItem& id);
  /// A new copy of the channel the engine plays, or none when it plays none.
  [[nodiscard]] static std::shared_ptr<CChannel> GetCurrentChannel();

  /// Registers the application's action list; none removes it.
  static void SetActionListInfo(std::shared_ptr<IActionListInfo> al);
  [[nodiscard]] static std::shared_ptr<IActionListInfo> GetActionListInfo();

  /// Callback types of the events below.
  using CSimpleEvent = std::function<void()>;
  using CAfterChannelChange = std::function<void(std::shared_ptr<CChannel> ch)>;
  using CEpgLineUpdate = std::function<void(bool IsShow, bool IsCurrent)>;
  using CRecordStatusUpdate = std::function<void(bool record)>;
  using CReceiveBitmapSubtitle = std::function<void(
      const selvane::Bitmap& bitmap, const selvane::Rectangle& rect, bool bFirstInBlock)>;
  using CReceiveStringSubtitle = std::function<void(
      const selvane::Text& line1, const selvane::Text& line2, const selvane::Text& line3)>;
  /// The list of channels for the engine, or none. Entries that are null are
  /// not channels and are left out.
  using CGetChannelList =
      std::function<std::optional<std::vector<std::shared_ptr<CChannel>>>(ESubListType type)>;
  using CReceiveChannelList =
      std::function<void(const std::vector<std::shared_ptr<CChannel>>& list)>;
  /// The answer is not used by the engine.
  using COnChannelChange = std::function<bool(const CChannelID& ch)>;

  // The events of the engine's notifications. Each is raised on the thread on
  // which the engine calls back, synchronously: the engine waits until every
  // subscriber has returned. What a subscriber throws ends only its own call.
  // Objects passed to subscribers are new; a subscriber may keep them.

  /// The engine changed the channel: a copy of the channel it now plays, or
  /// none when it told none.
  static inline selvane::Event<CAfterChannelChange> OnAfterChannelChange;
  static inline selvane::Event<CSimpleEvent> OnAfterRenderInit;
  static inline selvane::Event<CSimpleEvent> OnAfterGraphCreate;
  /// The EPG line changed (Modules::Epg_GetLine reads it).
  static inline selvane::Event<CEpgLineUpdate> OnEpgLineUpdate;
  /// Mute or volume changed; sender and data are both null. The new state is
  /// read from the engine.
  static inline selvane::Event<selvane::EventHandler> OnUpdateMuteAndVolume;
  static inline selvane::Event<CRecordStatusUpdate> OnRecordStatusUpdate;
  /// A subtitle picture, a copy of the engine's bitmap, and where it goes.
  static inline selvane::Event<CReceiveBitmapSubtitle> OnReceiveBitmapSubtitle;
  /// A text subtitle; a line the engine leaves empty is none.
  static inline selvane::Event<CReceiveStringSubtitle> OnReceiveStringSubtitle;
  static inline selvane::Event<CSimpleEvent> OnHideSubtitle;
  /// The engine asks for a channel list; the last subscriber's answer counts.
  /// The engine first asks for the count, then fetches into a buffer sized by
  /// it, and a fetch hands over no more channels than that count.
  static inline selvane::Event<CGetChannelList> OnGetChannelList;
  /// The engine hands over a channel list (possibly empty).
  static inline selvane::Event<CReceiveChannelList> OnReceiveChannelList;
  /// The engine tells of a change to the channel `ch`.
  static inline selvane::Event<COnChannelChange> OnChannelChange;
  /// The play-time PMT parser updated the channel being played.
  static inline selvane::Event<CSimpleEvent> OnPlayTimePmtParserChannelUpdate;

 private:
  friend struct selvane::detail::engine_internals;

  static inline std::shared_ptr<IActionListInfo> m_pActionListInfo;
  static inline std::int32_t m_ShowWindowCounter = 0;
  static inline HWND m_hMainWindow = nullptr;
};

}  // namespace SelvaneEngine
