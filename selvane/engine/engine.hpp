// SPDX-License-Identifier: MIT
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

// X11's <X11/X.h> makes None a macro; these names are the product's own.
#pragma push_macro("None")
#undef None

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
  None = 0,         ///< no parameter
  Channel = 1,      ///< a channel
  FileName = 2,     ///< a file name
  Param = 3,        ///< a free-form parameter
  ChannelList = 4,  ///< a channel list
};

/// One entry of the application's action list, as IActionListInfo::GetItems
/// hands it to the engine. The texts reach the engine as ANSI text (a
/// character without an ANSI form becomes the code page's default character;
/// no text goes as the empty text), cut to the room of the engine's record:
/// 199 bytes of caption, 99 of command and of hint.
class CActionListInfoItem {
 public:
  selvane::Text m_Caption;  ///< the caption the engine shows for the entry
  selvane::Text m_Command;  ///< the command the entry runs
  EActionItemParamType m_ParamType = EActionItemParamType::None;  ///< what the command takes
  selvane::Text m_ParamHint;  ///< a hint for the parameter
};

/// The application's action list, registered with Engine::SetActionListInfo.
/// The engine reads it through the notification callback, on the thread the
/// engine calls back on; the command window runs forwarded command lines
/// through ExecCmdLine on the thread that created the command window. What an
/// operation throws does not reach the engine, which then gets the answer 0;
/// a forwarded command that throws ends only itself.
class IActionListInfo {
 public:
  virtual ~IActionListInfo() = default;

  /// Number of entries of the action list; the answer goes to the engine
  /// unchanged.
  virtual std::int32_t GetItemCount() = 0;
  /// The entry at `index` (the engine's number, unchecked), or none when
  /// there is no such entry. The library reads it during the call only.
  virtual std::shared_ptr<CActionListInfoItem> GetItems(std::int32_t index) = 0;
  /// Handles a remote-control key given as text (converted from the engine's
  /// ANSI text; always present, possibly empty); the answer goes to the
  /// engine unchanged.
  virtual std::int32_t SendRemoteControlKey(const selvane::Text& key) = 0;
  /// Runs one command line (from the engine, converted from ANSI text, or a
  /// command forwarded by another copy of the application; always present,
  /// possibly empty). The engine gets the answer unchanged; the command
  /// window ignores it.
  virtual std::int32_t ExecCmdLine(const selvane::Text& command_line) = 0;
};

/// Which channel list the engine asks for (Engine::OnGetChannelList).
enum class ESubListType : std::int32_t {
  All = 0,                 ///< every channel
  RadioAndTV = 1,          ///< the radio and TV channels
  Transponder = 2,         ///< the channels of the current transponder
  CurrentChannelList = 3,  ///< the current channel list
};

/// Parameters of Engine::Start; made empty, filled by the application.
class CStartParams {
 public:
  ///@{
  /// Start flag, passed to the engine unchanged; what it means is the engine's.
  bool m_bNoGraphMode = false;
  bool m_bNoRecreateGraphMode = false;
  bool m_bDebugMode = false;
  ///@}
  /// The application's main window; required.
  selvane::HostWindow m_MainWindow;
  /// Back colour of the engine's subtitle window; the empty colour when unset.
  selvane::Colour m_SubtitleBackColor;
  /// Language version number, passed to the engine unchanged.
  std::int32_t m_LngVersion = 0;
};

/// The engine's options, made empty (all false and 0). Every value passes to
/// and from the engine unchanged; what it means is the engine's. The library
/// keeps no copy: Get() asks the engine afresh.
class COptions {
 public:
  bool m_bPsiCheckCRC = false;                ///< PSI CRC check
  std::int32_t m_SetPluginAPI = 0;            ///< plug-in interface setting
  bool m_bResfeshLevel = false;               ///< signal level refresh
  bool m_bSetDiseqAndTunerEveryTime = false;  ///< DiSEqC and tuner set on every tune
  bool m_bPlayTimePmtParser = false;          ///< play-time PMT parser (Engine::OnPlayTimePmtParserChannelUpdate)

  /// Hands all five values to the engine.
  void Set() const;
  /// Reads all five values from the engine into this object.
  void Get();
};

/// Version information of the engine, made empty (no texts, all 0) and
/// filled by Get(). Version numbers print with Engine::VersionAsString.
class CAboutEngine {
 public:
  selvane::Text m_ExtName;              ///< extension name (up to 200 characters)
  std::int32_t m_EngineApiVersion = 0;  ///< version of the engine's interface
  std::int32_t m_EngineVerion = 0;      ///< version of the engine
  std::int32_t m_ModuleApiVersion = 0;  ///< version of the module interface
  std::int32_t m_PluginApiVersion = 0;  ///< version of the plug-in interface
  bool m_bRelease = false;              ///< the engine is a release build
  selvane::Text m_CurDevice;            ///< name of the current device (up to 200 characters)
  selvane::Text m_CurDeviceFile;        ///< file of the current device (up to 198 characters)
  std::int32_t m_CurDeviceID = 0;       ///< id of the current device

  /// Asks the engine for its about record and fills every field; the texts
  /// are always present afterwards, possibly empty. The extension name and
  /// interface version come from the engine's extension record; when the
  /// engine gives none they are the empty text and 0. With no engine bound
  /// every field becomes empty or 0.
  void Get();
};

/// The engine as a whole: start and stop, global controls, tuning, the
/// action-list provider and the events of the engine's notifications. Static
/// members only. Every operation runs on the caller's thread, calls the engine
/// synchronously and keeps nothing of the engine's state; none takes a lock.
///
/// The events (On...) are raised by the engine's notifications, on the thread
/// on which the engine calls the notification callback, synchronously: the
/// engine waits until every subscriber has returned. What a subscriber throws
/// ends only its own call and never reaches the engine. Channels, lists,
/// bitmaps and texts passed to subscribers are new objects that a subscriber
/// may keep; a payload is built only when the event has subscribers. Guarding
/// data that subscribers share with other threads is the application's.
class Engine {
 public:
  /// Not made: static members only.
  Engine() = delete;

  /// Hands the start record to the engine (flags, language version, the
  /// notification callback, the main window), keeps the main window handle as
  /// the engine leaves it in the record, starts the engine and, whatever the
  /// start answered, enables the subtitle window with the chosen back colour.
  /// Returns the engine's answer to the start. The main window must be set;
  /// the library does not check it.
  static bool Start(const CStartParams& params);
  /// Stops the engine. The main window handle kept by Start stays.
  static void Stop();
  /// Whether the engine runs; its answer unchanged (false before any binding).
  [[nodiscard]] static bool IsStarted();
  /// Asks the engine to suspend its work.
  static void Suspend();
  /// Asks the engine to resume after Suspend().
  static void Resume();
  /// Hands the engine its power-off request, with `force` unchanged; what
  /// powering off means is the engine's. The engine's answer unchanged (false
  /// with no engine bound).
  static bool PowerOff(bool force);

  /// Shows the engine's plug-in menu as a pop-up at screen position x, y,
  /// owned by the main window kept by Start (`wnd` is not used); a chosen item
  /// reaches the main window as WM_COMMAND. False when the engine has no
  /// plug-in menu; true once the menu was shown and closed.
  static bool TrackPopupMenu(const selvane::HostWindow& wnd, std::int32_t x, std::int32_t y);

  /// True while an engine dialog, menu or diagnostic window that the library
  /// opened is open (from any facade: device dialogs, the plug-in menu,
  /// diagnostics, module dialogs). The count is exact only while those
  /// operations are called from one thread at a time.
  [[nodiscard]] static bool IsEngineWindowsShow();

  /// Sends WM_USER with the low 32 bits of both arguments to the engine's
  /// modules; the 32-bit answer, taken as signed, widened.
  static std::intptr_t SendWmUser(std::intptr_t wParam, std::intptr_t lParam);

  /// A version number as text: the hundreds and above, a point and the last
  /// two digits. 123 is "1.23", 5 is "0.05", 1000 is "10.00". Division
  /// truncates toward zero, so a negative number prints each part with its
  /// own sign (-123 is "-1.-2-3").
  [[nodiscard]] static std::u16string VersionAsString(std::int32_t version);

  /// Switches the engine to `channel` through the dish `diseqItem`; either may
  /// be none, and the engine gets a null record in its place. The engine's
  /// answer unchanged.
  static bool SetChannel(const std::shared_ptr<CChannel>& channel,
                         const std::shared_ptr<CDiseqTreeItem>& diseqItem);
  /// Tunes the engine to a bare transponder through the dish `id`. The
  /// engine's answer unchanged.
  static bool SetTransponder(const CTransponderInfo& tr, const CDiseqTreeItem& id);
  /// A new copy of the channel the engine plays, or none when it plays none
  /// (or no engine is bound). The copy belongs to the caller; the engine's
  /// record is read during the call only, and changes to the copy do not
  /// reach the engine.
  [[nodiscard]] static std::shared_ptr<CChannel> GetCurrentChannel();

  /// Registers the application's action list, shared with the caller and kept
  /// until it is replaced; none removes it. Without one the engine's
  /// action-list requests are answered -1 and forwarded commands are dropped.
  static void SetActionListInfo(std::shared_ptr<IActionListInfo> al);
  /// The registered action list (shared with the caller), or none.
  [[nodiscard]] static std::shared_ptr<IActionListInfo> GetActionListInfo();

  /// Callback type of the events without arguments.
  using CSimpleEvent = std::function<void()>;
  /// Callback type of OnAfterChannelChange: the channel now played, or none.
  using CAfterChannelChange = std::function<void(std::shared_ptr<CChannel> ch)>;
  /// Callback type of OnEpgLineUpdate: whether the EPG line is to be shown,
  /// and whether it concerns the current event.
  using CEpgLineUpdate = std::function<void(bool IsShow, bool IsCurrent)>;
  /// Callback type of OnRecordStatusUpdate: whether the engine records.
  using CRecordStatusUpdate = std::function<void(bool record)>;
  /// Callback type of OnReceiveBitmapSubtitle: the picture, its placement in
  /// the video window, and whether it starts a block of subtitles.
  using CReceiveBitmapSubtitle = std::function<void(
      const selvane::Bitmap& bitmap, const selvane::Rectangle& rect, bool bFirstInBlock)>;
  /// Callback type of OnReceiveStringSubtitle: up to three lines, each none
  /// when the engine leaves it empty.
  using CReceiveStringSubtitle = std::function<void(
      const selvane::Text& line1, const selvane::Text& line2, const selvane::Text& line3)>;
  /// Callback type of OnGetChannelList: the application's list of the kind
  /// asked for, or none. Entries that are null are not channels and are left
  /// out.
  using CGetChannelList =
      std::function<std::optional<std::vector<std::shared_ptr<CChannel>>>(ESubListType type)>;
  /// Callback type of OnReceiveChannelList: the channels the engine hands
  /// over, new objects in the engine's order.
  using CReceiveChannelList =
      std::function<void(const std::vector<std::shared_ptr<CChannel>>& list)>;
  /// Callback type of OnChannelChange: the id of the channel concerned. The
  /// answer is not used by the engine.
  using COnChannelChange = std::function<bool(const CChannelID& ch)>;

  // The events of the engine's notifications. Each is raised on the thread on
  // which the engine calls back, synchronously: the engine waits until every
  // subscriber has returned. What a subscriber throws ends only its own call.
  // Objects passed to subscribers are new; a subscriber may keep them.

  /// The engine changed the channel: a copy of the channel it now plays, or
  /// none when it told none.
  static inline selvane::Event<CAfterChannelChange> OnAfterChannelChange;
  /// The engine has initialised its video renderer.
  static inline selvane::Event<CSimpleEvent> OnAfterRenderInit;
  /// The engine has built its media graph.
  static inline selvane::Event<CSimpleEvent> OnAfterGraphCreate;
  /// The EPG line changed (Modules::Epg_GetLine reads it).
  static inline selvane::Event<CEpgLineUpdate> OnEpgLineUpdate;
  /// Mute or volume changed; sender and data are both null. The new state is
  /// read from the engine with AV::GetMute and AV::GetVolume.
  static inline selvane::Event<selvane::EventHandler> OnUpdateMuteAndVolume;
  /// Recording started (true) or stopped (false).
  static inline selvane::Event<CRecordStatusUpdate> OnRecordStatusUpdate;
  /// A subtitle picture, a copy of the engine's bitmap, and where it goes.
  /// Not raised when the engine's handle names no readable bitmap.
  static inline selvane::Event<CReceiveBitmapSubtitle> OnReceiveBitmapSubtitle;
  /// A text subtitle; a line the engine leaves empty is none.
  static inline selvane::Event<CReceiveStringSubtitle> OnReceiveStringSubtitle;
  /// The subtitle shown is to be hidden.
  static inline selvane::Event<CSimpleEvent> OnHideSubtitle;
  /// The engine asks for a channel list of a kind; the last subscriber's
  /// answer counts, and no subscriber (or none as the answer) gives the
  /// engine no list. The engine first asks for the count, then fetches into a
  /// buffer sized by it, and a fetch hands over no more channels than that
  /// count. The library writes the channels into the engine's buffer during
  /// the call and keeps nothing of the list.
  static inline selvane::Event<CGetChannelList> OnGetChannelList;
  /// The engine hands over a channel list (possibly empty).
  static inline selvane::Event<CReceiveChannelList> OnReceiveChannelList;
  /// The engine tells of a change to the channel `ch`; raised only when the
  /// engine passes an id.
  static inline selvane::Event<COnChannelChange> OnChannelChange;
  /// The play-time PMT parser updated the channel being played.
  static inline selvane::Event<CSimpleEvent> OnPlayTimePmtParserChannelUpdate;

 private:
  friend struct selvane::detail::engine_internals;

  static inline std::shared_ptr<IActionListInfo> m_pActionListInfo;
  static inline std::int32_t m_ShowWindowCounter = 0;
  static inline selvane::window_handle m_hMainWindow = nullptr;
};

}  // namespace SelvaneEngine

#pragma pop_macro("None")
