// SPDX-License-Identifier: MIT
#pragma once

// MPEG transport stream, as the simulated engine records it: 188-byte
// packets carrying the PAT, the PMT of one programme and the SDT with its
// service and provider names, the test card coded as video, audio frames of
// every audio stream, and the subtitles and teletext pages the engine shows.
//
// Time runs in 40 ms frames of the engine's clock. Each frame opens with
// the PCR, the clock's instant of the frame in 27 MHz units (taken modulo
// 2^33 of its 90 kHz base, as the field holds), and carries one picture and
// the audio frames that begin within it. Every access unit is decoded
// `decoding_delay` after the instant it shows and presented one frame
// later (audio: its DTS is its PTS), so the PCR always runs ahead of the
// DTS by the same delay. The PAT and PMT stand every other frame, the SDT
// once a second. DVB subtitles show a new cue every two seconds. Teletext,
// which a decoder takes within 40 ms of its arrival, is presented one frame
// after it arrives and so goes out as late as the pictures it goes with:
// one page a frame, in turn, and the subtitle page with each new cue.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/media/teletext_coding.hpp"
#include "sim/media/video_coding.hpp"
#include "sim/world.hpp"

namespace selvane::sim::ts {

inline constexpr std::size_t packet_size = 188;
inline constexpr std::uint8_t sync_byte = 0x47;
inline constexpr std::uint16_t pat_pid = 0x0000;
inline constexpr std::uint16_t sdt_pid = 0x0011;
// One frame, in 100-ns ticks of the engine's clock, and in 90 kHz units.
inline constexpr std::int64_t frame_ticks = 400'000;
inline constexpr std::int64_t frames_per_second = 25;
inline constexpr std::int64_t frame_90khz = 90'000 / frames_per_second;
// From an instant to the decoding of what it shows, 90 kHz units.
inline constexpr std::int64_t decoding_delay = 45'000;
inline constexpr std::int64_t decoding_delay_ticks = decoding_delay * 1000 / 9;
inline constexpr std::uint64_t frames_between_programme_tables = 2;
inline constexpr std::uint64_t frames_between_service_tables = 25;

// The rate of a television service as the engine measures it without a
// stream at hand (its bit rate display, the time-shift buffer's span).
inline constexpr std::size_t video_packets_per_frame = 20;
inline constexpr std::size_t audio_packets_per_frame = 2;
inline constexpr std::int64_t nominal_bytes_per_second = frames_per_second * 24 * packet_size;

// The 90 kHz count of a clock instant (100-ns ticks), modulo 2^33.
[[nodiscard]] std::uint64_t clock_90khz(std::int64_t ticks);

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

// What the packets of an elementary stream carry.
enum class content_kind { video, layer2_audio, ac3_audio, dvb_subtitles, teletext };

struct elementary_stream {
  std::uint8_t type;
  std::uint16_t pid;
  std::vector<std::uint8_t> descriptors;
  std::uint8_t pes_stream_id;
  content_kind content;
  // Subtitles: the composition page; teletext: the subtitle pages its
  // descriptor lists (magazine * 100 + page).
  std::vector<std::uint16_t> pages;
};

struct program_info {
  std::uint16_t transport_stream_id;
  std::uint16_t original_network_id;
  std::uint16_t program_number;
  std::uint16_t pmt_pid;
  std::uint16_t pcr_pid;
  std::vector<std::uint8_t> program_descriptors;
  std::vector<elementary_stream> streams;
  std::u16string service_name;
  std::u16string provider_name;
  std::uint8_t service_type;  // DVB: 0x01 television, 0x02 radio, 0x19 AVC HD television
};

// The programme of `service` on `transponder` as its PMT lists it: video,
// every audio stream, subtitles and teletext with their DVB descriptors, the
// CA system of a scrambled service (the recording holds the descrambled
// stream).
[[nodiscard]] program_info program_of(const world_service& service, const world_transponder& transponder);

// The PAT, PMT and SDT (actual transport stream) sections, CRC included.
[[nodiscard]] std::vector<std::uint8_t> pat_section(const program_info& program);
[[nodiscard]] std::vector<std::uint8_t> pmt_section(const program_info& program);
[[nodiscard]] std::vector<std::uint8_t> sdt_section(const program_info& program);

// What the multiplexer asks of the engine while it writes.
struct multiplexer_sources {
  // The clock's wall-clock time at an instant as the test card shows it,
  // "hh:mm:ss"; the picture is coded anew when it changes, and subtitle
  // cues name the time they begin at.
  std::function<std::string(std::int64_t instant)> time_text;
};

// Writes the programme frame by frame from the clock instant `start` on,
// each PID with its own continuity counter.
class multiplexer {
 public:
  multiplexer(program_info program, std::int64_t start, multiplexer_sources sources);
  ~multiplexer();
  multiplexer(const multiplexer&) = delete;
  multiplexer& operator=(const multiplexer&) = delete;

  // Appends the packets of the next frame to `out`.
  void write_frame(std::vector<std::uint8_t>& out);
  [[nodiscard]] std::uint64_t frames_written() const { return frame_; }

 private:
  struct pes_packet {
    std::uint8_t stream_id;
    std::uint64_t pts;
    std::uint64_t dts;  // equal to pts: none written
    bool random_access;
    const std::vector<std::uint8_t>* payload;
    std::uint8_t header_stuffing = 0;  // bytes of 0xFF at the end of the PES header
  };
  void write_video(const std::uint64_t* pcr_27mhz, std::vector<std::uint8_t>& out);
  void write_section(std::uint16_t pid, const std::vector<std::uint8_t>& section, std::vector<std::uint8_t>& out);
  void write_pes(std::uint16_t pid, const pes_packet& pes, const std::uint64_t* pcr_27mhz,
                 std::vector<std::uint8_t>& out);
  void write_pcr_only(std::uint64_t pcr_27mhz, std::vector<std::uint8_t>& out);
  std::uint8_t next_counter(std::uint16_t pid);
  std::int64_t instant(std::uint64_t frame) const;

  program_info program_;
  std::int64_t start_;
  multiplexer_sources sources_;
  std::vector<std::uint8_t> pat_;
  std::vector<std::uint8_t> pmt_;
  std::vector<std::uint8_t> sdt_;
  std::map<std::uint16_t, std::uint8_t> counters_;
  std::map<std::uint16_t, std::uint64_t> audio_frames_;  // per audio PID, frames written
  std::unique_ptr<video::encoder> encoder_;
  std::string shown_time_;  // on the last picture coded
  std::vector<teletext::teletext_page> teletext_pages_;
  struct subtitle_cue {
    std::uint64_t number = 0;
    bool changed = false;  // in this frame
    std::string text;
  };
  // The subtitle cue of the pictures coded now, and of those teletext
  // goes out with; nothing for teletext before its first picture.
  void follow_cue(subtitle_cue& cue, std::int64_t shown, bool first);
  subtitle_cue picture_cue_;
  subtitle_cue teletext_cue_;
  bool teletext_started_ = false;
  std::uint64_t frame_ = 0;
};

}  // namespace selvane::sim::ts
