// SPDX-License-Identifier: MIT
// The simulated engine's table: the functions it implements, and for every
// other function of the list one that answers zero, false or null.

#include <type_traits>

#include "sim/engine/clock.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/state.hpp"
#include "sim/satellite_plans.hpp"
#include "sim/sim.hpp"

namespace selvane::sim {
namespace {

// Left undefined on purpose: a table member that is not an SELVANE_STDCALL function pointer
// matches no specialization, so it stops the build instead of getting a stub of the wrong shape.
template <class Function>
struct answers_zero;

// Splits the member's pointer type into result and parameters, so the stub has exactly the
// signature its caller uses. This matters for stdcall on 32-bit x86, where the called function
// pops the arguments: a stub with another parameter list would leave the caller's stack
// unbalanced.
template <class R, class... A>
struct answers_zero<R(SELVANE_STDCALL*)(A...)> {
  static R SELVANE_STDCALL call(A...) {
    // A void function has nothing to return, and R{} would not be a value there. Otherwise R{} is
    // zero for a number, false for a bool and null for a pointer. The arguments are unnamed and
    // ignored, so a caller's output parameters keep what they held.
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

// Fills the table in two passes: first a stub for each function of the list, then the implemented
// ones over them. The order matters, since stubs assigned last would wipe out the implementations.
engine::EngineApi make_table() {
  engine::EngineApi t;
// Result and Params go unused; the type comes from the member itself. For Engine_Start the line
// becomes t.Engine_Start = &answers_zero<decltype(t.Engine_Start)>::call.
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) t.Name = &answers_zero<decltype(t.Name)>::call;
#include "selvane/boundary/engine_functions.def"

  namespace f = functions;
  // From here on each assignment replaces a stub. A function whose signature differs from its
  // member does not compile, but a forgotten assignment does: that entry just goes on answering
  // zero.
  t.Engine_SetStartParams = &f::Engine_SetStartParams;
  t.Engine_Start = &f::Engine_Start;
  t.Engine_Stop = &f::Engine_Stop;
  t.Engine_Suspend = &f::Engine_Suspend;
  t.Engine_Resume = &f::Engine_Resume;
  t.Engine_IsStarted = &f::Engine_IsStarted;
  t.Engine_PowerOff = &f::Engine_PowerOff;
  t.Engine_GetPluginsMenu = &f::Engine_GetPluginsMenu;
  t.Engine_SendModuleMessage = &f::Engine_SendModuleMessage;
  t.Engine_SetOptions = &f::Engine_SetOptions;
  t.Engine_GetOptions = &f::Engine_GetOptions;
  t.Engine_About = &f::Engine_About;
  t.Engine_SetChannel = &f::Engine_SetChannel;
  t.Engine_SetTransponder = &f::Engine_SetTransponder;
  t.Engine_GetCurrentChannel = &f::Engine_GetCurrentChannel;
  t.ModuleList_EPG_EnableStream = &f::ModuleList_EPG_EnableStream;
  t.ModuleList_Teletext_Enable = &f::ModuleList_Teletext_Enable;
  t.ModuleList_Teletext_GetPage = &f::ModuleList_Teletext_GetPage;
  t.ModuleList_Epg_GetLine = &f::ModuleList_Epg_GetLine;
  t.ModuleList_GetList = &f::ModuleList_GetList;
  t.ModuleList_UpdateEnabledModules = &f::ModuleList_UpdateEnabledModules;
  t.ModuleList_ShowDialog = &f::ModuleList_ShowDialog;
  t.ModuleList_FindModuleByClass = &f::ModuleList_FindModuleByClass;
  t.ModuleList_SendCommand = &f::ModuleList_SendCommand;
  t.ModuleList_UpdateChannelForPlugins = &f::ModuleList_UpdateChannelForPlugins;

  t.OSD_AddWindow = &f::OSD_AddWindow;
  t.OSD_DeleteWindow = &f::OSD_DeleteWindow;
  t.OSD_Window_Show = &f::OSD_Window_Show;
  t.OSD_Window_Hide = &f::OSD_Window_Hide;
  t.OSD_Canvas_BeginDraw = &f::OSD_Canvas_BeginDraw;
  t.OSD_Canvas_EndDraw = &f::OSD_Canvas_EndDraw;
  t.OSD_Canvas_BitBlt = &f::OSD_Canvas_BitBlt;
  t.OSD_Canvas_GetMaxWindowCount = &f::OSD_Canvas_GetMaxWindowCount;
  t.OSD_SetSettings = &f::OSD_SetSettings;

  t.Device_GetList = &f::Device_GetList;
  t.Device_Set = &f::Device_Set;
  t.Device_GetSignalState = &f::Device_GetSignalState;
  t.Device_IsHardMode = &f::Device_IsHardMode;
  t.Device_ShowDialog = &f::Device_ShowDialog;
  t.Device_GetTunerType = &f::Device_GetTunerType;
  t.Device_IsStarted = &f::Device_IsStarted;
  t.Device_IsStreamSource = &f::Device_IsStreamSource;
  t.Device_IsNoTuner = &f::Device_IsNoTuner;
  t.Device_IsHaveFilters = &f::Device_IsHaveFilters;
  t.Device_IsHaveGetChannels = &f::Device_IsHaveGetChannels;
  t.Device_PrintCapsToList = &f::Device_PrintCapsToList;

  // On a device without a motor these ten answer 0, as a stub would. Device_Diseq_GetUsalsSettings
  // still writes its three outputs in that case, provided none of the pointers is null.
  t.Device_Diseq_Goto = &f::Device_Diseq_Goto;
  t.Device_Diseq_Stop = &f::Device_Diseq_Stop;
  t.Device_Diseq_Store = &f::Device_Diseq_Store;
  t.Device_Diseq_GoEast = &f::Device_Diseq_GoEast;
  t.Device_Diseq_GoWest = &f::Device_Diseq_GoWest;
  t.Device_Diseq_EastLimit = &f::Device_Diseq_EastLimit;
  t.Device_Diseq_WestLimit = &f::Device_Diseq_WestLimit;
  t.Device_Diseq_ResetLimits = &f::Device_Diseq_ResetLimits;
  t.Device_Diseq_SetUsalsSettings = &f::Device_Diseq_SetUsalsSettings;
  t.Device_Diseq_GetUsalsSettings = &f::Device_Diseq_GetUsalsSettings;

  t.Device_CI_IsEnabled = &f::Device_CI_IsEnabled;
  t.Device_CI_Enable = &f::Device_CI_Enable;
  t.Device_CI_OpenMenu = &f::Device_CI_OpenMenu;
  t.Device_CI_CloseMenu = &f::Device_CI_CloseMenu;
  t.Device_CI_Answer = &f::Device_CI_Answer;

  // The handle made here is what the scan and destroy entries look up. The result array a scan
  // hands out belongs to the environment, so it holds only until the next scan in it or its
  // destruction.
  t.Scanner_CreateEnvironment = &f::Scanner_CreateEnvironment;
  t.Scanner_ScanTrasponder = &f::Scanner_ScanTrasponder;
  t.Scanner_DestroyEnvironment = &f::Scanner_DestroyEnvironment;
  t.Scanner_Terminated = &f::Scanner_Terminated;
  t.Scanner_StopProccessesBeforScanner = &f::Scanner_StopProccessesBeforScanner;
  t.Scanner_PlayTimePmtParser_GetChannel = &f::Scanner_PlayTimePmtParser_GetChannel;
  // Builds on the entry above: it takes the refreshed record from there, stores it as the current
  // channel and only then notifies, so a callback already sees the new record.
  t.Scanner_PlayTimePmtParser_UpdateCurrentChannel = &f::Scanner_PlayTimePmtParser_UpdateCurrentChannel;

  t.Text_ISO639_FindLanguageByID = &f::Text_ISO639_FindLanguageByID;
  t.Text_ISO639_FindIdByLanguage = &f::Text_ISO639_FindIdByLanguage;
  t.Text_ISO639_GetList = &f::Text_ISO639_GetList;

  t.AV_IsStared = &f::AV_IsStared;
  t.AV_GetMute = &f::AV_GetMute;
  t.AV_SetMute = &f::AV_SetMute;
  t.AV_GetVolume = &f::AV_GetVolume;
  t.AV_SetVolume = &f::AV_SetVolume;
  t.AV_SetAudioChannel = &f::AV_SetAudioChannel;
  t.AV_SetPictureParams = &f::AV_SetPictureParams;
  t.AV_GetBufferInfo = &f::AV_GetBufferInfo;
  t.AV_SetSyncRecordMode = &f::AV_SetSyncRecordMode;
  t.AV_SetDisableVideoDecoderMode = &f::AV_SetDisableVideoDecoderMode;
  t.AV_GraphInited = &f::AV_GraphInited;
  t.AV_GetChannelStatus = &f::AV_GetChannelStatus;
  t.AV_GetSettings = &f::AV_GetSettings;
  t.AV_GetDefaultSettings = &f::AV_GetDefaultSettings;
  t.AV_SetSettings = &f::AV_SetSettings;
  t.AV_EnumDsFilters = &f::AV_EnumDsFilters;
  t.Playback_IsRun = &f::Playback_IsRun;
  t.Playback_Play = &f::Playback_Play;
  t.Playback_Pause = &f::Playback_Pause;
  t.Playback_Stop = &f::Playback_Stop;
  t.Playback_First = &f::Playback_First;
  t.Playback_Last = &f::Playback_Last;
  t.Playback_Nav_ChangePosition = &f::Playback_Nav_ChangePosition;
  t.Playback_Nav_GetTimeShiftStatus = &f::Playback_Nav_GetTimeShiftStatus;
  t.Playback_GetStatus = &f::Playback_GetStatus;
  // Not a pure query: when the writer has failed, this call, like Record_Start and
  // Record_GetStatus, ends the recording and sends the notification.
  t.Record_IsRecording = &f::Record_IsRecording;
  t.Record_Start = &f::Record_Start;
  t.Record_Stop = &f::Record_Stop;
  t.Record_GetStatus = &f::Record_GetStatus;
  t.Record_GetCurrentDirectory = &f::Record_GetCurrentDirectory;
  t.Record_SetCurrentDirectory = &f::Record_SetCurrentDirectory;
  t.Record_GetSettings = &f::Record_GetSettings;
  t.Record_SetSettings = &f::Record_SetSettings;
  t.VideoWindow_Create = &f::VideoWindow_Create;
  t.VideoWindow_MoveWindow = &f::VideoWindow_MoveWindow;
  t.VideoWindow_CreateScreenShot = &f::VideoWindow_CreateScreenShot;
  t.Debug_SetParams = &f::Debug_SetParams;
  t.Debug_GetParams = &f::Debug_GetParams;
  t.Debug_EnableMediaAnalysis = &f::Debug_EnableMediaAnalysis;
  t.Debug_GetMediaProperties = &f::Debug_GetMediaProperties;
  t.Debug_GetFilterList = &f::Debug_GetFilterList;
  return t;
}

}  // namespace

// The table is built once, on the first call, and is const from then on. reset() does not touch
// it, so function pointers taken from it stay good.
const engine::EngineApi& engine_table() {
  static const engine::EngineApi table = make_table();
  return table;
}

// Stops the engine first, while the state it ran with is still there, then replaces that state.
// The satellite plans and the clock live outside engine_state and need their own reset. The
// scanner's handle counter is not set back, so a scan handle from before a reset matches no later
// environment.
void reset() {
  functions::Engine_Stop();
  reset_state();
  set_satellite_plans({});
  reset_clock();
}

}  // namespace selvane::sim
