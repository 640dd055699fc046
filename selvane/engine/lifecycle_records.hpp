#pragma once

/// @file
/// Packed records of the engine's start, options and about calls.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)

struct TStartParams {
  std::uint8_t bNoGraphMode;
  std::uint8_t bNoRecreateGraphMode;
  std::uint8_t bDebugMode;
  std::int32_t LngVersion;
  std::uint32_t CmdCallBack;  ///< entry address of the notification callback
  std::uint8_t Reserved1[4];
  std::uint32_t MainWindow;  ///< HWND
  std::uint8_t Reserved2[8];
};
static_assert(sizeof(TStartParams) == 27);
static_assert(offsetof(TStartParams, bNoGraphMode) == 0);
static_assert(offsetof(TStartParams, bNoRecreateGraphMode) == 1);
static_assert(offsetof(TStartParams, bDebugMode) == 2);
static_assert(offsetof(TStartParams, LngVersion) == 3);
static_assert(offsetof(TStartParams, CmdCallBack) == 7);
static_assert(offsetof(TStartParams, Reserved1) == 11);
static_assert(offsetof(TStartParams, MainWindow) == 15);
static_assert(offsetof(TStartParams, Reserved2) == 19);

struct TOptions2 {
  std::uint8_t bPsiCheckCRC;
  std::int32_t SetPluginAPI;
  std::uint8_t bResfeshLevel;
  std::uint8_t bSetDiseqAndTunerEveryTime;
  std::uint8_t bPlayTimePmtParser;
};
static_assert(sizeof(TOptions2) == 8);
static_assert(offsetof(TOptions2, bPsiCheckCRC) == 0);
static_assert(offsetof(TOptions2, SetPluginAPI) == 1);
static_assert(offsetof(TOptions2, bResfeshLevel) == 5);
static_assert(offsetof(TOptions2, bSetDiseqAndTunerEveryTime) == 6);
static_assert(offsetof(TOptions2, bPlayTimePmtParser) == 7);

struct TAboutEngine {
  /// The extension record that pExt points to, in the engine's memory.
  struct TExt {
    std::uint8_t Unused[4];
    selvane::packed::wide_text<200> ExtName;
    std::uint8_t Reserved[400];
    std::int32_t EngineApiVersion;
  };

  std::int32_t EngineVerion;
  std::int32_t ModuleApiVersion;
  std::int32_t PluginApiVersion;
  std::uint8_t bRelease;
  selvane::packed::wide_text<200> CurDevice;
  selvane::packed::wide_text<198> CurDeviceFile;
  std::uint32_t pExt;  ///< address of a TExt
  std::int32_t CurDeviceID;
};
static_assert(sizeof(TAboutEngine::TExt) == 808);
static_assert(offsetof(TAboutEngine::TExt, ExtName) == 4);
static_assert(offsetof(TAboutEngine::TExt, Reserved) == 404);
static_assert(offsetof(TAboutEngine::TExt, EngineApiVersion) == 804);
static_assert(sizeof(TAboutEngine) == 817);
static_assert(offsetof(TAboutEngine, EngineVerion) == 0);
static_assert(offsetof(TAboutEngine, ModuleApiVersion) == 4);
static_assert(offsetof(TAboutEngine, PluginApiVersion) == 8);
static_assert(offsetof(TAboutEngine, bRelease) == 12);
static_assert(offsetof(TAboutEngine, CurDevice) == 13);
static_assert(offsetof(TAboutEngine, CurDeviceFile) == 413);
static_assert(offsetof(TAboutEngine, pExt) == 809);
static_assert(offsetof(TAboutEngine, CurDeviceID) == 813);

#pragma pack(pop)

}  // namespace SelvaneEngine
