/*
 * Builds an MPEG transport stream that carries one programme, and reads such files back.
 * program_of turns a world service into a Program, from which the Multiplexer makes its PAT and
 * PMT sections once, when constructed. write_frame then appends whole packets to the caller's
 * buffer: the tables when they are due, the PES packets of the streams that send any, and one
 * clock reference. PCR, PTS and continuity counters run on from call to call, so consecutive
 * frames of a stream must come from the same Multiplexer. inspect_file goes the other way, from
 * the first valid PAT to the PMT it names and the streams listed there.
 */
#include "sim/transport_stream.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

namespace selvane::sim::ts {
namespace {

using SelvaneEngine::EStreamTypes;

constexpr std::uint8_t table_pat = 0x00;
constexpr std::uint8_t table_pmt = 0x02;
constexpr std::size_t header_size = 4;
constexpr std::size_t pcr_field_size = 8;   // length, flags, 6 bytes of PCR
constexpr std::size_t pes_header_size = 14;  // start code, id, length, flags, PTS
constexpr std::uint64_t frames_between_tables = 5;
// The first frame's clock stands one second in; pictures are presented half
// a second after they arrive.
constexpr std::uint64_t pcr_start = 90'000;
// Ticks of the 90 kHz clock from one frame to the next; 25 frames a second, for instance, would
// make it 3600.
constexpr std::uint64_t pcr_per_frame = 90'000 / frames_per_second;
constexpr std::uint64_t presentation_delay = 45'000;

// Built once, on first use. Entry i is what eight shifts make of i placed in the top byte: for i =
// 1 the bit reaches the top after seven shifts, and the eighth leaves the polynomial itself,
// 0x04C11DB7.
const std::array<std::uint32_t, 256>& crc_table() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i << 24;
      for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x04C11DB7u : c << 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// A PID field with its reserved bits set, as 13-bit PIDs stand in PSI.
std::uint16_t reserved_pid(std::uint16_t pid) { return static_cast<std::uint16_t>(0xE000 | (pid & 0x1FFF)); }

// Writes exactly three bytes, which the fixed descriptor lengths of the callers count on. A
// language that is neither null nor empty must have three readable characters.
void put_language(std::vector<std::uint8_t>& out, const char* language) {
  for (int i = 0; i < 3; ++i)
    out.push_back(static_cast<std::uint8_t>(language != nullptr && language[0] != 0 ? language[i] : 'u'));
}

void language_descriptor(std::vector<std::uint8_t>& out, const char* language) {
  out.push_back(0x0A);  // ISO_639_language_descriptor
  out.push_back(4);
  put_language(out, language);
  out.push_back(0);  // audio type: undefined
}

// Completes a long-form section: its length after the first three bytes,
// then the CRC over everything before it.
std::vector<std::uint8_t> finish_section(std::vector<std::uint8_t> section) {
  // The length counts what follows its own field, the CRC included. A PAT with one programme has
  // 12 bytes here, so its length is 12 - 3 + 4 = 13 and the finished section has 16 bytes.
  const std::size_t length = section.size() - 3 + 4;
  section[1] = static_cast<std::uint8_t>(0xB0 | ((length >> 8) & 0x0F));  // syntax 1, '0', reserved '11'
  section[2] = static_cast<std::uint8_t>(length);
  // Taken after the length is filled in, because the CRC covers those bytes too. Appended high
  // byte first, it makes the CRC over the whole section come to zero, which section_in tests.
  const std::uint32_t crc = crc32_mpeg2(section.data(), section.size());
  for (int shift = 24; shift >= 0; shift -= 8) section.push_back(static_cast<std::uint8_t>(crc >> shift));
  return section;
}

// Replaces whatever `s` held. The two zero bytes after the table id hold the place of the length,
// which finish_section writes once the size is known.
void start_section(std::vector<std::uint8_t>& s, std::uint8_t table, std::uint16_t id) {
  s = {table, 0, 0};
  put16(s, id);
  s.push_back(0xC1);  // reserved '11', version 0, current
  s.push_back(0);     // section 0
  s.push_back(0);     // of 0
}

// Spreads the 33-bit base over four full bytes and the top bit of the fifth. The first frame's
// 90,000 becomes 00 00 AF C8 7E 00.
void put_pcr(std::uint8_t* at, std::uint64_t base) {
  at[0] = static_cast<std::uint8_t>(base >> 25);
  at[1] = static_cast<std::uint8_t>(base >> 17);
  at[2] = static_cast<std::uint8_t>(base >> 9);
  at[3] = static_cast<std::uint8_t>(base >> 1);
  at[4] = static_cast<std::uint8_t>(((base & 1) << 7) | 0x7E);  // 6 reserved bits, extension 0
  at[5] = 0;
}

// The 33 bits are split 3, 8, 7, 8 and 7, with a marker bit of 1 ending the first, third and fifth
// byte; the leading 0x2 says that a PTS stands alone. 135,000 becomes 21 00 09 1E B1.
void put_pts(std::uint8_t* at, std::uint64_t pts) {
  at[0] = static_cast<std::uint8_t>(0x20 | ((pts >> 29) & 0x0E) | 1);
  at[1] = static_cast<std::uint8_t>(pts >> 22);
  at[2] = static_cast<std::uint8_t>(((pts >> 14) & 0xFE) | 1);
  at[3] = static_cast<std::uint8_t>(pts >> 7);
  at[4] = static_cast<std::uint8_t>(((pts << 1) & 0xFE) | 1);
}

// Appends a packet filled with 0xFF, which serves as stuffing wherever the caller writes nothing.
// The adaptation control is 1 for payload alone, 2 for an adaptation field alone, 3 for both. The
// pointer returned leads into `out` and is good until `out` grows again.
std::uint8_t* new_packet(std::vector<std::uint8_t>& out, std::uint16_t pid, bool unit_start,
                         std::uint8_t adaptation_control, std::uint8_t counter) {
  const std::size_t at = out.size();
  out.resize(at + packet_size, 0xFF);
  std::uint8_t* p = out.data() + at;
  p[0] = sync_byte;
  p[1] = static_cast<std::uint8_t>((unit_start ? 0x40 : 0) | ((pid >> 8) & 0x1F));
  p[2] = static_cast<std::uint8_t>(pid);
  p[3] = static_cast<std::uint8_t>((adaptation_control << 4) | (counter & 0x0F));
  return p;
}

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// The section that starts in this packet, when it fits in it and its CRC
// holds; empty otherwise.
std::vector<std::uint8_t> section_in(const std::uint8_t* packet, std::uint8_t table) {
  if ((packet[1] & 0x40) == 0) return {};
  std::size_t at = header_size;
  const std::uint8_t control = (packet[3] >> 4) & 3;
  if ((control & 1) == 0) return {};
  if (control == 3) at += 1 + packet[at];
  // The adaptation length comes from the file and may point past the packet, so the position is
  // checked before the pointer field is read, and once more after the jump it causes.
  if (at >= packet_size) return {};
  at += 1 + packet[at];  // pointer field
  if (at + 3 > packet_size || packet[at] != table) return {};
  const std::size_t length = ((packet[at + 1] & 0x0F) << 8) | packet[at + 2];
  // Nine is the least a long-form section can have after its length: five more header bytes and
  // the four of the CRC.
  if (length < 9 || at + 3 + length > packet_size) return {};
  if (crc32_mpeg2(packet + at, 3 + length) != 0) return {};
  return std::vector<std::uint8_t>(packet + at, packet + at + 3 + length);
}

// What a PMT entry carries, by its type and, for private data, by the DVB
// descriptors in `pmt` from `at` to `end`.
std::string stream_kind(std::uint8_t type, const std::vector<std::uint8_t>& pmt, std::size_t at, std::size_t end) {
  switch (type) {
    case mpeg2_video: return "MPEG-2 video";
    case h264_video: return "H.264 video";
    case mpeg1_audio: return "MPEG audio";
    case 0x04: return "MPEG audio";
    default: break;
  }
  // Steps over a descriptor by its two leading bytes plus its stated length, so 0A 04 is passed in
  // six. The first known tag decides; a length that runs past `end` just ends the search.
  for (std::size_t d = at; d + 2 <= end; d += 2u + pmt[d + 1]) {
    if (pmt[d] == 0x6A) return "AC-3 audio";
    if (pmt[d] == 0x59) return "DVB subtitles";
    if (pmt[d] == 0x56) return "teletext";
  }
  return "stream type " + std::to_string(type);
}

}  // namespace

// Starts from all ones and applies no final inversion; this is why data followed by its own CRC
// gives zero.
std::uint32_t crc32_mpeg2(const std::uint8_t* data, std::size_t size) {
  const auto& table = crc_table();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
  return crc;
}

Program program_of(const WorldService& service, std::uint16_t transport_stream_id) {
  Program p{transport_stream_id, service.sid, service.pmt_pid, service.pcr_pid, {}, {}};
  // A video PID of 0 means a service without video, such as radio; its PMT then lists no video
  // stream.
  if (service.video_pid != 0)
    p.streams.push_back({service.avc ? h264_video : mpeg2_video, service.video_pid, {}, 0xE0, video_packets_per_frame});
  std::uint8_t audio_id = 0xC0;
  // The teletext stream being filled, by its place: pages of one PID follow
  // each other. A plain index, not an optional: GCC 12 takes an optional's
  // value for uninitialised here at -O2.
  constexpr std::size_t no_teletext = static_cast<std::size_t>(-1);
  std::size_t teletext = no_teletext;
  for (const WorldStream& s : service.streams) {
    // Starts as private data with no packets. Subtitles and teletext keep the zero, so the PMT
    // announces them but write_frame sends nothing on their PIDs.
    ElementaryStream es{pes_private_data, static_cast<std::uint16_t>(s.pid), {}, 0, 0};
    switch (s.type) {
      case EStreamTypes::EST_AUDIO:
        es.type = mpeg1_audio;
        es.pes_stream_id = audio_id++;
        es.packets_per_frame = audio_packets_per_frame;
        language_descriptor(es.descriptors, s.language);
        break;
      case EStreamTypes::EST_AC3_AUDIO:
        es.pes_stream_id = 0xBD;  // private_stream_1
        es.packets_per_frame = audio_packets_per_frame;
        // Assigned before the language is added, since the assignment replaces the whole list.
        es.descriptors = {0x6A, 1, 0x00};  // AC-3_descriptor, no optional fields
        language_descriptor(es.descriptors, s.language);
        break;
      case EStreamTypes::EST_SUBTITLE:
        // Eight bytes follow: three of language, one of type and two for each of the two page ids.
        es.descriptors = {0x59, 8};  // subtitling_descriptor
        put_language(es.descriptors, s.language);
        es.descriptors.push_back(static_cast<std::uint8_t>(s.sub_type));
        put16(es.descriptors, static_cast<std::uint16_t>(s.page));
        put16(es.descriptors, static_cast<std::uint16_t>(s.magazine));
        break;
      case EStreamTypes::EST_TELETEXT_PAGE: {
        // All pages of a teletext PID stand in one teletext_descriptor.
        if (teletext == no_teletext || p.streams[teletext].pid != es.pid) {
          es.descriptors = {0x56, 0};
          teletext = p.streams.size();
          p.streams.push_back(std::move(es));
        }
        // Taken after the push_back above, which may move the streams in memory and would leave an
        // earlier reference dangling.
        std::vector<std::uint8_t>& d = p.streams[teletext].descriptors;
        put_language(d, s.language);
        // The type fills the upper five bits and the magazine the lower three, so magazine 8 is
        // written as 0: type 2 in magazine 8 gives 0x10.
        d.push_back(static_cast<std::uint8_t>((s.sub_type << 3) | (s.magazine & 7)));
        d.push_back(static_cast<std::uint8_t>(s.page));
        // Recounted after each page: 5 for one, 10 for two. The single length byte has room for 51
        // pages.
        d[1] = static_cast<std::uint8_t>(d.size() - 2);
        continue;
      }
      case EStreamTypes::EST_CA_SYSTEM:
        // Conditional access is put at programme level, ahead of the stream list, and so applies
        // to all streams of the programme.
        p.program_descriptors.push_back(0x09);  // CA_descriptor
        p.program_descriptors.push_back(4);
        put16(p.program_descriptors, static_cast<std::uint16_t>(s.magazine));  // CA system id
        put16(p.program_descriptors, reserved_pid(static_cast<std::uint16_t>(s.pid)));
        continue;
      default: continue;
    }
    p.streams.push_back(std::move(es));
    // Another kind of stream closes the teletext entry: a page after it opens a new one, even on
    // the same PID.
    teletext = no_teletext;
  }
  return p;
}

std::vector<std::uint8_t> pat_section(const Program& program) {
  std::vector<std::uint8_t> s;
  start_section(s, table_pat, program.transport_stream_id);
  put16(s, program.program_number);
  put16(s, reserved_pid(program.pmt_pid));
  return finish_section(std::move(s));
}

std::vector<std::uint8_t> pmt_section(const Program& program) {
  std::vector<std::uint8_t> s;
  start_section(s, table_pmt, program.program_number);
  put16(s, reserved_pid(program.pcr_pid));
  put16(s, static_cast<std::uint16_t>(0xF000 | program.program_descriptors.size()));
  s.insert(s.end(), program.program_descriptors.begin(), program.program_descriptors.end());
  for (const ElementaryStream& es : program.streams) {
    s.push_back(es.type);
    put16(s, reserved_pid(es.pid));
    put16(s, static_cast<std::uint16_t>(0xF000 | es.descriptors.size()));
    s.insert(s.end(), es.descriptors.begin(), es.descriptors.end());
  }
  return finish_section(std::move(s));
}

Multiplexer::Multiplexer(Program program)
    : program_(std::move(program)), pat_(pat_section(program_)), pmt_(pmt_section(program_)) {}

// Returns the counter before advancing it, so a PID starts at 0 and goes back to 0 after 15. The
// map keeps the value of the next packet, on which write_pcr_only relies.
std::uint8_t Multiplexer::next_counter(std::uint16_t pid) { return counters_[pid]++ & 0x0F; }

void Multiplexer::write_section(std::uint16_t pid, const std::vector<std::uint8_t>& section,
                                std::vector<std::uint8_t>& out) {
  std::size_t done = 0;
  bool first = true;
  while (done < section.size()) {
    std::uint8_t* p = new_packet(out, pid, first, 1, next_counter(pid));
    std::size_t at = header_size;
    if (first) p[at++] = 0;  // pointer field: the section starts right here
    // The pointer byte costs the first packet one byte. With 188-byte packets a section of 200
    // bytes is split into 183 and 17, and the 0xFF left after it is stuffing.
    const std::size_t n = std::min(packet_size - at, section.size() - done);
    std::memcpy(p + at, section.data() + done, n);
    done += n;
    first = false;
  }
}

void Multiplexer::write_pes(const ElementaryStream& stream, bool with_pcr, std::vector<std::uint8_t>& out) {
  const std::uint64_t pcr = pcr_start + frame_ * pcr_per_frame;
  const std::size_t first_payload = packet_size - header_size - (with_pcr ? pcr_field_size : 0);
  // Needs at least one packet per frame, which write_frame ensures. With 188-byte packets, four of
  // them and a PCR give 176 + 3 * 184 = 728 bytes, and an audio header then states 722, leaving
  // out its first six.
  const std::size_t payload = first_payload + (stream.packets_per_frame - 1) * (packet_size - header_size);
  for (std::size_t i = 0; i < stream.packets_per_frame; ++i) {
    const bool first = i == 0;
    std::uint8_t* p = new_packet(out, stream.pid, first, first && with_pcr ? 3 : 1, next_counter(stream.pid));
    std::size_t at = header_size;
    if (first && with_pcr) {
      // The length byte does not count itself: seven bytes follow, the flags and the six of the
      // PCR.
      p[at] = pcr_field_size - 1;
      p[at + 1] = 0x10;  // PCR flag
      put_pcr(p + at + 2, pcr);
      at += pcr_field_size;
    }
    if (!first) continue;  // the rest of the frame is filler
    std::uint8_t* pes = p + at;
    pes[0] = 0;
    pes[1] = 0;
    pes[2] = 1;
    pes[3] = stream.pes_stream_id;
    // Video PES packets may leave their length open; audio ones state it.
    const std::size_t length = stream.pes_stream_id == 0xE0 ? 0 : payload - 6;
    pes[4] = static_cast<std::uint8_t>(length >> 8);
    pes[5] = static_cast<std::uint8_t>(length);
    pes[6] = 0x80;  // '10', not scrambled
    pes[7] = 0x80;  // PTS only
    pes[8] = 5;
    // The first frame has PCR 90,000 and so PTS 135,000. Streams of one frame share these values,
    // which keeps sound and picture together.
    put_pts(pes + 9, pcr + presentation_delay);
    static_assert(pes_header_size == 14);
  }
}

void Multiplexer::write_pcr_only(std::vector<std::uint8_t>& out) {
  // An adaptation field alone: the counter does not advance.
  const auto found = counters_.find(program_.pcr_pid);
  // The map holds the next counter, so one less is the last one sent: with 6 stored, this packet
  // repeats 5. Looking it up with find() adds no entry for a PID that carries nothing else.
  const std::uint8_t counter = found == counters_.end() ? 0 : static_cast<std::uint8_t>((found->second - 1) & 0x0F);
  std::uint8_t* p = new_packet(out, program_.pcr_pid, false, 2, counter);
  // The field is stretched over the whole packet, and the 0xFF after the PCR counts as its
  // stuffing.
  p[header_size] = packet_size - header_size - 1;
  p[header_size + 1] = 0x10;
  put_pcr(p + header_size + 2, pcr_start + frame_ * pcr_per_frame);
}

void Multiplexer::write_frame(std::vector<std::uint8_t>& out) {
  // Frames 0, 5, 10 and so on open with the tables, so a stream can be decoded from its first
  // packet and a reader joining later soon finds them.
  if (frame_ % frames_between_tables == 0) {
    write_section(pat_pid, pat_, out);
    write_section(program_.pmt_pid, pmt_, out);
  }
  bool pcr_written = false;
  for (const ElementaryStream& es : program_.streams) {
    if (es.packets_per_frame == 0) continue;
    // Just the first sending stream on the PCR PID carries the clock. When there is none, the
    // clock gets a packet of its own below, so a frame has exactly one PCR.
    const bool with_pcr = !pcr_written && es.pid == program_.pcr_pid;
    write_pes(es, with_pcr, out);
    pcr_written = pcr_written || with_pcr;
  }
  if (!pcr_written) write_pcr_only(out);
  // Advanced last, since the table schedule, the PCR and the PTS of this frame read it.
  ++frame_;
}

Inspection inspect_file(const std::filesystem::path& path) {
  Inspection found;
  std::ifstream in(path, std::ios::binary);
  if (!in) return found;
  std::error_code error;
  found.bytes = std::filesystem::file_size(path, error);
  // A failed file_size returns the largest value rather than 0, which would otherwise be reported
  // as the size.
  if (error) found.bytes = 0;
  found.all_synced = found.bytes != 0 && found.bytes % packet_size == 0;
  std::array<std::uint8_t, packet_size> packet{};
  // A short rest at the end of the file fails the read and is not counted; the size test above has
  // already cleared all_synced for it.
  while (in.read(reinterpret_cast<char*>(packet.data()), packet_size)) {
    ++found.packets;
    if (packet[0] != sync_byte) {
      found.all_synced = false;
      // The packet counts in the total but under no PID. Reading goes on at the same spacing,
      // without a search for the next sync byte.
      continue;
    }
    const std::uint16_t pid = read16(&packet[1]) & 0x1FFF;
    ++found.packets_per_pid[pid];
    if (pid == pat_pid && !found.pat_found) {
      const auto pat = section_in(packet.data(), table_pat);
      // 16 bytes are the eight of the header, one entry of four and the CRC. The first entry is
      // taken as the programme.
      if (pat.size() >= 16) {
        found.pat_found = true;
        found.program_number = read16(&pat[8]);
        found.pmt_pid = read16(&pat[10]) & 0x1FFF;
      }
    } else if (found.pat_found && !found.pmt_found && pid == found.pmt_pid) {
      const auto pmt = section_in(packet.data(), table_pmt);
      // The size is tested first because section_in returns an empty vector on failure. A rejected
      // section leaves pmt_found false, so a later copy of the PMT gets its turn.
      if (pmt.size() < 16 || read16(&pmt[3]) != found.program_number) continue;
      found.pmt_found = true;
      found.pcr_pid = read16(&pmt[8]) & 0x1FFF;
      // Entries start after twelve fixed bytes and the programme's own descriptors, and end before
      // the four bytes of CRC.
      std::size_t at = 12 + (read16(&pmt[10]) & 0x0FFF);
      const std::size_t end = pmt.size() - 4;
      while (at + 5 <= end) {
        // Held to `end` so that an overlong descriptor length cannot lead stream_kind into the CRC
        // or beyond the section.
        const std::size_t next = std::min(end, at + 5 + (read16(&pmt[at + 3]) & 0x0FFF));
        found.streams.push_back(
            {static_cast<std::uint16_t>(read16(&pmt[at + 1]) & 0x1FFF), stream_kind(pmt[at], pmt, at + 5, next)});
        at = next;
      }
    }
  }
  return found;
}

}  // namespace selvane::sim::ts
