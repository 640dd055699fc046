// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Every public header of the library.

#include "selvane/app/command_window.hpp"
#include "selvane/app/system_utilities.hpp"
#include "selvane/boundary/binding.hpp"
#include "selvane/core/date_time.hpp"
#include "selvane/core/event.hpp"
#include "selvane/core/geometry.hpp"
#include "selvane/core/host_window.hpp"
#include "selvane/core/text.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/core/version.hpp"
#include "selvane/devices/device.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/media/av.hpp"
#include "selvane/media/debug.hpp"
#include "selvane/media/playback.hpp"
#include "selvane/media/record.hpp"
#include "selvane/media/video_window.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/channel_id.hpp"
#include "selvane/model/device_id.hpp"
#include "selvane/model/ip.hpp"
#include "selvane/model/language_id.hpp"
#include "selvane/model/tuning.hpp"
#include "selvane/platform/file_replace.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"
#include "selvane/plugins/plugin_menu.hpp"
#include "selvane/scan/scanner.hpp"
#include "selvane/storage/channel_database.hpp"
#include "selvane/storage/file_check.hpp"
#include "selvane/storage/ini_file.hpp"
#include "selvane/storage/list.hpp"
#include "selvane/storage/tree.hpp"
#include "selvane/trace/trace.hpp"
#include "selvane/trace/trace_format.hpp"
#include "selvane/trace/trace_replay.hpp"

#if !defined(_WIN32)
#include "selvane/platform/posix/message_pump.hpp"
#include "selvane/platform/posix/power_off.hpp"
#endif
