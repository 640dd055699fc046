#include "tools/selvane/demo_recording.hpp"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/media/record.hpp"
#include "sim/ts_inspection.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::CRecord;

std::string hex_pid(std::uint16_t pid) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", pid);
  return text;
}

void show_file(DemoOutput& out, const std::filesystem::path& path, RecordingResult& result) {
  const sim::ts::Inspection ts = sim::ts::inspect_file(path);
  result.bytes = ts.bytes;
  result.packets = ts.packets;
  result.valid = ts.all_synced && ts.pat_found && ts.pmt_found;
  std::string streams;
  std::vector<std::u16string> stream_list;
  for (const sim::ts::InspectedStream& s : ts.streams) {
    const auto packets = ts.packets_per_pid.find(s.pid);
    const std::uint64_t count = packets != ts.packets_per_pid.end() ? packets->second : 0;
    char line[96];
    std::snprintf(line, sizeof line, "\n           %s  %-14s %s", hex_pid(s.pid).c_str(), s.kind.c_str(),
                  count != 0 ? (std::to_string(count) + " packets").c_str() : "listed, no packets recorded");
    streams += line;
    const std::string entry = hex_pid(s.pid) + " " + s.kind;
    stream_list.push_back(std::u16string(entry.begin(), entry.end()));
  }
  out.record("recording_file",
             "  file     " + result.file + "\n  size     " + std::to_string(ts.bytes) + " bytes, " +
                 std::to_string(ts.packets) + " packets of 188 bytes" +
                 (ts.all_synced ? ", each with its sync byte" : ", NOT all synced") + "\n  PAT      " +
                 (ts.pat_found ? "programme " + std::to_string(ts.program_number) + ", PMT on " + hex_pid(ts.pmt_pid)
                               : std::string("not found")) +
                 "\n  PMT      " +
                 (ts.pmt_found ? "PCR on " + hex_pid(ts.pcr_pid) + ", " + std::to_string(ts.streams.size()) +
                                     " streams:" + streams
                               : std::string("not found")),
             {{"file", json(std::string_view(result.file))},
              {"bytes", json(static_cast<std::int64_t>(ts.bytes))},
              {"packets", json(static_cast<std::int64_t>(ts.packets))},
              {"synced", json(ts.all_synced)},
              {"pat", json(ts.pat_found)},
              {"pmt", json(ts.pmt_found)},
              {"program", json(static_cast<std::int64_t>(ts.program_number))},
              {"pmt_pid", json(static_cast<std::int64_t>(ts.pmt_pid))},
              {"pcr_pid", json(static_cast<std::int64_t>(ts.pcr_pid))},
              {"streams", json(stream_list)}});
}

}  // namespace

RecordingResult record_a_few_seconds(DemoOutput& out, const std::filesystem::path& dir, int seconds) {
  RecordingResult result;
  CRecord::CRecordSettings settings = CRecord::GetSettings();
  settings.m_RecType = SelvaneEngine::ERecordFormat::RT_TS;
  settings.m_Directory1 = dir.u16string();
  CRecord::SetSettings(settings);
  if (!CRecord::Start(std::nullopt)) {
    result.failure = "starting a recording";
    return result;
  }
  std::shared_ptr<CRecord::CRecordStatus> status;
  for (int second = 1; second <= seconds; ++second) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (const auto now = CRecord::GetStatus()) status = now;
    if (!status) continue;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(status->m_Elapsed).count();
    out.record("recording",
               "  " + progress_bar(static_cast<std::size_t>(second), static_cast<std::size_t>(seconds), 12) + " " +
                   std::to_string(elapsed) + " s, " + std::to_string(status->m_FileSize) + " bytes",
               {{"seconds", json(static_cast<std::int64_t>(elapsed))},
                {"bytes", json(static_cast<std::int64_t>(status->m_FileSize))}});
  }
  if (!CRecord::Stop()) result.failure = "stopping the recording";
  if (!status || !status->m_FileName) {
    if (result.failure.empty()) result.failure = "the recording reported no file";
    return result;
  }
  const std::filesystem::path path(*status->m_FileName);
  const std::u8string name = path.filename().u8string();
  result.file.assign(name.begin(), name.end());
  show_file(out, path, result);
  if (!result.valid && result.failure.empty()) result.failure = "the recording is no valid transport stream";
  return result;
}

}  // namespace selvane::tool
