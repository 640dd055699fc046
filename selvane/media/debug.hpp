// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The engine's diagnostics: log and analysis switches, the properties of the
/// media being played, the filters of the playback graph and three
/// diagnostic windows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "selvane/boundary/debug_records.hpp"
#include "selvane/core/host_window.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"

namespace SelvaneEngine {

class Debug;

/// The properties of the media being played, as the engine writes them. Made
/// only by the library.
class CMediaProperties {
 public:
  std::int32_t m_Width = 0;   ///< picture width, in the engine's units
  std::int32_t m_Height = 0;  ///< picture height, in the engine's units
  selvane::Text m_FrameRate;  ///< frame rate as the engine writes it, at most 10 units
  selvane::Text m_Ratio;      ///< aspect ratio as the engine writes it, at most 20 units
  std::int32_t m_VideoBitrate = 0;  ///< video bit rate, in the engine's units
  std::int32_t m_AudioBitrare = 0;  ///< audio bit rate, in the engine's units
  selvane::Text m_AudioFormat;  ///< audio format as the engine writes it, at most 200 units
  selvane::Text m_RenderMode;   ///< render mode as the engine writes it, at most 200 units
  std::int32_t m_WidthAfterCut = 0;   ///< picture width after the borders are cut
  std::int32_t m_HeightAfterCut = 0;  ///< picture height after the borders are cut

 private:
  friend class Debug;
  CMediaProperties() = default;
};

/// One filter of the playback graph: its name and the engine's value for it,
/// the kind ShowFilterPropertyDlg takes.
class CStringTag {
 public:
  selvane::Text m_Name;     ///< the filter's name, at most 200 units
  std::intptr_t m_Tag = 0;  ///< the engine's value for the filter, for ShowFilterPropertyDlg
};

/// The diagnostics. Static members only; the switches are the engine's.
class Debug {
 public:
  Debug() = delete;

  /// Turns the engine's MPEG-2, scanner and plug-in logs on or off.
  static void SetParams(bool mpeg2Log, bool scannerLog, bool pluginsLog);
  /// The engine writes the three switches into the caller's places; a null
  /// place is not written.
  static void GetParams(bool* mpeg2Log, bool* scannerLog, bool* pluginsLog);
  /// Turns the engine's media analysis on or off.
  static void EnableMediaAnalysis(bool on);

  /// A new snapshot of the media properties; each text is read up to its
  /// first zero, never past its field (10, 20, 200 and 200 units).
  [[nodiscard]] static CMediaProperties GetMediaProperties();

  /// New entries for the graph's filters (at most 50), in the engine's order;
  /// empty when it reports none. Each m_Tag is the low 32 bits of the
  /// engine's tag, sign-extended.
  [[nodiscard]] static std::vector<std::shared_ptr<CStringTag>> GetFilterList();

  /// Opens the engine's property dialog of the filter `value` (an m_Tag),
  /// owned by `parentWnd`; with no host window the dialog has no owner.
  /// Counts as an open engine window meanwhile.
  static void ShowFilterPropertyDlg(std::intptr_t value, const selvane::HostWindow* parentWnd);
  /// Opens the engine's window of plug-in menu ids; counts as an open engine
  /// window meanwhile.
  static void ShowPluginsMenuIDs();
  /// Opens the engine's filter manager tree; counts as an open engine window
  /// meanwhile.
  static void ShowFilerManagerTree();
};

}  // namespace SelvaneEngine
