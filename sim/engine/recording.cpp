// SPDX-License-Identifier: MIT
// Recording: the recorder's settings and current directory, and recordings
// of the tuned service as transport stream files named after the channel
// and the time, reported through the notification callback as they start
// and end.

#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "selvane/platform/win32api.hpp"
#include "sim/engine/clock.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/notifications.hpp"
#include "sim/engine/paths.hpp"
#include "sim/media/recorder.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim {

SelvaneEngine::TRecordSettings default_record_settings() {
  SelvaneEngine::TRecordSettings settings{};
  settings.RecType = SelvaneEngine::TRecordSettings::ERecordFormat::RT_TS;
  return settings;
}

}  // namespace selvane::sim

namespace selvane::sim::functions {
namespace {

constexpr std::uint32_t CMD_RECORD_STATUS_UPDATE = 1159;
// Names tried in one second before the recorder gives up: "title stamp.ts",
// "title stamp (2).ts", ...
constexpr int max_name_attempts = 100;

void report(bool recording) { notify(CMD_RECORD_STATUS_UPDATE, recording ? 1 : 0, 0); }

// A failed recording's answer: false, with the reason in the caller's last
// error, as a Windows call that fails leaves it.
bool8 failed(const recording_status& status) {
  SetLastError(status.error);
  return 0;
}

// The running recording. One whose writer failed (the disk is full, say)
// ends here, on the caller's thread, where the engine may call back; the
// caller's last error then tells why.
std::optional<recording_status> running() {
  auto status = recorder_status();
  if (status && status->failed) {
    const auto last = recorder_stop();
    report(false);
    (void)failed(last ? *last : *status);
    return std::nullopt;
  }
  return status;
}

std::u16string recording_title(const char16_t* name, const ChListFormat::TChannelInfoStruct& channel,
                                const world_service& service) {
  for (const std::u16string& candidate :
       {std::u16string(name != nullptr ? name : u""), channel.Caption.read(), service.name}) {
    std::u16string title = safe_file_title(candidate);
    if (!title.empty()) return title;
  }
  return u"Recording";
}

std::u16string attempt_suffix(int attempt) {
  if (attempt == 1) return u"";
  const std::string digits = std::to_string(attempt);
  return u" (" + std::u16string(digits.begin(), digits.end()) + u")";
}

}  // namespace

bool8 SELVANE_STDCALL Record_IsRecording() { return running() ? 1 : 0; }

bool8 SELVANE_STDCALL Record_Start(const char16_t* file_name) {
  engine_state& s = state();
  if (!s.started || !s.channel || s.tuned == nullptr || running()) return 0;
  const world_service* service = find_service(*s.tuned, s.channel->SID);
  if (service == nullptr) return 0;
  const auto directory = native_path(s.media.record_directory);
  std::error_code error;
  if (!directory || !std::filesystem::is_directory(*directory, error)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }

  // The name is the application's or the channel's: outside text, which
  // names a file in the recording directory and never a path.
  const std::u16string title = recording_title(file_name, *s.channel, *service);
  const std::u16string stamp = file_time_stamp(clock_filetime(clock_now()));
  for (int attempt = 1; attempt <= max_name_attempts; ++attempt) {
    const std::filesystem::path file = *directory / (title + u" " + stamp + attempt_suffix(attempt) + u".ts");
    if (std::filesystem::exists(file, error)) continue;
    if (!recorder_start(file, ts::program_of(*service, *s.tuned))) return 0;  // its last error says why
    report(true);
    return 1;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

// A recording whose last writes, flush to the disk or close failed is no
// whole recording: false, and the last error says why.
bool8 SELVANE_STDCALL Record_Stop() {
  const auto last = recorder_stop();
  if (!last) return 0;
  report(false);
  return last->failed ? failed(*last) : 1;
}

bool8 SELVANE_STDCALL Record_GetStatus(std::uint32_t* elapsed_seconds, std::int64_t* free_space,
                                       std::int64_t* file_size, char16_t* file_name, std::int32_t capacity) {
  const auto status = running();
  if (!status) return 0;
  const std::int64_t seconds = status->elapsed / ticks_per_second;
  if (elapsed_seconds != nullptr)
    *elapsed_seconds = static_cast<std::uint32_t>(std::min<std::int64_t>(seconds, std::numeric_limits<std::uint32_t>::max()));
  if (free_space != nullptr) {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(status->file.parent_path(), error);
    *free_space = error ? 0
                        : static_cast<std::int64_t>(std::min<std::uintmax_t>(
                              space.available, static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max())));
  }
  if (file_size != nullptr) *file_size = static_cast<std::int64_t>(status->bytes);
  copy_text(status->file.u16string(), file_name, capacity);
  return 1;
}

void SELVANE_STDCALL Record_GetCurrentDirectory(char16_t* directory, std::int32_t capacity) {
  copy_text(state().media.record_directory, directory, capacity);
}

void SELVANE_STDCALL Record_SetCurrentDirectory(const char16_t* directory) {
  state().media.record_directory = directory != nullptr ? directory : u"";
}

void SELVANE_STDCALL Record_GetSettings(SelvaneEngine::TRecordSettings* settings) {
  if (settings != nullptr) *settings = state().media.record;
}

// The first directory of the settings becomes the one recordings go to.
void SELVANE_STDCALL Record_SetSettings(SelvaneEngine::TRecordSettings* settings) {
  if (settings == nullptr) return;
  media_state& media = state().media;
  media.record = *settings;
  const std::u16string first = settings->Directory1.read();
  if (!first.empty()) media.record_directory = first;
}

}  // namespace selvane::sim::functions
