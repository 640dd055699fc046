// SPDX-License-Identifier: MIT
#include "tools/selvane/demo_recording.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/media/record.hpp"
#include "selvane/platform/win32api.hpp"
#include "sim/media/stream_analysis.hpp"
#include "tools/selvane/tool_support.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::CRecord;

// The longest text, "0xffff", takes seven bytes with its terminator and fits the buffer.
std::string hex_pid(std::uint16_t pid) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%x", pid);
  return text;
}

// Video and audio are found anywhere in the kind, video first; the two subtitle kinds must match
// exactly, case included. Everything else is "data".
std::string codec_type(const std::string& kind) {
  if (kind.find("video") != std::string::npos) return "video";
  if (kind.find("audio") != std::string::npos) return "audio";
  if (kind == "DVB subtitles" || kind == "teletext") return "subtitle";
  return "data";
}

// ": <why>" after a call of the engine that failed, from the last error it
// left; nothing when it left none.
std::string cause() {
  // The last error keeps its value until something sets it again, so callers clear it before the
  // engine call and ask for the cause right after it. Otherwise an older error could be given as
  // the reason.
  if (GetLastError() == ERROR_SUCCESS) return {};
  return ": " + last_error_text();
}

// Serves the readable line and, without quotes, the JSON number: 5 becomes "5.000" in both.
std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// Inspects the recorded file, fills in the measurements of `result` and prints the report.
// result.file must already be set, as it is printed here; the failure text is left to the caller.
void show_file(demo_output& out, const std::filesystem::path& path, recording_result& result) {
  const sim::ts::inspection ts = sim::ts::inspect_file(path);
  result.bytes = ts.bytes;
  result.packets = ts.packets;
  result.streams = ts.streams.size();
  // The duration counts ticks of the 90 kHz clock: 450,000 ticks are 5 seconds.
  result.duration = static_cast<double>(ts.duration) / 90'000;
  // All of these are needed: a file with no listed problem is still not valid when one of the
  // three tables is missing or a packet is out of sync.
  result.valid = ts.all_synced && ts.pat_found && ts.pmt_found && ts.sdt_found && ts.problems.empty();
  std::string text = "  File       ";
  text.append(result.file).append(", ").append(std::to_string(ts.bytes)).append(" bytes, ");
  text.append(std::to_string(ts.packets)).append(" packets");
  // The programme's details are printed only when the PMT was found, and the service name only
  // when the SDT was too. The JSON record carries the fields either way, with flags that tell
  // whether they were found.
  if (ts.pmt_found) {
    text.append("\n  Program ").append(std::to_string(ts.program_number));
    if (ts.sdt_found) text.append("  ").append(ts.service_name).append(" (").append(ts.provider_name).append(")");
    text.append(", PMT ").append(hex_pid(ts.pmt_pid)).append(", PCR ").append(hex_pid(ts.pcr_pid));
  } else {
    text += "\n  no programme found";
  }
  std::vector<json_value> streams;
  for (std::size_t i = 0; i < ts.streams.size(); ++i) {
    const sim::ts::inspected_stream& s = ts.streams[i];
    char line[160];
    // The temporary strings behind the c_str() calls live until the end of this statement, so they
    // are valid while snprintf reads them. The cast makes the packet count match %ju on every
    // platform.
    std::snprintf(line, sizeof line, "\n    Stream #0:%zu[%s]%s: %s: %s (%s), %ju packets", i, hex_pid(s.pid).c_str(),
                  s.language.empty() ? "" : std::string("(").append(s.language).append(")").c_str(),
                  codec_type(s.kind).c_str(), s.codec.empty() ? "unknown" : s.codec.c_str(), s.kind.c_str(),
                  static_cast<std::uintmax_t>(s.packets));
    text += line;
    // An unknown codec stays an empty string here, while the readable line says "unknown".
    streams.push_back(json(json_fields{{"index", json(static_cast<std::int64_t>(i))},
                                      {"id", json(std::string_view(hex_pid(s.pid)))},
                                      {"codec_name", json(std::string_view(s.codec))},
                                      {"codec_type", json(std::string_view(codec_type(s.kind)))},
                                      {"kind", json(std::string_view(s.kind))},
                                      {"language", json(std::string_view(s.language))},
                                      {"packets", json(static_cast<std::int64_t>(s.packets))}}));
  }
  text.append("\n  Duration   ").append(seconds_text(result.duration)).append(" s");
  std::vector<std::u16string> problems;
  for (const sim::ts::problem& p : ts.problems) {
    std::string line = p.what;
    line.append(" (packet ").append(std::to_string(p.packet)).append(", ").append(std::to_string(p.count));
    line.append(" times)");
    // Widens each byte to one UTF-16 unit, which is right for ASCII text only.
    problems.emplace_back(line.begin(), line.end());
    text.append("\n  PROBLEM    ").append(line);
  }
  char checks[200];
  // PCR and table gaps are in 27 MHz ticks, 27,000 to the millisecond, so 1,080,000 prints as 40
  // ms. The decoding lead is in 90 kHz ticks, 90 to the millisecond. "passed" looks at the list of
  // problems alone, whereas result.valid also needs the tables and the sync.
  std::snprintf(checks, sizeof checks,
                "\n  Checks     %s: PCR at most %.0f ms apart, PAT and PMT %.0f ms, SDT %.0f ms; "
                "nothing due sooner than %.0f ms after it arrives",
                ts.problems.empty() ? "passed" : "FAILED", static_cast<double>(ts.longest_pcr_gap) / 27'000,
                static_cast<double>(std::max(ts.longest_pat_gap, ts.longest_pmt_gap)) / 27'000,
                static_cast<double>(ts.longest_sdt_gap) / 27'000, static_cast<double>(ts.least_decoding_lead) / 90);
  text += checks;
  out.record("recording_file", text,
             {{"file", json(std::string_view(result.file))},
              {"bytes", json(static_cast<std::int64_t>(ts.bytes))},
              {"packets", json(static_cast<std::int64_t>(ts.packets))},
              {"synced", json(ts.all_synced)},
              {"pat", json(ts.pat_found)},
              {"pmt", json(ts.pmt_found)},
              {"sdt", json(ts.sdt_found)},
              {"program_num", json(static_cast<std::int64_t>(ts.program_number))},
              {"service_name", json(std::string_view(ts.service_name))},
              {"service_provider", json(std::string_view(ts.provider_name))},
              {"pmt_pid", json(static_cast<std::int64_t>(ts.pmt_pid))},
              {"pcr_pid", json(static_cast<std::int64_t>(ts.pcr_pid))},
              {"nb_streams", json(static_cast<std::int64_t>(ts.streams.size()))},
              {"streams", json(streams)},
              {"duration", json_value{seconds_text(result.duration)}},
              {"problems", json(problems)}});
}

}  // namespace

// `told` is the folder the engine is given and `dir` the one the file is read from. They are
// separate because a replay must repeat the recorded folder name while its files lie elsewhere.
recording_result record_a_few_seconds(demo_output& out, const std::filesystem::path& dir,
                                     const std::filesystem::path& told, int seconds) {
  recording_result result;
  // The current settings are read first and only the format and folder changed, so the other
  // settings keep their values. They are not put back afterwards.
  CRecord::CRecordSettings settings = CRecord::GetSettings();
  settings.m_RecType = SelvaneEngine::ERecordFormat::RT_TS;
  settings.m_Directory1 = told.u16string();
  CRecord::SetSettings(settings);
  SetLastError(ERROR_SUCCESS);
  if (!CRecord::Start(std::nullopt)) {
    result.failure = "starting a recording" + cause();
    return result;
  }
  // Holds the last status received. The file name is taken from it after the recording has ended,
  // when the engine may have no status to give.
  std::shared_ptr<CRecord::CRecordStatus> status;
  bool ended = false;  // by the engine, before its time
  // Polls once a second until the time is up or the recording has ended. With zero seconds no
  // status is ever read, and the result is the failure "reported no file".
  for (int second = 1; second <= seconds && !ended; ++second) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    SetLastError(ERROR_SUCCESS);
    const auto now = CRecord::GetStatus();
    if (!now) {
      // No status: nothing records any more. The engine ended it, and
      // says why the way a failed Windows call does.
      result.failure = "the recording ended early" + cause();
      ended = true;
      continue;
    }
    status = now;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(status->m_Elapsed).count();
    out.record("recording",
               "  " + progress_bar(static_cast<std::size_t>(second), static_cast<std::size_t>(seconds), 12) + " " +
                   std::to_string(elapsed) + " s, " + std::to_string(status->m_FileSize) + " bytes",
               {{"seconds", json(static_cast<std::int64_t>(elapsed))},
                {"bytes", json(static_cast<std::int64_t>(status->m_FileSize))}});
  }
  SetLastError(ERROR_SUCCESS);
  // Stop is called only when the engine has not ended the recording itself; a second failure would
  // otherwise replace the reason already noted.
  if (!ended && !CRecord::Stop()) result.failure = "stopping the recording" + cause();
  // An early end does not return here if a status was seen: the part already recorded is still
  // inspected.
  if (!status || !status->m_FileName) {
    if (result.failure.empty()) result.failure = "the recording reported no file";
    return result;
  }
  // The engine's answer names the file; only its name is taken, and read
  // in the tour's own folder.
  const std::filesystem::path name = std::filesystem::path(*status->m_FileName).filename();
  // Copies the UTF-8 bytes into a plain string, so names outside ASCII are printed correctly
  // whatever the system's code page.
  const std::u8string shown = name.u8string();
  result.file.assign(shown.begin(), shown.end());
  show_file(out, dir / name, result);
  // An earlier failure, such as an early end, is kept, as it probably explains why the checks did
  // not pass.
  if (!result.valid && result.failure.empty()) result.failure = "the recording did not pass the checks";
  return result;
}

}  // namespace selvane::tool
