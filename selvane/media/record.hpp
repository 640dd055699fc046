// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The engine's recorder: start and stop, the running recording's status, the
/// current recording directory and the recording settings.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "selvane/boundary/recording_records.hpp"
#include "selvane/core/date_time.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"

namespace SelvaneEngine {

/// The file format of recordings; other numbers pass through unchanged.
enum class ERecordFormat : std::int32_t {
  RT_MPEG = 0,  ///< MPEG stream
  RT_PVA = 1,   ///< PVA stream
  RT_MPA = 2,   ///< MPEG audio only
  RT_TS = 3     ///< MPEG transport stream
};

/// The recorder. Its operations are static and keep no state.
class CRecord {
 public:
  CRecord() = default;

  /// The running recording.
  class CRecordStatus {
   public:
    selvane::Ticks m_Elapsed{0};  ///< whole seconds
    std::int64_t m_FreeOnDisk = 0;  ///< the engine's unit
    std::int64_t m_FileSize = 0;    ///< the engine's unit
    selvane::Text m_FileName;       ///< the recording file's name, at most 1000 code units
  };

  /// The recording settings; the sizes and times are the engine's, unchanged.
  class CRecordSettings {
   public:
    ERecordFormat m_RecType = ERecordFormat::RT_MPEG;  ///< the file format
    selvane::Text m_Directory1;  ///< first recording directory; SetSettings may end it with a backslash
    selvane::Text m_Directory2;  ///< second recording directory, likewise
    selvane::Text m_Directory3;  ///< third recording directory, likewise
    std::int64_t m_SplitBySize = 0;    ///< size at which a recording file is split
    bool m_bDoSplitBySize = false;     ///< split by size
    std::uint32_t m_SplitByTime = 0;   ///< time after which a recording file is split
    bool m_bDoSplitByTime = false;     ///< split by time
    std::uint32_t m_MinFileRec = 0;    ///< the minimum of a recording file
    bool m_bDoMinFileRec = false;      ///< apply the minimum
  };

  /// Whether a recording runs, the engine's answer unchanged (false from an
  /// engine that lacks the function). Engine::OnRecordStatusUpdate tells when
  /// the recording state changed.
  [[nodiscard]] static bool IsRecording();
  /// Starts recording to what `name` names to the engine; no text hands it a
  /// null pointer. The engine's answer, unchanged.
  static bool Start(const selvane::Text& name);
  /// Stops the recording; the engine's answer, unchanged.
  static bool Stop();

  /// A new status of the running recording, or none when the engine reports
  /// failure (whatever it wrote).
  [[nodiscard]] static std::shared_ptr<CRecordStatus> GetStatus();

  /// The engine's current recording directory, at most 1000 code units.
  [[nodiscard]] static std::u16string GetCurrentDirectoryW();

  // Windows' headers define SetCurrentDirectory as a macro for
  // SetCurrentDirectoryW. The member keeps its own name here, and the second
  // spelling makes a call written where the macro is in force reach it too.
#pragma push_macro("SetCurrentDirectory")
#undef SetCurrentDirectory
  /// Hands `dir` to the engine as it stands, with no separator added; no text
  /// hands it a null pointer.
  static void SetCurrentDirectory(const selvane::Text& dir);
  /// The same as SetCurrentDirectory, for code where Windows' macro renames
  /// the call.
  static void SetCurrentDirectoryW(const selvane::Text& dir) { SetCurrentDirectory(dir); }
#pragma pop_macro("SetCurrentDirectory")

  /// The engine's settings, a new object; zeros, false flags, empty
  /// directories and RT_MPEG for what the engine does not write.
  [[nodiscard]] static CRecordSettings GetSettings();

  /// Hands the settings to the engine. A directory of two characters or more
  /// that does not end in a backslash gets one, in the record and in
  /// `settings`; shorter texts and no text are left as they are. Directories
  /// keep at most 999 characters in the record; no text goes as the empty
  /// text.
  static void SetSettings(CRecordSettings& settings);
};

}  // namespace SelvaneEngine
