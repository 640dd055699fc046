// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Library-internal: the message codes of the engine's notification callback,
/// for the dispatcher that decodes them and for an engine of our own that
/// sends them. WM_USER + 110 is the first.

#include <cstdint>

/// Message codes of the notification callback, as the engine numbers them.
namespace selvane::engine::notification_codes {

/// The message codes, with what each reports.
enum notification_code : std::uint32_t {
  CMD_EPG_LINE_UPDATE = 1134,  ///< the EPG line changed: show flag, current flag
  CMD_EPG_CURRENT_LINE_UPDATE = 1152,  ///< the EPG line of the playing channel changed: show flag
  CMD_AFTER_CHANNEL_CHANGE = 1153,  ///< the channel changed: its record, or 0
  CMD_AFTER_RENDER_INIT = 1154,  ///< the renderer is ready
  CMD_RECEIVE_CHANNEL_LIST = 1156,  ///< a sequence of channel records for the application
  CMD_CHANNEL_CHANGE = 1157,  ///< the engine asks to change to a channel id
  CMD_RECORD_STATUS_UPDATE = 1159,  ///< recording started or stopped: recording flag
  CMD_ACTION_LIST = 1161,  ///< a request on the application's action list: sub-code, argument
  CMD_GET_CHANNEL_LIST = 1162,  ///< a request for a channel list or its length
  CMD_UPDATE_MUTE_AND_VOLUME = 1168,  ///< mute or volume changed
  CMD_OSD_WINDOW_HIDE = 1171,  ///< an OSD window was hidden: handle, 0 when the engine hid it
  CMD_AFTER_GRAPH_CREATE = 1173,  ///< the playback graph is built
  CMD_BITMAP_SUBTITLE = 1174,  ///< a subtitle picture
  CMD_STRING_SUBTITLE = 1175,  ///< a text subtitle
  CMD_HIDE_SUBTITLE = 1176,  ///< the subtitle goes away
  CMD_TELETEXT_PAGE_UPDATED = 1177,  ///< a teletext page arrived: page x 100 + subpage, count
  CMD_CI_MENU = 1178,  ///< a CI menu or list
  CMD_CI_STATUS_TEXT = 1179,  ///< a CI status text
  CMD_CI_REQUEST_INPUT = 1180,  ///< a CI module asks for input
  CMD_PMT_PARSER_CHANNEL_UPDATE = 1181,  ///< the play-time PMT parser updated the channel
};

}  // namespace selvane::engine::notification_codes
