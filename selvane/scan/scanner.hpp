// SPDX-License-Identifier: MIT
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

namespace selvane::scan {
struct shared_environment;
}

namespace SelvaneEngine {

/// A scanner: a plain value. It opens one scan environment at a time, scans
/// transponders in it one after another and appends to the application's
/// list only the channels that each scan adds to the engine's results.
///
/// A copy shares the environment of its original, and goes on from the
/// results the original had delivered when it was copied; from then on each
/// delivers on its own. DestroyEnvironment on any of them closes the shared
/// environment for all: the others' scans then go to no environment, and
/// their DestroyEnvironment does nothing. A scanner that opens another
/// environment (CreateEnvironment, UpdateChannel) leaves the shared one to
/// the copies still holding it and closes only one no copy shares.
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

  /// Opens an environment for the dish `diseq`, with no known channels, and
  /// starts its series of scans from no results. An environment still open
  /// is closed first when no copy shares it, so the engine never holds two
  /// for one scanner. A failed creation is not detected: the engine's handle
  /// is kept as it comes, none included.
  void CreateEnvironment(const CDiseqTreeItem& diseq);

  /// Scans one transponder in the open environment and appends a new
  /// CChannel to `list` for each result record not delivered before, in the
  /// engine's order. The engine is given `tr` in exclusive mode and no
  /// transponder otherwise. False, with nothing appended and the scanner unchanged,
  /// when the engine reports failure; the environment stays open.
  bool ScanTrasponder(const CTransponderInfo& tr, std::vector<std::shared_ptr<CChannel>>& list);

  /// Rescans the known `channel` in an environment of its own (closing one
  /// still open first when no copy shares it) and reads the engine's updated record into
  /// `new_channel`: every field the record carries, m_Tag kept. The two may
  /// be the same object. True once the update is written; false, with
  /// `new_channel` untouched, when the scan fails or the engine hands back no
  /// record. The scanner has no environment afterwards, and its delivery of
  /// scan results is not touched.
  bool UpdateChannel(const CChannel& channel, CChannel& new_channel);

  /// Closes the open environment, for every copy that shares it; does
  /// nothing without one.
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
  /// Lets go of the open environment, closing it when no copy shares it.
  void LeaveEnvironment();

  /// Owned by the engine; valid from a successful scan until the
  /// environment closes, and read only during a scan.
  ChListFormat::TChannelInfoStruct* m_pResultChannels = nullptr;
  std::int32_t m_ResultChannelCount = 0;
  std::int32_t m_LastResultChannelCount = 0;
  /// The open environment's handle, in a cell the copies share, so that
  /// closing it through one of them closes it for all.
  std::shared_ptr<selvane::scan::shared_environment> m_pEnvironment;
  bool m_bExclusiveMode = false;
  bool m_bSingleServiceMode = false;
};

}  // namespace SelvaneEngine
