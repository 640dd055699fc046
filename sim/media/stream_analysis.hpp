// SPDX-License-Identifier: MIT
#pragma once

// Reading a transport stream file back, as a player's demultiplexer would,
// with the checks a broadcaster's analyser makes: packet sync, continuity
// per PID, the CRCs and repetition of the PAT, PMT and SDT, the order of
// the time stamps, the PCR's interval and its lead on the decoding times.
// The player's positions in a recording, and the demo's report of it, come
// from here.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace selvane::sim::ts {

// A stream the PMT lists, and what its packets held.
struct inspected_stream {
  std::uint16_t pid = 0;
  std::uint8_t type = 0;
  std::string kind;      // "H.264 video", "AC-3 audio", "teletext", ...
  std::string codec;     // as players name it: h264, mpeg2video, mp2, ac3, dvb_subtitle, dvb_teletext
  std::string language;  // ISO 639-2, empty when the PMT gives none
  std::uint64_t packets = 0;
  std::uint64_t pes_packets = 0;
  std::uint64_t random_access = 0;  // packets with the random access indicator
  bool timed = false;               // a PES packet with a PTS was seen
  // 90 kHz, counted on from the first PTS over any wrap of the field.
  std::int64_t first_pts = 0;
  std::int64_t last_pts = 0;
  std::int64_t last_step = 0;  // between the last two PTS
};

// Where a check failed first, and how often.
struct problem {
  std::string what;
  std::uint64_t packet;  // index of the first packet it was seen in
  std::uint64_t count;
};

struct inspection {
  std::uintmax_t bytes = 0;
  std::uint64_t packets = 0;
  bool all_synced = false;  // whole packets, each starting with 0x47
  bool pat_found = false;   // a PAT section with a valid CRC
  bool pmt_found = false;   // the PMT it points to, with a valid CRC
  bool sdt_found = false;   // an SDT of the transport stream, valid CRC, naming the programme
  std::uint16_t transport_stream_id = 0;
  std::uint16_t program_number = 0;
  std::uint16_t pmt_pid = 0;
  std::uint16_t pcr_pid = 0;
  std::string service_name;  // from the SDT, UTF-8
  std::string provider_name;
  std::vector<inspected_stream> streams;  // in PMT order
  std::map<std::uint16_t, std::uint64_t> packets_per_pid;

  std::uint64_t pcrs = 0;
  std::int64_t first_pcr = 0;  // 27 MHz, counted on over wraps
  std::int64_t last_pcr = 0;
  std::int64_t longest_pcr_gap = 0;  // 27 MHz
  // 27 MHz, between two sections of a table, and from the first PCR to the
  // first; -1 for a table never seen.
  std::int64_t longest_pat_gap = -1;
  std::int64_t longest_pmt_gap = -1;
  std::int64_t longest_sdt_gap = -1;
  // The least lead, 90 kHz, of a DTS (or PTS without one) over the PCR
  // before it; negative when something was due before it arrived.
  std::int64_t least_decoding_lead = 0;
  // From the first PTS of the audio and video streams to the end of their
  // last frame, 90 kHz; 0 without any.
  std::int64_t duration = 0;

  std::vector<problem> problems;  // empty for a clean stream
};

// Reads the whole file at `path`. An unreadable file gives an inspection of
// zeros with the problem named.
[[nodiscard]] inspection inspect_file(const std::filesystem::path& path);

// The span of a recording in 90 kHz units, as `duration` above, read from
// its first and last megabytes only (a player opening a file); 0 when no
// time stamp is found.
[[nodiscard]] std::int64_t recorded_span(const std::filesystem::path& path);

// The first PCR of a file (27 MHz, as the field holds it) from its first
// 64 KiB, -1 without one there.
[[nodiscard]] std::int64_t first_pcr(const std::filesystem::path& path);

}  // namespace selvane::sim::ts
