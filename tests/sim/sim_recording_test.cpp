// SPDX-License-Identifier: MIT
// Recording against the simulated engine: the recorder's facade chooses the
// directory, the engine writes the tuned service as an MPEG transport
// stream there and reports the recording's start and end through the
// notification callback. The engine's clock is driven, so every file is
// the same on every run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/media/record.hpp"
#include "selvane/platform/win32api.hpp"
#include "sim/media/stream_analysis.hpp"
#include "tests/sim/sim_engine.hpp"
#include "tests/support/events.hpp"
#include "tests/support/temp_dir.hpp"

#if !defined(_WIN32)
#include "selvane/platform/posix/test_hooks.hpp"
#endif

namespace SelvaneEngine {
namespace {

using selvane::testing::ScopedSubscription;
using selvane::testing::TempDir;
namespace sim = selvane::sim;

constexpr std::size_t packet_size = 188;

// CRC-32/MPEG-2, one bit at a time: polynomial 0x04C11DB7, all ones first,
// not reflected, no final inversion.
std::uint32_t crc32_mpeg2(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<std::uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

struct Packet {
  const std::uint8_t* bytes;
  std::uint16_t pid;
  bool unit_start;
  bool has_adaptation;
  bool has_payload;
  std::uint8_t counter;
  // Where the payload starts.
  std::size_t payload;
};

std::vector<Packet> packets_of(const std::string& file) {
  std::vector<Packet> packets;
  EXPECT_EQ(file.size() % packet_size, 0u);
  for (std::size_t at = 0; at + packet_size <= file.size(); at += packet_size) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(file.data() + at);
    EXPECT_EQ(p[0], 0x47) << "sync byte of packet " << at / packet_size;
    const bool adaptation = (p[3] & 0x20) != 0;
    packets.push_back({p, static_cast<std::uint16_t>(be16(p + 1) & 0x1FFF), (p[1] & 0x40) != 0, adaptation,
                       (p[3] & 0x10) != 0, static_cast<std::uint8_t>(p[3] & 0x0F),
                       adaptation ? std::size_t{5} + p[4] : std::size_t{4}});
  }
  return packets;
}

// A section that starts in a packet: after the pointer field, its three
// header bytes and section_length more. Empty when it would overrun.
std::vector<std::uint8_t> section_of(const Packet& packet) {
  const std::size_t start = packet.payload + 1 + packet.bytes[packet.payload];
  if (start + 3 > packet_size) return {};
  const std::size_t length = (be16(packet.bytes + start + 1) & 0x0FFF) + 3u;
  if (start + length > packet_size) return {};
  return std::vector<std::uint8_t>(packet.bytes + start, packet.bytes + start + length);
}

struct PmtStream {
  std::uint8_t type;
  std::uint16_t pid;
  std::vector<std::uint8_t> descriptor_tags;
};

std::vector<PmtStream> streams_of_pmt(const std::vector<std::uint8_t>& pmt) {
  std::vector<PmtStream> streams;
  std::size_t at = 12 + (be16(&pmt[10]) & 0x0FFF);
  while (at + 5 <= pmt.size() - 4) {
    PmtStream s{pmt[at], static_cast<std::uint16_t>(be16(&pmt[at + 1]) & 0x1FFF), {}};
    const std::size_t end = at + 5 + (be16(&pmt[at + 3]) & 0x0FFF);
    for (std::size_t d = at + 5; d + 2 <= end; d += 2 + pmt[d + 1]) s.descriptor_tags.push_back(pmt[d]);
    streams.push_back(s);
    at = end;
  }
  return streams;
}

std::vector<std::int16_t> audio_pids(const CChannel& ch) {
  std::vector<std::int16_t> pids;
  for (const auto& s : *ch.m_LngStreams)
    if (s.IsAudioStream()) pids.push_back(s.m_Pid);
  return pids;
}

class SimRecording : public selvane::testing::SimDrivenTest {
 protected:
  // Tunes the channel, and records into `dir` through the settings.
  void tune_and_choose(const std::shared_ptr<CChannel>& ch, const TempDir& dir) {
    ASSERT_TRUE(ch);
    ASSERT_TRUE(Engine::SetChannel(ch, nullptr));
    CRecord::CRecordSettings settings = CRecord::GetSettings();
    settings.m_Directory1 = dir.path().u16string();
    CRecord::SetSettings(settings);
  }
};

TEST_F(SimRecording, WritesAValidTransportStreamOfTheTunedServiceIntoTheChosenDirectory) {
  TempDir dir;
  const auto ch = channel(u"Rhein TV HD");
  tune_and_choose(ch, dir);
  // The settings closed the directory with a backslash; on posix the
  // engine takes that for a separator.
  EXPECT_EQ(CRecord::GetCurrentDirectoryW(), dir.path().u16string() + u"\\");
  std::vector<bool> reported;
  ScopedSubscription update(Engine::OnRecordStatusUpdate, [&](bool recording) { reported.push_back(recording); });

  ASSERT_TRUE(CRecord::Start(std::nullopt));
  EXPECT_TRUE(CRecord::IsRecording());
  EXPECT_EQ(reported, std::vector<bool>{true});
  advance_clock(1000);
  const auto after_one = CRecord::GetStatus();
  advance_clock(2000);
  const auto after_three = CRecord::GetStatus();
  ASSERT_TRUE(after_one && after_three);
  EXPECT_EQ(after_one->m_Elapsed, std::chrono::seconds(1));
  EXPECT_EQ(after_three->m_Elapsed, std::chrono::seconds(3));
  EXPECT_GT(after_three->m_FileSize, after_one->m_FileSize);
  EXPECT_GT(after_three->m_FreeOnDisk, 0);
  ASSERT_TRUE(after_three->m_FileName);

  ASSERT_TRUE(CRecord::Stop());
  EXPECT_EQ(reported, (std::vector<bool>{true, false}));
  EXPECT_FALSE(CRecord::IsRecording());
  EXPECT_EQ(CRecord::GetStatus(), nullptr);
  EXPECT_FALSE(CRecord::Stop());

  // One file, in the directory, named after the channel and the time.
  const std::filesystem::path file(*after_three->m_FileName);
  ASSERT_EQ(dir.files().size(), 1u);
  EXPECT_TRUE(std::filesystem::equivalent(file.parent_path(), dir.path()));
  const std::string name = dir.files().front();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(Rhein TV HD \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.ts)"))) << name;
  const std::string bytes = dir.read(name);
  EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), after_three->m_FileSize);
  const std::vector<Packet> packets = packets_of(bytes);
  ASSERT_GE(packets.size(), 2u);

  // The file opens with the PAT: one programme, the service's, and its PMT.
  const std::string check = "123456789";  // the check value of CRC-32/MPEG-2
  ASSERT_EQ(crc32_mpeg2(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x0376E6E7u);
  const std::uint8_t* pat = packets[0].bytes;
  const std::uint16_t sid = ch->m_ID.m_SID;
  const std::uint16_t tid = ch->m_ID.m_TID;
  const std::uint16_t pmt_pid = ch->m_PMT_PID;
  const std::uint8_t expected_pat[] = {
      0x47, 0x40, 0x00, 0x10,  // sync, unit start + PID 0, payload only, counter 0
      0x00,                    // pointer field
      0x00, 0xB0, 0x0D,        // table 0 (PAT), section length 13
      static_cast<std::uint8_t>(tid >> 8), static_cast<std::uint8_t>(tid),  // transport_stream_id
      0xC1, 0x00, 0x00,        // version 0, current; section 0 of 0
      static_cast<std::uint8_t>(sid >> 8), static_cast<std::uint8_t>(sid),  // program_number
      static_cast<std::uint8_t>(0xE0 | (pmt_pid >> 8)), static_cast<std::uint8_t>(pmt_pid),  // PMT PID
  };
  EXPECT_TRUE(std::equal(std::begin(expected_pat), std::end(expected_pat), pat));
  EXPECT_EQ(static_cast<std::uint32_t>(be16(pat + 17)) << 16 | be16(pat + 19), crc32_mpeg2(pat + 5, 12));  // CRC_32

  // Then the PMT: the PCR on the video PID, the video and every audio stream
  // with their descriptors, subtitles and teletext.
  ASSERT_EQ(packets[1].pid, pmt_pid);
  ASSERT_TRUE(packets[1].unit_start);
  const std::vector<std::uint8_t> pmt = section_of(packets[1]);
  ASSERT_GE(pmt.size(), 16u);
  EXPECT_EQ(pmt[0], 0x02);  // table_id
  EXPECT_EQ(crc32_mpeg2(pmt.data(), pmt.size()), 0u) << "CRC over the whole section";
  EXPECT_EQ(be16(&pmt[3]), sid);                     // program_number
  EXPECT_EQ(be16(&pmt[8]) & 0x1FFF, ch->m_VideoPID);  // PCR_PID
  const std::vector<PmtStream> streams = streams_of_pmt(pmt);
  const std::vector<std::int16_t> audio = audio_pids(*ch);
  ASSERT_EQ(audio.size(), 3u);  // German, English, AC-3
  ASSERT_EQ(streams.size(), 6u);
  EXPECT_EQ(streams[0].type, 0x1B);  // H.264
  EXPECT_EQ(streams[0].pid, ch->m_VideoPID);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(streams[1 + i].pid, audio[i]) << i;
  EXPECT_EQ(streams[1].type, 0x03);  // MPEG-1 audio, ISO 639 language
  EXPECT_EQ(streams[1].descriptor_tags, std::vector<std::uint8_t>{0x0A});
  EXPECT_EQ(streams[3].type, 0x06);  // AC-3 in private data
  EXPECT_EQ(streams[3].descriptor_tags, (std::vector<std::uint8_t>{0x6A, 0x0A}));
  EXPECT_EQ(streams[4].descriptor_tags, std::vector<std::uint8_t>{0x59});  // subtitling
  EXPECT_EQ(streams[5].pid, ch->m_TeletextPID);
  EXPECT_EQ(streams[5].descriptor_tags, std::vector<std::uint8_t>{0x56});  // teletext

  // Packets on the video and audio PIDs, each PID counting on by one, and a
  // PCR that keeps rising.
  std::map<std::uint16_t, std::size_t> per_pid;
  std::map<std::uint16_t, std::uint8_t> last_counter;
  std::uint64_t last_pcr = 0;
  std::size_t pcrs = 0;
  for (const Packet& p : packets) {
    ++per_pid[p.pid];
    if (p.has_payload) {
      if (last_counter.count(p.pid) != 0) {
        EXPECT_EQ(p.counter, (last_counter[p.pid] + 1) & 0x0F) << "PID " << p.pid;
      }
      last_counter[p.pid] = p.counter;
    }
    if (p.has_adaptation && p.bytes[4] >= 7 && (p.bytes[5] & 0x10) != 0) {
      EXPECT_EQ(p.pid, ch->m_VideoPID);
      const std::uint64_t base = (static_cast<std::uint64_t>(p.bytes[6]) << 25) | (p.bytes[7] << 17) |
                                 (p.bytes[8] << 9) | (p.bytes[9] << 1) | (p.bytes[10] >> 7);
      if (pcrs > 0) {
        EXPECT_GT(base, last_pcr);
      }
      last_pcr = base;
      ++pcrs;
    }
  }
  // Three seconds at 25 frames a second, and the first frame: 76 frames, a
  // PCR in each.
  EXPECT_EQ(pcrs, 76u);
  EXPECT_GT(per_pid[ch->m_VideoPID], per_pid[static_cast<std::uint16_t>(audio[0])]);
  for (const std::int16_t pid : audio) EXPECT_GT(per_pid[static_cast<std::uint16_t>(pid)], 0u) << pid;
  EXPECT_EQ(per_pid[0], per_pid[pmt_pid]);  // the tables repeat together
  EXPECT_GT(per_pid[0], 1u);
}

TEST_F(SimRecording, NamesFromOutsideNeverLeaveTheRecordingDirectory) {
  const struct {
    const char* what;
    std::u16string caption;
    selvane::Text name;
    std::string title;
  } cases[] = {
      {"separators climbing out", u"../../escape", std::nullopt, "_.._escape"},
      {"Windows separators and reserved characters", u"News: 24/7 <HD>|\"a\\b\"?*", std::nullopt,
       "News_ 24_7 _HD___a_b___"},
      {"control characters", u"Tab\tNew\nline", std::nullopt, "Tab_New_line"},
      {"only dots and spaces: the broadcaster's name", u" . .. ", std::nullopt, "Rhein TV"},
      {"a device name gets a time stamp behind it", u"CON", std::nullopt, "CON"},
      {"a name the application gives, a path in it", u"Rhein TV", u"..\\..\\Windows\\x", "_.._Windows_x"},
  };
  const std::regex time_stamped(R"( \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.ts)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto renamed = std::make_shared<CChannel>();
    renamed->Assign(*channel(u"Rhein TV"), true);
    renamed->m_Caption = c.caption;
    tune_and_choose(renamed, dir);
    ASSERT_TRUE(CRecord::Start(c.name));
    ASSERT_TRUE(CRecord::Stop());
    ASSERT_EQ(dir.files().size(), 1u);
    const std::string name = dir.files().front();
    EXPECT_EQ(name.substr(0, c.title.size() + 1), c.title + " ");
    EXPECT_TRUE(std::regex_match(name.substr(c.title.size()), time_stamped)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".." / ".." / "escape"));
  }
}

TEST_F(SimRecording, ASecondRecordingInTheSameSecondGetsAName) {
  TempDir dir;
  tune_and_choose(channel(u"Rhein TV"), dir);
  ASSERT_TRUE(CRecord::Start(std::nullopt));
  EXPECT_FALSE(CRecord::Start(std::nullopt));  // one recording at a time
  ASSERT_TRUE(CRecord::Stop());
  ASSERT_TRUE(CRecord::Start(std::nullopt));  // the clock stands still
  ASSERT_TRUE(CRecord::Stop());
  std::vector<std::string> files = dir.files();
  ASSERT_EQ(files.size(), 2u);
  // " (2).ts" sorts before ".ts".
  EXPECT_EQ(files[1].substr(0, files[1].size() - 3) + " (2).ts", files[0]);
}

TEST_F(SimRecording, StartsOnlyWithSomethingToRecordAndSomewhereToPutIt) {
  TempDir dir;
  std::vector<bool> reported;
  ScopedSubscription update(Engine::OnRecordStatusUpdate, [&](bool recording) { reported.push_back(recording); });
  EXPECT_FALSE(CRecord::Start(std::nullopt));  // nothing tuned
  ASSERT_TRUE(Engine::SetChannel(channel(u"Rhein TV"), nullptr));
  EXPECT_FALSE(CRecord::Start(std::nullopt));  // no directory
  CRecord::SetCurrentDirectory((dir.path() / "missing").u16string());
  EXPECT_FALSE(CRecord::Start(std::nullopt));
  EXPECT_TRUE(Engine::SetTransponder(sim::transponder_plan(ETunerTypes::DVB_S, 192)[2], dish(192)));
  CRecord::SetCurrentDirectory(dir.path().u16string());
  EXPECT_FALSE(CRecord::Start(std::nullopt));  // a bare transponder is no service
  EXPECT_TRUE(reported.empty());
  EXPECT_TRUE(dir.files().empty());
}

TEST_F(SimRecording, ATuneOrTheEngineStopEndsTheRecording) {
  TempDir dir;
  tune_and_choose(channel(u"Rhein TV"), dir);
  std::vector<std::string> heard;
  ScopedSubscription update(Engine::OnRecordStatusUpdate,
                            [&](bool recording) { heard.push_back(recording ? "recording" : "stopped"); });
  ScopedSubscription changed(Engine::OnAfterChannelChange,
                             [&](std::shared_ptr<CChannel>) { heard.push_back("channel"); });
  ASSERT_TRUE(CRecord::Start(std::nullopt));
  advance_clock(500);
  ASSERT_TRUE(Engine::SetChannel(channel(u"Nordlicht"), nullptr));
  EXPECT_FALSE(CRecord::IsRecording());
  ASSERT_TRUE(CRecord::Start(std::nullopt));
  advance_clock(500);
  Engine::Stop();
  EXPECT_EQ(heard, (std::vector<std::string>{"recording", "stopped", "channel", "recording", "stopped"}));

  // Both files are whole: they end on a packet boundary.
  const std::vector<std::string> files = dir.files();
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& name : files) {
    const std::string bytes = dir.read(name);
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(bytes.size() % packet_size, 0u) << name;
  }
}

// The analyser a broadcaster runs over its stream, run over a recording of
// an AVC service with two MPEG audio streams, AC-3, DVB subtitles and
// teletext: everything in place, and every table and time where it belongs.
TEST_F(SimRecording, ARecordingPassesTheChecksOfAStreamAnalyser) {
  TempDir dir;
  tune_and_choose(channel(u"Rhein TV HD"), dir);
  ASSERT_TRUE(CRecord::Start(std::nullopt));
  advance_clock(3000);
  const auto status = CRecord::GetStatus();
  ASSERT_TRUE(CRecord::Stop());
  ASSERT_TRUE(status && status->m_FileName);
  const sim::ts::inspection found = sim::ts::inspect_file(std::filesystem::path(*status->m_FileName));

  for (const sim::ts::problem& p : found.problems) ADD_FAILURE() << p.what << " at packet " << p.packet;
  EXPECT_EQ(static_cast<std::int64_t>(found.bytes), status->m_FileSize);
  EXPECT_TRUE(found.all_synced);
  ASSERT_TRUE(found.pmt_found);
  ASSERT_TRUE(found.sdt_found);
  EXPECT_EQ(found.service_name, "Rhein TV HD");
  EXPECT_EQ(found.provider_name, "Selvane Media");

  struct Expected {
    const char* codec;
    const char* language;
  };
  const Expected expected[] = {{"h264", ""},   {"mp2", "deu"},          {"mp2", "eng"},
                               {"ac3", "deu"}, {"dvb_subtitle", "deu"}, {"dvb_teletext", "deu"}};
  ASSERT_EQ(found.streams.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(found.streams[i].codec, expected[i].codec);
    EXPECT_EQ(found.streams[i].language, expected[i].language);
    EXPECT_TRUE(found.streams[i].timed);
  }
  // 76 frames of 40 ms: one picture each, the audio frames begun within
  // them (24 ms of Layer II, 32 ms of AC-3), a subtitle cue every two
  // seconds, teletext from the first picture's presentation on.
  EXPECT_EQ(found.streams[0].pes_packets, 76u);
  EXPECT_EQ(found.streams[1].pes_packets, 127u);
  EXPECT_EQ(found.streams[2].pes_packets, 127u);
  EXPECT_EQ(found.streams[3].pes_packets, 95u);
  EXPECT_EQ(found.streams[4].pes_packets, 2u);
  EXPECT_EQ(found.streams[5].pes_packets, 76u - 13u);
  // A key picture whenever the time on the test card changes: once a second.
  EXPECT_GE(found.streams[0].random_access, 3u);
  EXPECT_LE(found.streams[0].random_access, 4u);

  // The PCR follows the engine's clock over the three seconds, 40 ms apart;
  // the PAT and PMT stand every 80 ms, the SDT every second; pictures and
  // sound are decoded 500 ms after they arrive, teletext 40 ms.
  constexpr std::int64_t ms = 27'000;
  EXPECT_EQ(found.pcrs, 76u);
  EXPECT_EQ(found.last_pcr - found.first_pcr, 3000 * ms);
  EXPECT_EQ(found.longest_pcr_gap, 40 * ms);
  EXPECT_EQ(found.longest_pat_gap, 80 * ms);
  EXPECT_EQ(found.longest_pmt_gap, 80 * ms);
  EXPECT_EQ(found.longest_sdt_gap, 1000 * ms);
  EXPECT_EQ(found.least_decoding_lead, 40 * 90);
  EXPECT_EQ(found.streams[0].first_pts - found.first_pcr / 300, 540 * 90);
  // What was recorded, within a frame: the last Layer II frame ends 8 ms
  // after the last picture.
  EXPECT_EQ(found.duration, 3048 * 90);
  EXPECT_LE(found.duration - 76 * 3600, 3600);
}

// A player opening a recording reads its span from the head and the tail
// alone: the same span the whole file gives, for a file within the two
// megabytes read and for one far beyond them.
TEST_F(SimRecording, ThePlayersSpanOfAFileIsTheSpanOfAllItsTimeStamps) {
  const struct {
    const char16_t* channel;
    std::uint32_t milliseconds;
    std::uintmax_t at_least;  // bytes
  } cases[] = {{u"Rhein Radio", 1500, 0}, {u"Rhein TV HD", 8000, 4u << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    TempDir dir;
    tune_and_choose(channel(c.channel), dir);
    ASSERT_TRUE(CRecord::Start(std::nullopt));
    advance_clock(c.milliseconds);
    const auto status = CRecord::GetStatus();
    ASSERT_TRUE(CRecord::Stop());
    ASSERT_TRUE(status && status->m_FileName);
    const std::filesystem::path file(*status->m_FileName);
    const sim::ts::inspection whole = sim::ts::inspect_file(file);
    EXPECT_GE(whole.bytes, c.at_least);
    EXPECT_TRUE(whole.problems.empty());
    EXPECT_GT(whole.duration, static_cast<std::int64_t>(c.milliseconds) * 90);
    EXPECT_EQ(sim::ts::recorded_span(file), whole.duration);
    EXPECT_EQ(sim::ts::first_pcr(file), whole.first_pcr);
  }
  TempDir empty;
  empty.write("none.ts", "");
  EXPECT_EQ(sim::ts::recorded_span(empty.path() / "none.ts"), 0);
  EXPECT_EQ(sim::ts::first_pcr(empty.path() / "none.ts"), -1);
  EXPECT_EQ(sim::ts::recorded_span(empty.path() / "missing.ts"), 0);
}

struct TsPacket {
  std::size_t at;  // offset in the file
  std::uint16_t pid;
  bool unit_start;
  bool pcr;
  std::size_t payload;  // offset of the payload in the file
};

std::vector<TsPacket> index_packets(const std::string& bytes) {
  std::vector<TsPacket> packets;
  for (std::size_t at = 0; at + packet_size <= bytes.size(); at += packet_size) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    const bool adaptation = (p[3] & 0x20) != 0;
    packets.push_back({at, static_cast<std::uint16_t>(be16(p + 1) & 0x1FFF), (p[1] & 0x40) != 0,
                       adaptation && p[4] >= 7 && (p[5] & 0x10) != 0,
                       at + (adaptation ? std::size_t{5} + p[4] : std::size_t{4})});
  }
  return packets;
}

// The analyser names what is wrong with a stream: each fault put into a
// good recording of a radio service is found, and only there.
TEST_F(SimRecording, TheAnalyserFindsWhatIsBroken) {
  TempDir dir;
  const auto ch = channel(u"Rhein Radio");
  tune_and_choose(ch, dir);
  ASSERT_TRUE(CRecord::Start(std::nullopt));
  advance_clock(2000);
  ASSERT_TRUE(CRecord::Stop());
  ASSERT_EQ(dir.files().size(), 1u);
  const std::string good = dir.read(dir.files().front());
  const std::vector<TsPacket> packets = index_packets(good);
  const auto audio = static_cast<std::uint16_t>(audio_pids(*ch).front());
  const auto nth = [&](auto&& wanted, std::size_t n) {
    for (const TsPacket& p : packets)
      if (wanted(p) && n-- == 0) return p;
    ADD_FAILURE() << "no such packet";
    return packets.front();
  };
  const auto on = [](std::uint16_t pid) { return [pid](const TsPacket& p) { return p.pid == pid; }; };
  const auto pes_start = [&](const TsPacket& p) { return p.pid == audio && p.unit_start; };
  const auto pcr = [](const TsPacket& p) { return p.pcr; };
  const std::uint16_t pmt_pid = ch->m_PMT_PID;

  const struct {
    const char* what;
    std::function<void(std::string&)> fault;
    std::string problem;
  } cases[] = {
      {"a sync byte lost", [&](std::string& b) { b[nth(on(audio), 9).at] = 0x46; }, "packet without its sync byte"},
      {"a counter skipped", [&](std::string& b) { b[nth(on(audio), 9).at + 3] ^= 0x01; },
       "continuity counter skips on PID " + std::to_string(audio)},
      {"a PMT with a wrong CRC", [&](std::string& b) { b[nth(on(pmt_pid), 3).payload + 12] ^= 0x20; },
       "section with a wrong CRC on PID " + std::to_string(pmt_pid)},
      {"a PTS of the past",
       [&](std::string& b) { b.replace(nth(pes_start, 20).payload + 9, 5, b, nth(pes_start, 0).payload + 9, 5); },
       "time stamps not rising on PID " + std::to_string(audio)},
      {"a PES due before it arrives",
       [&](std::string& b) {
         // The first audio PES opens the first frame, with its PCR.
         const TsPacket first = nth(pes_start, 0);
         const auto* p = reinterpret_cast<const std::uint8_t*>(b.data() + first.at);
         const std::uint64_t base =
             (std::uint64_t{p[6]} << 25) | (p[7] << 17) | (p[8] << 9) | (p[9] << 1) | (p[10] >> 7);
         const std::uint64_t pts = base - 900;
         const std::uint8_t field[5] = {
             static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E)), static_cast<std::uint8_t>(pts >> 22),
             static_cast<std::uint8_t>(((pts >> 14) & 0xFE) | 1), static_cast<std::uint8_t>(pts >> 7),
             static_cast<std::uint8_t>(((pts << 1) & 0xFE) | 1)};
         b.replace(first.payload + 9, 5, reinterpret_cast<const char*>(field), 5);
       },
       "decoding time before its PCR"},
      {"a PCR left out",
       [&](std::string& b) { b[nth(pcr, 10).at + 5] = static_cast<char>(b[nth(pcr, 10).at + 5] & ~0x10); },
       "PCR more than 40 ms apart"},
      {"PATs lost for a while",
       [&](std::string& b) {
         for (std::size_t n = 4; n < 12; ++n) {
           const std::size_t at = nth(on(0), n).at;
           b[at + 1] = static_cast<char>(b[at + 1] | 0x1F), b[at + 2] = '\xFF';  // the null PID
         }
       },
       "PAT or PMT more than 500 ms apart"},
      {"a cut through the last packet", [](std::string& b) { b.resize(b.size() - 100); },
       "a part of a packet at the end"},
  };
  dir.write("good.ts", good);
  const sim::ts::inspection clean = sim::ts::inspect_file(dir.path() / "good.ts");
  EXPECT_TRUE(clean.problems.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.fault(bytes);
    dir.write("broken.ts", bytes);
    const sim::ts::inspection found = sim::ts::inspect_file(dir.path() / "broken.ts");
    std::vector<std::string> named;
    for (const sim::ts::problem& p : found.problems) named.push_back(p.what);
    EXPECT_NE(std::find(named.begin(), named.end(), c.problem), named.end()) << ::testing::PrintToString(named);
  }
}

// The demo reads recordings back with the simulation's inspector; whatever a
// file holds, it answers without reading past a packet.
TEST(SimTransportStreamInspection, AnyFileGetsAnAnswer) {
  std::string pat_overrun(packet_size, '\xFF');
  const char pat_head[] = {0x47, 0x40, 0x00, 0x10, 0x00,  // PID 0, unit start; pointer field 0
                           0x00, '\xB0', '\xFF'};       // PAT, section length 255: past the packet
  pat_overrun.replace(0, sizeof pat_head, pat_head, sizeof pat_head);
  std::string bad_crc = pat_overrun;
  const char pat_body[] = {'\xB0', 0x0D, 0x04, 0x4D, '\xC1', 0x00, 0x00,  // length 13, TS id, version, sections
                           0x2B, 0x03, '\xE1', 0x00,                       // programme 11011 on PID 0x100
                           0x00, 0x00, 0x00, 0x00};                          // CRC_32: wrong
  bad_crc.replace(6, sizeof pat_body, pat_body, sizeof pat_body);
  const struct {
    const char* what;
    std::string bytes;
    std::uint64_t packets;
    bool synced;
  } cases[] = {
      {"empty", "", 0, false},
      {"no whole packet", std::string(100, '\x47'), 0, false},
      {"no sync bytes", std::string(2 * packet_size, '\0'), 2, false},
      {"a PAT that runs past its packet", pat_overrun, 1, true},
      {"a PAT with a wrong CRC", bad_crc, 1, true},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("file.ts", c.bytes);
    const sim::ts::inspection found = sim::ts::inspect_file(dir.path() / "file.ts");
    EXPECT_EQ(found.bytes, c.bytes.size());
    EXPECT_EQ(found.packets, c.packets);
    EXPECT_EQ(found.all_synced, c.synced);
    EXPECT_FALSE(found.pat_found);
    EXPECT_FALSE(found.pmt_found);
  }
  EXPECT_EQ(sim::ts::inspect_file(dir.path() / "missing.ts").bytes, 0u);
}

#if !defined(_WIN32)
// A disk that fails the recording's writes, or its flush to the disk at the
// end: the recording ends as a failure, and the caller's last error names
// the cause, as a Windows call that fails leaves it.
TEST_F(SimRecording, AFailedWriteOrFlushFailsTheRecordingAndSaysWhy) {
  using selvane::platform::posix::FileOperation;
  const struct {
    const char* name;
    FileOperation operation;
    DWORD error;
  } cases[] = {
      {"a write", FileOperation::Write, ERROR_DISK_FULL},
      {"the flush at the end", FileOperation::Flush, ERROR_WRITE_FAULT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    tune_and_choose(channel(u"Rhein TV"), dir);
    std::vector<bool> reported;
    ScopedSubscription update(Engine::OnRecordStatusUpdate, [&](bool recording) { reported.push_back(recording); });
    ASSERT_TRUE(CRecord::Start(std::nullopt));
    selvane::platform::posix::set_file_fault_hook([&](FileOperation operation, const std::u16string& path) -> DWORD {
      return operation == c.operation && path.ends_with(u".ts") ? c.error : 0;
    });
    advance_clock(500);
    SetLastError(ERROR_SUCCESS);
    if (c.operation == FileOperation::Write) {
      EXPECT_EQ(CRecord::GetStatus(), nullptr);
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_FALSE(CRecord::IsRecording());
    } else {
      ASSERT_NE(CRecord::GetStatus(), nullptr);
      EXPECT_FALSE(CRecord::Stop());
      EXPECT_EQ(GetLastError(), c.error);
    }
    selvane::platform::posix::set_file_fault_hook(nullptr);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_FALSE(CRecord::IsRecording());
    EXPECT_EQ(dir.files().size(), 1u) << "what was recorded stays";
  }
}
#endif

TEST_F(SimRecording, SettingsAreKeptAsTheyWereHandedOver) {
  CRecord::CRecordSettings settings = CRecord::GetSettings();
  EXPECT_EQ(settings.m_RecType, ERecordFormat::RT_TS);
  settings.m_RecType = static_cast<ERecordFormat>(9);
  settings.m_Directory1 = u"D:\\Recordings";
  settings.m_Directory2 = u"E:\\More\\";
  settings.m_Directory3 = u"F";
  settings.m_SplitBySize = 4'294'967'296;
  settings.m_bDoSplitBySize = true;
  settings.m_SplitByTime = 3600;
  settings.m_MinFileRec = 5;
  settings.m_bDoMinFileRec = true;
  CRecord::SetSettings(settings);
  const CRecord::CRecordSettings back = CRecord::GetSettings();
  EXPECT_EQ(static_cast<int>(back.m_RecType), 9);
  EXPECT_EQ(back.m_Directory1, u"D:\\Recordings\\");
  EXPECT_EQ(back.m_Directory2, u"E:\\More\\");
  EXPECT_EQ(back.m_Directory3, u"F");
  EXPECT_EQ(back.m_SplitBySize, 4'294'967'296);
  EXPECT_TRUE(back.m_bDoSplitBySize);
  EXPECT_EQ(back.m_SplitByTime, 3600u);
  EXPECT_FALSE(back.m_bDoSplitByTime);
  EXPECT_EQ(back.m_MinFileRec, 5u);
  EXPECT_TRUE(back.m_bDoMinFileRec);
  // The first directory is where recordings go now, until another is set.
  EXPECT_EQ(CRecord::GetCurrentDirectoryW(), u"D:\\Recordings\\");
  CRecord::SetCurrentDirectory(u"E:\\More\\");
  EXPECT_EQ(CRecord::GetCurrentDirectoryW(), u"E:\\More\\");
}

}  // namespace
}  // namespace SelvaneEngine
