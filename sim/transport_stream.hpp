#pragma once

// MPEG transport stream, as the simulated engine records it: 188-byte
// packets carrying the PAT, the PMT of one programme with its PCR, and PES
// packets on the programme's video and audio PIDs whose payload is filler
// (no decoder gets a picture out of it, every demultiplexer a valid
// stream). Time runs in 40 ms frames: each frame holds one video picture and
// one audio frame per audio stream, and every fifth frame repeats the tables.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sim/world.hpp"

namespace selvane::sim::ts {

inline constexpr std::size_t packet_size = 188;
inline constexpr std::uint8_t sync_byte = 0x47;
inline constexpr std::uint16_t pat_pid = 0x0000;
// One frame, in 100-ns ticks.
inline constexpr std::int64_t frame_ticks = 400'000;
inline constexpr std::int64_t frames_per_second = 25;
// Packets of one frame on a video PID and on each audio PID.
inline constexpr std::size_t video_packets_per_frame = 20;
inline constexpr std::size_t audio_packets_per_frame = 2;
// The rate of a television service's stream, for what is measured in bytes
// of stream without a stream at hand (the time-shift buffer, a played file).
inline constexpr std::int64_t nominal_bytes_per_second = frames_per_second * 24 * packet_size;

// CRC-32/MPEG-2: polynomial 0x04C11DB7, all ones first, not reflected, no
// final inversion. Over a whole section, its CRC included, it gives 0.
[[nodiscard]] std::uint32_t crc32_mpeg2(const std::uint8_t* data, std::size_t size);

// ISO/IEC 13818-1 stream types.
enum stream_type : std::uint8_t {
  mpeg2_video = 0x02,
  mpeg1_audio = 0x03,
  pes_private_data = 0x06,  // DVB: AC-3, subtitles, teletext, told apart by descriptors
  h264_video = 0x1B,
};

struct ElementaryStream {
  std::uint8_t type;
  std::uint16_t pid;
  std::vector<std::uint8_t> descriptors;
  // PES stream id of the packets written on this PID, or 0 for a stream the
  // PMT names but the recording carries no packets of (subtitles, teletext).
  std::uint8_t pes_stream_id;
  std::size_t packets_per_frame;
};

struct Program {
  std::uint16_t transport_stream_id;
  std::uint16_t program_number;
  std::uint16_t pmt_pid;
  std::uint16_t pcr_pid;
  std::vector<std::uint8_t> program_descriptors;
  std::vector<ElementaryStream> streams;
};

// The programme of `service` as its PMT lists it: video, every audio stream,
// subtitles and teletext with their DVB descriptors, the CA system of a
// scrambled service (the recording holds the descrambled stream).
[[nodiscard]] Program program_of(const WorldService& service, std::uint16_t transport_stream_id);

// The PAT and PMT sections of a programme, CRC included.
[[nodiscard]] std::vector<std::uint8_t> pat_section(const Program& program);
[[nodiscard]] std::vector<std::uint8_t> pmt_section(const Program& program);

// Writes the programme frame by frame, each PID with its own continuity
// counter and the PCR in the first packet of every frame on the PCR PID.
class Multiplexer {
 public:
  explicit Multiplexer(Program program);

  // Appends the packets of the next frame to `out`.
  void write_frame(std::vector<std::uint8_t>& out);
  [[nodiscard]] std::uint64_t frames_written() const { return frame_; }

 private:
  void write_section(std::uint16_t pid, const std::vector<std::uint8_t>& section, std::vector<std::uint8_t>& out);
  void write_pes(const ElementaryStream& stream, bool with_pcr, std::vector<std::uint8_t>& out);
  void write_pcr_only(std::vector<std::uint8_t>& out);
  std::uint8_t next_counter(std::uint16_t pid);

  Program program_;
  std::vector<std::uint8_t> pat_;
  std::vector<std::uint8_t> pmt_;
  std::map<std::uint16_t, std::uint8_t> counters_;
  std::uint64_t frame_ = 0;
};

// A stream the PMT lists: its PID and what it carries ("H.264 video",
// "AC-3 audio", "teletext", ...), from its type and descriptors.
struct InspectedStream {
  std::uint16_t pid;
  std::string kind;
};

// What a reader finds in a transport stream file. Tables are looked for in
// the first packet of a section only: a section this engine writes fits in
// one.
struct Inspection {
  std::uintmax_t bytes = 0;
  std::uint64_t packets = 0;
  bool all_synced = false;  // whole packets, each starting with 0x47
  bool pat_found = false;   // a PAT section with a valid CRC
  bool pmt_found = false;   // the PMT it points to, with a valid CRC
  std::uint16_t program_number = 0;
  std::uint16_t pmt_pid = 0;
  std::uint16_t pcr_pid = 0;
  std::vector<InspectedStream> streams;  // in PMT order
  std::map<std::uint16_t, std::uint64_t> packets_per_pid;
};

// Reads the file at `path`; an unreadable file gives an inspection of zeros.
[[nodiscard]] Inspection inspect_file(const std::filesystem::path& path);

}  // namespace selvane::sim::ts
