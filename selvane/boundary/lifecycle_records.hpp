// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Packed records of the engine's start, options and about calls. The library
/// builds and reads them inside Engine::Start, COptions and CAboutEngine; an
/// application meets them only when it implements an engine of its own (as the
/// simulated engine does). Byte-packed, little-endian; 8-bit booleans are 0
/// or 1 when written and true when not 0 when read.

#include <cstddef>
#include <cstdint>

#include "selvane/core/packed.hpp"

namespace SelvaneEngine {

#pragma pack(push, 1)

/// The start record of Engine_SetStartParams, 27 bytes, zero-filled before the
/// library writes it. The engine may change MainWindow; Engine::Start keeps
/// the handle it finds there afterwards.
struct TStartParams {
  std::uint8_t bNoGraphMode;          ///< offset 0: CStartParams::m_bNoGraphMode
  std::uint8_t bNoRecreateGraphMode;  ///< offset 1: CStartParams::m_bNoRecreateGraphMode
  std::uint8_t bDebugMode;            ///< offset 2: CStartParams::m_bDebugMode
  std::int32_t LngVersion;            ///< offset 3: CStartParams::m_LngVersion
  /// offset 7: entry address of the notification callback CmdCallBackProc; on
  /// 64-bit builds a token of selvane::platform::address32
  std::uint32_t CmdCallBack;
  std::uint8_t Reserved1[4];  ///< offset 11: zero
  std::uint32_t MainWindow;   ///< offset 15: HWND of CStartParams::m_MainWindow
  std::uint8_t Reserved2[8];  ///< offset 19: zero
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

/// The engine's options, 8 bytes, as Engine_SetOptions takes and
/// Engine_GetOptions fills them. Each field is the COptions field of its name.
struct TOptions2 {
  std::uint8_t bPsiCheckCRC;                ///< offset 0: COptions::m_bPsiCheckCRC
  std::int32_t SetPluginAPI;                ///< offset 1: COptions::m_SetPluginAPI
  std::uint8_t bResfeshLevel;               ///< offset 5: COptions::m_bResfeshLevel
  std::uint8_t bSetDiseqAndTunerEveryTime;  ///< offset 6: COptions::m_bSetDiseqAndTunerEveryTime
  std::uint8_t bPlayTimePmtParser;          ///< offset 7: COptions::m_bPlayTimePmtParser
};
static_assert(sizeof(TOptions2) == 8);
static_assert(offsetof(TOptions2, bPsiCheckCRC) == 0);
static_assert(offsetof(TOptions2, SetPluginAPI) == 1);
static_assert(offsetof(TOptions2, bResfeshLevel) == 5);
static_assert(offsetof(TOptions2, bSetDiseqAndTunerEveryTime) == 6);
static_assert(offsetof(TOptions2, bPlayTimePmtParser) == 7);

/// The engine's about record, 817 bytes, zero-filled by the library and
/// filled by Engine_About; CAboutEngine::Get reads it.
struct TAboutEngine {
  /// The extension record that pExt points to, 808 bytes, in the engine's
  /// memory: the library only reads it.
  struct TExt {
    std::uint8_t Unused[4];                   ///< offset 0: not read
    selvane::packed::wide_text<200> ExtName;  ///< offset 4: CAboutEngine::m_ExtName
    std::uint8_t Reserved[400];               ///< offset 404: not read
    std::int32_t EngineApiVersion;            ///< offset 804: CAboutEngine::m_EngineApiVersion
  };

  std::int32_t EngineVerion;                      ///< offset 0: CAboutEngine::m_EngineVerion
  std::int32_t ModuleApiVersion;                  ///< offset 4: CAboutEngine::m_ModuleApiVersion
  std::int32_t PluginApiVersion;                  ///< offset 8: CAboutEngine::m_PluginApiVersion
  std::uint8_t bRelease;                          ///< offset 12: CAboutEngine::m_bRelease
  selvane::packed::wide_text<200> CurDevice;      ///< offset 13: CAboutEngine::m_CurDevice
  selvane::packed::wide_text<198> CurDeviceFile;  ///< offset 413: CAboutEngine::m_CurDeviceFile
  /// offset 809: address of a TExt, or 0 for none; on 64-bit builds a token of
  /// selvane::platform::address32
  std::uint32_t pExt;
  std::int32_t CurDeviceID;  ///< offset 813: CAboutEngine::m_CurDeviceID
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
