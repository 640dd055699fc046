// SPDX-License-Identifier: MIT
#pragma once

// The engine functions the simulation implements, with the signatures of
// the engine's function list. engine_table() puts them in the table; every
// other function of the list answers zero there.

#include <cstdint>

#include "selvane/boundary/function_list.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::sim::functions {

using engine::bool8;
using engine::scan_environment;

// Lifecycle and global controls (lifecycle.cpp; the plug-in menu and module
// messages: plugin_menu.cpp).
void SELVANE_STDCALL Engine_SetStartParams(SelvaneEngine::TStartParams* params);
// The DLL's exports jump to these functions with the caller's stack as it is, and the called
// function removes its arguments. A changed parameter list or calling convention therefore has to
// match what callers push, or their stack ends up out of balance.
bool8 SELVANE_STDCALL Engine_Start();
void SELVANE_STDCALL Engine_Stop();
void SELVANE_STDCALL Engine_Suspend();
void SELVANE_STDCALL Engine_Resume();
bool8 SELVANE_STDCALL Engine_IsStarted();
bool8 SELVANE_STDCALL Engine_PowerOff(bool8 force);
HMENU SELVANE_STDCALL Engine_GetPluginsMenu();
std::uint32_t SELVANE_STDCALL Engine_SendModuleMessage(std::uint32_t message, std::uint32_t wparam,
                                                       std::uint32_t lparam);
void SELVANE_STDCALL Engine_SetOptions(SelvaneEngine::TOptions2* options);
void SELVANE_STDCALL Engine_GetOptions(SelvaneEngine::TOptions2* options);
void SELVANE_STDCALL Engine_About(SelvaneEngine::TAboutEngine* about);

// The EPG module's event stream and lines (epg.cpp).
void SELVANE_STDCALL ModuleList_EPG_EnableStream(engine::epg_stream_callback callback, std::int32_t mode);
bool8 SELVANE_STDCALL ModuleList_Epg_GetLine(std::int32_t line, char16_t* buffer, std::int32_t capacity);

// The teletext parser (teletext.cpp).
void SELVANE_STDCALL ModuleList_Teletext_Enable(bool8 enable, std::int32_t code_page);
bool8 SELVANE_STDCALL ModuleList_Teletext_GetPage(std::int32_t page, std::int32_t subpage, char16_t* buffer);

// The module list (modules.cpp).
std::int32_t SELVANE_STDCALL ModuleList_GetList(SelvaneEngine::TModuleInfo2* records, bool8 only_loaded);
void SELVANE_STDCALL ModuleList_UpdateEnabledModules(SelvaneEngine::TModuleInfo2* records, std::int32_t count);
bool8 SELVANE_STDCALL ModuleList_ShowDialog(SelvaneEngine::TModuleInfo2* record);
bool8 SELVANE_STDCALL ModuleList_FindModuleByClass(std::int32_t module_class, SelvaneEngine::TModuleInfo2* record);
void SELVANE_STDCALL ModuleList_SendCommand(const char16_t* module, const char16_t* command);
void SELVANE_STDCALL ModuleList_UpdateChannelForPlugins(ChListFormat::TChannelInfoStruct* channel);

// OSD windows (osd.cpp).
std::uint32_t SELVANE_STDCALL OSD_AddWindow(SelvaneEngine::TCreateOSDWindowParams* create,
                                           SelvaneEngine::TOSDWindowParams* params);
void SELVANE_STDCALL OSD_DeleteWindow(std::uint32_t window);
void SELVANE_STDCALL OSD_Window_Show(std::uint32_t window);
void SELVANE_STDCALL OSD_Window_Hide(std::uint32_t window);
void SELVANE_STDCALL OSD_Canvas_BeginDraw(std::uint32_t window);
void SELVANE_STDCALL OSD_Canvas_EndDraw(std::uint32_t window);
bool8 SELVANE_STDCALL OSD_Canvas_BitBlt(std::uint32_t window, std::int32_t x, std::int32_t y, std::int32_t width,
                                        std::int32_t height, HDC source, std::int32_t source_x,
                                        std::int32_t source_y, std::uint32_t rop);
std::int32_t SELVANE_STDCALL OSD_Canvas_GetMaxWindowCount();
void SELVANE_STDCALL OSD_SetSettings(bool8 enable, std::int32_t auto_hide_time);

// Tuning (tuning.cpp).
bool8 SELVANE_STDCALL Engine_SetChannel(ChListFormat::TChannelInfoStruct* channel,
                                        SelvaneEngine::TDiseqTreeItem* diseq);
bool8 SELVANE_STDCALL Engine_SetTransponder(SelvaneEngine::TTransponderInfo4* transponder,
                                            SelvaneEngine::TDiseqTreeItem* diseq);
ChListFormat::TChannelInfoStruct* SELVANE_STDCALL Engine_GetCurrentChannel();
bool8 SELVANE_STDCALL Device_GetSignalState(std::int32_t* level, std::int32_t* quality, bool8* locked);

// Devices and the positioner (devices.cpp, positioner.cpp).
std::int32_t SELVANE_STDCALL Device_GetList(SelvaneEngine::TDeviceInfo* devices, bool8 is_started);
// A partial update: devices that the list leaves out keep their flags, and known ones are updated
// even when another entry makes the answer 0.
bool8 SELVANE_STDCALL Device_Set(SelvaneEngine::TDeviceInfo* devices, std::int32_t count);
bool8 SELVANE_STDCALL Device_IsHardMode();
// Opens nothing, so the answer only tells whether the device is known.
bool8 SELVANE_STDCALL Device_ShowDialog(ChListFormat::TDeviceID* device);
// An unknown device gives TUNER_ERROR, so compare with that value before using the answer as a
// tuner type.
std::int8_t SELVANE_STDCALL Device_GetTunerType(ChListFormat::TDeviceID* device);
// Uses the same test as the filter of Device_GetList: 0 can mean a stopped engine, a disabled
// device or an unknown one.
bool8 SELVANE_STDCALL Device_IsStarted(ChListFormat::TDeviceID* device);
// This and the next three read a flag from the device's record; their queries do not look at
// whether the engine is started or the device enabled.
bool8 SELVANE_STDCALL Device_IsStreamSource(ChListFormat::TDeviceID* device);
bool8 SELVANE_STDCALL Device_IsNoTuner(ChListFormat::TDeviceID* device);
bool8 SELVANE_STDCALL Device_IsHaveFilters(ChListFormat::TDeviceID* device);
bool8 SELVANE_STDCALL Device_IsHaveGetChannels(ChListFormat::TDeviceID* device);
// Writes one item for each set bit, lowest first, so 32 items are enough for any mask. Too small a
// capacity drops the highest bits, and the count returned does not tell.
std::int32_t SELVANE_STDCALL Device_PrintCapsToList(std::uint32_t caps, SelvaneEngine::TStringItem* items,
                                                    std::int32_t capacity);
bool8 SELVANE_STDCALL Device_Diseq_Goto(std::int32_t position, std::int32_t alias);
bool8 SELVANE_STDCALL Device_Diseq_Stop();
bool8 SELVANE_STDCALL Device_Diseq_Store(std::int32_t position);
bool8 SELVANE_STDCALL Device_Diseq_GoEast();
bool8 SELVANE_STDCALL Device_Diseq_GoWest();
bool8 SELVANE_STDCALL Device_Diseq_EastLimit();
bool8 SELVANE_STDCALL Device_Diseq_WestLimit();
bool8 SELVANE_STDCALL Device_Diseq_ResetLimits();
bool8 SELVANE_STDCALL Device_Diseq_SetUsalsSettings(bool8 enabled, double latitude, double longitude);
bool8 SELVANE_STDCALL Device_Diseq_GetUsalsSettings(bool8* enabled, double* latitude, double* longitude);

// Common interface (ci.cpp).
bool8 SELVANE_STDCALL Device_CI_IsEnabled();
void SELVANE_STDCALL Device_CI_Enable(bool8 enable);
bool8 SELVANE_STDCALL Device_CI_OpenMenu(std::int32_t slot);
void SELVANE_STDCALL Device_CI_CloseMenu(std::int32_t slot);
bool8 SELVANE_STDCALL Device_CI_Answer(std::int32_t slot, std::int32_t answer, const char16_t* text);

// Scanner (scanner.cpp).
scan_environment* SELVANE_STDCALL Scanner_CreateEnvironment(ChListFormat::TChannelInfoStruct* channels,
                                                            std::int32_t count,
                                                            SelvaneEngine::TDiseqTreeItem* diseq,
                                                            bool8 exclusive, bool8 single_service);
bool8 SELVANE_STDCALL Scanner_ScanTrasponder(scan_environment* environment,
                                             SelvaneEngine::TTransponderInfo4* transponder,
                                             ChListFormat::TChannelInfoStruct** results,
                                             std::int32_t* count);
void SELVANE_STDCALL Scanner_DestroyEnvironment(scan_environment* environment);
void SELVANE_STDCALL Scanner_Terminated();
void SELVANE_STDCALL Scanner_StopProccessesBeforScanner();
bool8 SELVANE_STDCALL Scanner_PlayTimePmtParser_GetChannel(ChListFormat::TChannelInfoStruct* channel);
bool8 SELVANE_STDCALL Scanner_PlayTimePmtParser_UpdateCurrentChannel();

// Language tables (languages.cpp).
bool8 SELVANE_STDCALL Text_ISO639_FindLanguageByID(const char* code, char16_t* language,
                                                   std::int32_t capacity);
bool8 SELVANE_STDCALL Text_ISO639_FindIdByLanguage(const char16_t* language, char* code);
std::int32_t SELVANE_STDCALL Text_ISO639_GetList(SelvaneEngine::TStringItem* items, std::int32_t capacity);

// Audio and video output and its settings (av.cpp).
bool8 SELVANE_STDCALL AV_IsStared();
// The mute in effect now, which can differ from the Mute that AV_GetSettings returns.
bool8 SELVANE_STDCALL AV_GetMute();
// With need_save the value also goes into the settings. The volume is left alone, so unmuting
// brings back the earlier level.
void SELVANE_STDCALL AV_SetMute(bool8 mute, bool8 need_save);
// Keeps its value while muted, since muting does not set the volume to 0.
std::int32_t SELVANE_STDCALL AV_GetVolume();
// Does not lift a mute: while muted, the new volume is stored and a change is reported, but
// AV_GetMute stays 1.
void SELVANE_STDCALL AV_SetVolume(std::int32_t volume, bool8 need_save);
// Changes the caller's record, and the engine's as well when both name the same service. There is
// no answer, so read CurrentAudio afterwards to see which stream is chosen.
void SELVANE_STDCALL AV_SetAudioChannel(ChListFormat::TChannelInfoStruct* channel, std::int32_t stream,
                                        bool8 set_first);
// Writes straight into the settings that AV_GetSettings returns; there is no unsaved form as with
// volume and mute.
void SELVANE_STDCALL AV_SetPictureParams(std::uint8_t brightness, std::uint8_t contrast, std::uint8_t saturation);
// The fill levels are 0 unless the engine is started and tuned, and stay at 100 once full; the two
// mode flags are reported in either case.
void SELVANE_STDCALL AV_GetBufferInfo(SelvaneEngine::TBuffersStatus* status);
void SELVANE_STDCALL AV_SetSyncRecordMode(bool8 enable);
void SELVANE_STDCALL AV_SetDisableVideoDecoderMode(bool8 disable);
// Gives the same answer as AV_IsStared: there is no separate step of building a graph to wait for.
bool8 SELVANE_STDCALL AV_GraphInited();
// Set Size to the record's size before the call; a smaller one is refused. The answer is also 0
// while nothing is tuned, so 0 does not mean an unscrambled channel.
bool8 SELVANE_STDCALL AV_GetChannelStatus(SelvaneEngine::TMediaChannelStatus* status);
// Copies the settings, not the live state: a volume or mute set without need_save does not show
// here.
void SELVANE_STDCALL AV_GetSettings(SelvaneEngine::TAVSettings* settings);
// Only fills the record; to go back to the defaults, pass it on to AV_SetSettings.
void SELVANE_STDCALL AV_GetDefaultSettings(SelvaneEngine::TAVSettings* settings);
// Replaces the whole record, so start from AV_GetSettings to change single fields. Volume and mute
// take effect at once and overwrite values set without need_save.
void SELVANE_STDCALL AV_SetSettings(SelvaneEngine::TAVSettings* settings);
// The type is an EDsFilterType value; one without filters gives 0. A null array also gives 0, not
// the count needed.
std::int32_t SELVANE_STDCALL AV_EnumDsFilters(SelvaneEngine::TDsFilterItem* items, std::int32_t capacity,
                                              std::int32_t type);

// The player of the time-shift buffer and of files (playback.cpp).
bool8 SELVANE_STDCALL Playback_IsRun();
bool8 SELVANE_STDCALL Playback_Play(const char16_t* file_name);
void SELVANE_STDCALL Playback_Pause();
void SELVANE_STDCALL Playback_Stop();
bool8 SELVANE_STDCALL Playback_First();
bool8 SELVANE_STDCALL Playback_Last();
void SELVANE_STDCALL Playback_Nav_ChangePosition(std::int32_t seconds);
bool8 SELVANE_STDCALL Playback_Nav_GetTimeShiftStatus(SelvaneEngine::TTimeShiftStatus* status);
std::int32_t SELVANE_STDCALL Playback_GetStatus();

// Recording (recording.cpp).
bool8 SELVANE_STDCALL Record_IsRecording();
bool8 SELVANE_STDCALL Record_Start(const char16_t* file_name);
bool8 SELVANE_STDCALL Record_Stop();
bool8 SELVANE_STDCALL Record_GetStatus(std::uint32_t* elapsed_seconds, std::int64_t* free_space,
                                       std::int64_t* file_size, char16_t* file_name, std::int32_t capacity);
void SELVANE_STDCALL Record_GetCurrentDirectory(char16_t* directory, std::int32_t capacity);
void SELVANE_STDCALL Record_SetCurrentDirectory(const char16_t* directory);
void SELVANE_STDCALL Record_GetSettings(SelvaneEngine::TRecordSettings* settings);
void SELVANE_STDCALL Record_SetSettings(SelvaneEngine::TRecordSettings* settings);

// The video window (video_window.cpp) and diagnostics (diagnostics.cpp).
bool8 SELVANE_STDCALL VideoWindow_Create(std::uint32_t style, RECT* rect, HWND parent, WNDPROC procedure);
bool8 SELVANE_STDCALL VideoWindow_MoveWindow(RECT* rect);
bool8 SELVANE_STDCALL VideoWindow_CreateScreenShot(const char16_t* file_name);
// Sets the three switches together; to change one, read the others with Debug_GetParams first.
void SELVANE_STDCALL Debug_SetParams(bool8 mpeg2_log, bool8 scanner_log, bool8 plugins_log);
void SELVANE_STDCALL Debug_GetParams(bool8* mpeg2_log, bool8* scanner_log, bool8* plugins_log);
// Has to be on before Debug_GetMediaProperties is called for its bit rates to be filled in.
void SELVANE_STDCALL Debug_EnableMediaAnalysis(bool8 enable);
// Derived from the service's record and the settings: an AVC service with video reads as 1920 by
// 1080, any other with video as 720 by 576.
void SELVANE_STDCALL Debug_GetMediaProperties(SelvaneEngine::TMediaProperties2* properties);
// A service with video gives six items, one without gives four, in the order source,
// demultiplexer, decoders, renderers; a smaller capacity cuts off the end of the list.
std::int32_t SELVANE_STDCALL Debug_GetFilterList(SelvaneEngine::TStringItem* items, std::int32_t capacity);

}  // namespace selvane::sim::functions
