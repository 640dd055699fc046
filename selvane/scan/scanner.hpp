#pragma once

/// @file
/// The engine's channel scanner: scan environments for one dish
/// configuration, transponder scans that hand over the channels found,
/// single-channel updates, and the play-time PMT parser.

#include <cstdint>
#include <memory>
#include <vector>

#include "selvane/model/channel.hpp"
#include "selvane/model/tuning.hpp"

namespace selvane::engine {
struct scan_environment;
}

namespace SelvaneEngine {

/// A scanner: a plain value. It opens one scan environment at a time, scans
/// transponders in it one after another and appends to the application's
/// list only the channels that each scan adds to the engine's results. A
/// copy refers to the same environment and results as its original.
///
/// The engine owns the environment's result array; the scanner reads it
/// during a scan only, within the count the engine gives. Closing an open
/// environment is the application's (DestroyEnvironment): the scanner does
/// not close one when it goes away, since its copies may still use it.
class CScanner {
 public:
  /// Both modes false, no environment, nothing delivered.
  CScanner() = default;
  /// The two modes go to the engine unchanged with every environment;
  /// exclusive mode also hands each scan its transponder.
  CScanner(bool exclusiveMode, bool singleServiceMode)
      : m_bExclusiveMode(exclusiveMode), m_bSingleServiceMode(singleServiceMode) {}

  /// Opens an environment for the dish `diseq`, with no known channels. An
  /// environment still open is closed first, so the engine never holds two.
  /// A failed creation is not detected: the engine's handle is kept as it
  /// comes, none included. The delivery count stays, so a scanner serves one
  /// environment's series of scans.
  void CreateEnvironment(const CDiseqTreeItem& diseq);

  /// Scans one transponder in the open environment and appends a new
  /// CChannel to `list` for each result record not delivered before, in the
  /// engine's order. The engine is given `tr` in exclusive mode and no
  /// transponder otherwise. False, with nothing appended and the scanner unchanged,
  /// when the engine reports failure; the environment stays open.
  bool ScanTrasponder(const CTransponderInfo& tr, std::vector<std::shared_ptr<CChannel>>& list);

  /// Rescans the known `channel` in an environment of its own (closing one
  /// still open first) and reads the engine's updated record into
  /// `new_channel`: every field the record carries, m_Tag kept. The two may
  /// be the same object. True once the update is written; false, with
  /// `new_channel` untouched, when the scan fails or the engine hands back no
  /// record. The scanner has no environment afterwards, and its delivery of
  /// scan results is not touched.
  bool UpdateChannel(const CChannel& channel, CChannel& new_channel);

  /// Closes the open environment; does nothing without one.
  void DestroyEnvironment();

  /// Asks the engine to end a running scan; changes nothing in the scanner.
  void Terminate() const;

  /// Asks the engine to stop its other processing ahead of a scan.
  static void StopProccessesBeforScanner();

  /// A new channel read from the program map table of the channel playing,
  /// or none when the engine's parser has none.
  [[nodiscard]] static std::shared_ptr<CChannel> GetPlayTimePmtParserCurrentChannelInfo();

  /// Has the engine update the playing channel from its program map table;
  /// the engine's answer.
  static bool UpdateCurrentChannelFromPlayTimePmtTable();

 private:
  /// Owned by the engine; valid from a successful scan until the
  /// environment closes, and read only during a scan.
  ChListFormat::TChannelInfoStruct* m_pResultChannels = nullptr;
  std::int32_t m_ResultChannelCount = 0;
  std::int32_t m_LastResultChannelCount = 0;
  selvane::engine::scan_environment* m_pEnvironment = nullptr;
  bool m_bExclusiveMode = false;
  bool m_bSingleServiceMode = false;
};

}  // namespace SelvaneEngine
