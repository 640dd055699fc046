// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The device catalogue: the receiving devices the engine drives (tuner
/// cards, stream and network sources), their per-device queries and settings
/// dialogs, the signal reading of the tuned device, and the DiSEqC positioner.
///
/// A device whose id has m_DllID 0 stands for the device the engine has in
/// use: the engine is then handed no device record at all and answers for
/// that device.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "selvane/boundary/device_records.hpp"
#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/model/device_id.hpp"

namespace SelvaneEngine {

/// One entry of the catalogue, shared by reference: a snapshot of the
/// engine's record. Changing its fields changes nothing in the engine until
/// the list goes back through Device::Set; its queries ask the engine afresh.
class CDeviceInfo {
 public:
  selvane::Text m_Name;       ///< the device's name as the engine shows it
  selvane::Text m_FileName;   ///< the file name the engine reports for the device
  std::int32_t m_Version = 0;     ///< the engine's version number of the device
  std::int32_t m_ApiVersion = 0;  ///< the device's interface version, as the engine reports it
  bool m_bEnabled = false;    ///< the device is enabled; hand the list to Device::Set to change it
  bool m_bHaveOSD2 = false;   ///< the engine's OSD2 flag of the device
  std::uint32_t m_Caps = 0;  ///< the engine's bits, uninterpreted
  bool m_bCanStart = false;   ///< the device can be started
  CDeviceID m_ID;             ///< the device's identity; m_DllID 0 names the device in use

  /// Library-internal: reads `info`. With no record (null) makes the
  /// current-device entry: named "Current", the empty file name, enabled and
  /// able to start, every number and the id zero.
  explicit CDeviceInfo(const TDeviceInfo* info);

  /// Library-internal: writes every field into `info` (the reserved bytes
  /// excepted). Names keep at most 199 characters; no text writes the empty
  /// text.
  void ToEngineFormat(TDeviceInfo* info) const;

  /// The engine's readable lines for this entry's m_Caps (not the current
  /// device's), at most 20, in the engine's order; empty when it gives none.
  [[nodiscard]] std::vector<std::u16string> GetCapsAsStringCollection() const;

  /// Opens the engine's settings dialog of this device and returns when it
  /// closes; the engine's answer. Counts as an open engine window meanwhile.
  bool ShowDialog() const;

  /// The engine's tuner-type code of this device (numbered as ETunerTypes),
  /// unchanged.
  [[nodiscard]] std::int8_t GetTunerType() const;
  // The engine's answers for this device, unchanged (false from an engine
  // that lacks the function).

  /// Whether the device is started.
  [[nodiscard]] bool IsStarted() const;
  /// Whether the device is a stream source.
  [[nodiscard]] bool IsStreamSource() const;
  /// Whether the device has no tuner.
  [[nodiscard]] bool IsNoTuner() const;
  /// Whether the device has filters.
  [[nodiscard]] bool IsHaveFilters() const;
  /// Whether the device can list channels itself.
  [[nodiscard]] bool IsHaveGetChannels() const;
};

/// One signal reading, the engine's values unscaled.
class CSignalInfo {
 public:
  std::int32_t m_Level = 0;    ///< signal level, in the engine's units
  std::int32_t m_Quality = 0;  ///< signal quality, in the engine's units
  bool m_bLocked = false;      ///< the tuner is locked on the signal
};

/// The catalogue's operations. The class keeps no state; its operations are
/// static and meant for a started engine.
class Device {
 public:
  Device() = default;

  /// USALS settings: automatic dish positioning from the site's coordinates.
  class CUsalsSettings {
   public:
    bool m_bEnabled = false;   ///< USALS is on
    double m_Latitude = 0.0;   ///< degrees
    double m_Longitude = 0.0;  ///< degrees
  };

  /// Commands to the DiSEqC positioner of the device the engine has in use.
  /// Each returns the engine's answer unchanged. Static members only.
  class DiseqPositioner {
   public:
    DiseqPositioner() = delete;

    /// Drives to a stored position; both numbers are the engine's.
    static bool Goto(std::int32_t position, std::int32_t alias);
    /// Stops the motor.
    static bool Stop();
    /// Stores the current position under `pos`.
    static bool Store(std::int32_t pos);
    /// Steps the dish east.
    static bool GoEast();
    /// Steps the dish west.
    static bool GoWest();
    /// Sets the east limit at the current position.
    static bool EastLimit();
    /// Sets the west limit at the current position.
    static bool WestLimit();
    /// Clears both limits.
    static bool ResetLimits();
    /// Sends the three values as they are.
    static bool SetUsalsSettings(const CUsalsSettings& s);
    /// The engine's settings, each coordinate truncated toward zero to 4
    /// decimal places of its product with 10000 in double precision (so
    /// 48.1234, whose product falls just short of 481234, gives 48.1233).
    /// The engine's success is not looked at: when it writes nothing, the
    /// result is disabled at 0.0, 0.0.
    [[nodiscard]] static CUsalsSettings GetUsalsSettings();
  };

  /// Replaces the contents of `list` with one new entry per device the
  /// engine reports (at most 50), in the engine's order; empty when it
  /// reports none. `is_started` goes to the engine unchanged.
  static void GetList(std::vector<std::shared_ptr<CDeviceInfo>>& list, bool is_started);

  /// Hands the entries to the engine, in order, also when there are none;
  /// the engine's answer. The engine takes at most 50: entries after the
  /// fiftieth are left out, and so are null entries.
  static bool Set(const std::vector<std::shared_ptr<CDeviceInfo>>& dev_info_list);

  /// A new reading of the tuned device; level 0, quality 0 and not locked
  /// for whatever the engine does not write.
  [[nodiscard]] static CSignalInfo GetSignalState();

  /// The engine's hard-mode flag, unchanged (false from an engine that lacks
  /// the function); its meaning is the engine's.
  [[nodiscard]] static bool IsHardMode();

  /// Opens the engine's settings dialog of the device in use; the engine's
  /// answer. Counts as an open engine window meanwhile.
  static bool ShowDialogOfCurrentDevice();

  /// A new current-device entry; the engine is not asked.
  [[nodiscard]] static std::shared_ptr<CDeviceInfo> GetCurrentDevice();
};

}  // namespace SelvaneEngine
