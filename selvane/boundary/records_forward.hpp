// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The packed records that cross the engine boundary, declared here so the
/// engine function list can name them before their owners define them.

namespace SelvaneEngine {
struct TStartParams;
struct TOptions2;
struct TAboutEngine;
struct TStringItem;
struct TDiseqTreeItem;
struct TTransponderInfo4;
struct TDeviceInfo;
struct TBuffersStatus;
struct TMediaChannelStatus;
struct TTimeShiftStatus;
struct TRecordSettings;
struct TMediaProperties2;
struct TAVSettings;
struct TDsFilterItem;
struct TModuleInfo2;
struct EPGEventEngine;
struct TOSDWindowParams;
struct TCreateOSDWindowParams;
}  // namespace SelvaneEngine

namespace ChListFormat {
struct TChannelInfoStruct;
struct TDeviceID;
}  // namespace ChListFormat
