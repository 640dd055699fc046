// SPDX-License-Identifier: MIT
#include "sim/media/transport_stream.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "selvane/core/utf.hpp"
#include "sim/media/audio_coding.hpp"
#include "sim/engine/clock.hpp"
#include "sim/media/subtitle_coding.hpp"

namespace selvane::sim::ts {
namespace {

using SelvaneEngine::EStreamTypes;

// Turns a simulated service into MPEG transport stream packets, one 40 ms frame at a time.
// program_of maps the world's service to a programme description, the section builders turn that
// into PAT, PMT and SDT bytes, and the multiplexer builds those once and repeats them between the
// media packets. Each write_frame call derives its times from the start instant and the frame
// number, codes what falls due, and sends it through write_pes or write_section, which cut it into
// 188-byte packets by way of new_packet. The continuity counters, the audio frame counts and the
// current cues are kept between calls, so frames can only be written in order.
constexpr std::uint8_t table_pat = 0x00;
constexpr std::uint8_t table_pmt = 0x02;
constexpr std::uint8_t table_sdt = 0x42;
constexpr std::size_t header_size = 4;
constexpr std::size_t payload_room = packet_size - header_size;
// The PCR base wraps at 33 bits and counts one for every 300 ticks of 27 MHz, so the whole count
// wraps at 300 times that.
constexpr std::uint64_t pcr_modulus = (std::uint64_t{1} << 33) * 300;
constexpr std::uint64_t pts_modulus = std::uint64_t{1} << 33;
// Audio frames, in ticks of the clock: 24 ms and 32 ms.
constexpr std::int64_t layer2_ticks = 10'000'000LL * audio::layer2_samples / audio::sample_rate;
constexpr std::int64_t ac3_ticks = 10'000'000LL * audio::ac3_samples / audio::sample_rate;
// These hold only if the divisions above leave no remainder. Audio instants are a frame count
// times this length, so a rounded length would make the sound drift from the pictures.
static_assert(layer2_ticks * audio::sample_rate == 10'000'000LL * audio::layer2_samples);
static_assert(ac3_ticks * audio::sample_rate == 10'000'000LL * audio::ac3_samples);
// The encoder's format, the test card and the placing of subtitles all use this size and have to
// agree on it.
constexpr int picture_width = 720;
constexpr int picture_height = 576;

// Entry i is what the byte i, standing in the top eight bits, leaves after eight shifts through
// the polynomial. Entry 1 reaches the top bit after seven shifts, so the eighth gives 0x04C11DB7
// itself. The table is built on the first call and shared afterwards.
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

// Writes exactly three bytes in every case, because the descriptors around it count on that: 4
// bytes in language_descriptor, 8 for a subtitle entry, 5 for each teletext page.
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

// A DVB text: plain when every character is printable ASCII, otherwise
// UTF-8 behind its selector 0x15. At most 255 bytes, whole characters.
std::vector<std::uint8_t> dvb_text(const std::u16string& text) {
  // An empty text counts as ASCII and gives no bytes at all, not a lone selector.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F; });
  std::string bytes;
  if (ascii) {
    bytes.assign(text.begin(), text.end());
  } else {
    bytes.assign(1, '\x15');
    bytes.append(selvane::utf16_to_utf8(text));
  }
  if (bytes.size() > 255) {
    // The limit is what a one-byte length can state. If the first byte cut off continues a
    // character, the cut moves back to that character's lead byte: with a two-byte character at
    // 254 and 255, keep becomes 254 and the character goes as a whole.
    std::size_t keep = 255;
    while (keep > 0 && (static_cast<unsigned char>(bytes[keep]) & 0xC0) == 0x80) --keep;
    bytes.resize(keep);
  }
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Completes a long-form section: its length after the first three bytes,
// then the CRC over everything before it.
std::vector<std::uint8_t> finish_section(std::vector<std::uint8_t> section, std::uint8_t private_bit = 0) {
  // The section arrives with its three header bytes in place and without its CRC, hence minus 3
  // and plus 4. A PAT of 12 bytes gets length 13 and ends up 16 bytes long.
  const std::size_t length = section.size() - 3 + 4;
  // syntax 1, private bit, reserved '11'
  section[1] = static_cast<std::uint8_t>(0xB0 | (private_bit << 6) | ((length >> 8) & 0x0F));
  section[2] = static_cast<std::uint8_t>(length);
  // The length bytes are covered by the CRC, so they must be filled in before it is computed. It
  // is appended high byte first, which is what makes the CRC over the finished section come to 0.
  const std::uint32_t crc = crc32_mpeg2(section.data(), section.size());
  for (int shift = 24; shift >= 0; shift -= 8) section.push_back(static_cast<std::uint8_t>(crc >> shift));
  return section;
}

// Replaces whatever s held. The two zero bytes after the table id are room for the length, which
// finish_section fills in, so every section started here has to pass through there.
void start_section(std::vector<std::uint8_t>& s, std::uint8_t table, std::uint16_t id) {
  s = {table, 0, 0};
  put16(s, id);
  s.push_back(0xC1);  // reserved '11', version 0, current
  s.push_back(0);     // section 0
  s.push_back(0);     // of 0
}

// The six bytes of a PCR: 33 bits of 90 kHz base, 6 reserved, 9 of 27 MHz extension.
void put_pcr(std::uint8_t* at, std::uint64_t pcr_27mhz) {
  const std::uint64_t base = pcr_27mhz / 300;
  const std::uint64_t extension = pcr_27mhz % 300;
  at[0] = static_cast<std::uint8_t>(base >> 25);
  at[1] = static_cast<std::uint8_t>(base >> 17);
  at[2] = static_cast<std::uint8_t>(base >> 9);
  at[3] = static_cast<std::uint8_t>(base >> 1);
  // 0x7E sets the six reserved bits and leaves the lowest one for the extension's ninth bit. An
  // extension of 299 (0x12B) puts 1 here and 0x2B in the next byte.
  at[4] = static_cast<std::uint8_t>(((base & 1) << 7) | 0x7E | (extension >> 8));
  at[5] = static_cast<std::uint8_t>(extension);
}

// A PTS or DTS field behind its four-bit prefix.
void put_timestamp(std::vector<std::uint8_t>& out, std::uint8_t prefix, std::uint64_t value) {
  // The 33 bits are split 3, 15 and 15, each group closed by a marker bit of 1. With prefix 2, the
  // value 45000 becomes 21 00 03 5F 91 in hex.
  out.push_back(static_cast<std::uint8_t>((prefix << 4) | ((value >> 29) & 0x0E) | 1));
  out.push_back(static_cast<std::uint8_t>(value >> 22));
  out.push_back(static_cast<std::uint8_t>(((value >> 14) & 0xFE) | 1));
  out.push_back(static_cast<std::uint8_t>(value >> 7));
  out.push_back(static_cast<std::uint8_t>(((value << 1) & 0xFE) | 1));
}

// Appends one packet and returns its start for the caller to fill. The pointer holds only until
// out grows again, so a packet must be finished before the next is begun.
std::uint8_t* new_packet(std::vector<std::uint8_t>& out, std::uint16_t pid, bool unit_start,
                         std::uint8_t adaptation_control, std::uint8_t counter) {
  const std::size_t at = out.size();
  // Filling with 0xFF lets callers leave unused bytes alone: they serve as stuffing behind a
  // section and inside an adaptation field.
  out.resize(at + packet_size, 0xFF);
  std::uint8_t* p = out.data() + at;
  p[0] = sync_byte;
  p[1] = static_cast<std::uint8_t>((unit_start ? 0x40 : 0) | ((pid >> 8) & 0x1F));
  p[2] = static_cast<std::uint8_t>(pid);
  p[3] = static_cast<std::uint8_t>((adaptation_control << 4) | (counter & 0x0F));
  return p;
}

// From 100 ns ticks to 27 MHz is a factor of 2.7, multiplied first so that the division loses
// less: one frame of 400,000 ticks is 1,080,000. Ticks must not be negative, as they are cast to
// unsigned.
std::uint64_t pcr_of(std::int64_t ticks) { return static_cast<std::uint64_t>(ticks) * 27 / 10 % pcr_modulus; }

}  // namespace

// One frame of 400,000 ticks gives 3600, the same as frame_90khz, so stamps taken from instants
// and stamps moved on by a frame agree.
std::uint64_t clock_90khz(std::int64_t ticks) { return static_cast<std::uint64_t>(ticks) * 9 / 1000 % pts_modulus; }

std::uint32_t crc32_mpeg2(const std::uint8_t* data, std::size_t size) {
  const auto& table = crc_table();
  std::uint32_t crc = 0xFFFFFFFFu;
  // The register's top byte, mixed with the next data byte, picks the entry that stands for eight
  // single-bit steps.
  for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
  return crc;
}

// The order of the streams here is the order in the PMT and also the order in which write_frame
// sends them: video first, then the service's own order.
program_info program_of(const world_service& service, const world_transponder& transponder) {
  program_info p{transponder.tid,
                 transponder.nid,
                 service.sid,
                 service.pmt_pid,
                 service.pcr_pid,
                 {},
                 {},
                 service.name,
                 service.provider,
                 static_cast<std::uint8_t>(service.kind == service_kind::radio ? 0x02
                                           : service.avc                      ? 0x19
                                                                         : 0x01)};
  // A service whose video PID is 0 gets no video stream, and the multiplexer then creates no
  // encoder.
  if (service.video_pid != 0)
    p.streams.push_back({service.avc ? h264_video : mpeg2_video, service.video_pid, {}, 0xE0, content_kind::video, {}});
  // Each layer II stream takes the next id from 0xC0 up. The other streams of the list share 0xBD
  // and are told apart by their PIDs.
  std::uint8_t audio_id = 0xC0;
  // The teletext stream being filled, by its place: pages of one PID follow
  // each other. A plain index, not an optional: GCC 12 takes an optional's
  // value for uninitialised here at -O2.
  constexpr std::size_t no_teletext = static_cast<std::size_t>(-1);
  std::size_t teletext = no_teletext;
  for (const world_stream& s : service.streams) {
    // The defaults already describe AC-3, so that case adds only descriptors; the others override
    // what differs.
    elementary_stream es{pes_private_data, static_cast<std::uint16_t>(s.pid), {}, 0xBD, content_kind::ac3_audio, {}};
    switch (s.type) {
      case EStreamTypes::EST_AUDIO:
        es.type = mpeg1_audio;
        es.pes_stream_id = audio_id++;
        es.content = content_kind::layer2_audio;
        language_descriptor(es.descriptors, s.language);
        break;
      case EStreamTypes::EST_AC3_AUDIO:
        es.descriptors = {0x6A, 1, 0x00};  // AC-3_descriptor, no optional fields
        language_descriptor(es.descriptors, s.language);
        break;
      case EStreamTypes::EST_SUBTITLE:
        es.content = content_kind::dvb_subtitles;
        es.pages = {static_cast<std::uint16_t>(s.page)};
        // The 8 bytes are three of language, one of type, and two each for the composition and
        // ancillary pages.
        es.descriptors = {0x59, 8};  // subtitling_descriptor
        put_language(es.descriptors, s.language);
        es.descriptors.push_back(static_cast<std::uint8_t>(s.sub_type));
        put16(es.descriptors, static_cast<std::uint16_t>(s.page));
        put16(es.descriptors, static_cast<std::uint16_t>(s.magazine));
        break;
      case EStreamTypes::EST_TELETEXT_PAGE: {
        // All pages of a teletext PID stand in one teletext_descriptor.
        if (teletext == no_teletext || p.streams[teletext].pid != es.pid) {
          es.content = content_kind::teletext;
          es.descriptors = {0x56, 0};
          // The index is taken before the push and the stream is reached through it afterwards,
          // since es has been moved from and a later push may move the whole vector.
          teletext = p.streams.size();
          p.streams.push_back(std::move(es));
        }
        elementary_stream& t = p.streams[teletext];
        std::vector<std::uint8_t>& d = t.descriptors;
        put_language(d, s.language);
        d.push_back(static_cast<std::uint8_t>((s.sub_type << 3) | (s.magazine & 7)));
        d.push_back(static_cast<std::uint8_t>(s.page));
        // Brought up to date after every page, at five bytes each: two pages make the descriptor
        // 12 bytes long and this length 10.
        d[1] = static_cast<std::uint8_t>(d.size() - 2);
        // Subtitle pages (for the hearing impaired too) carry the cues.
        // Magazine 0 stands for 8; the page number is two hex digits.
        const int magazine = (s.magazine & 7) == 0 ? 8 : s.magazine & 7;
        // The number reads as a viewer would key it: magazine 8 with page 0x88 gives 888.
        // write_frame splits it up again the same way.
        if (s.sub_type == 2 || s.sub_type == 5)
          t.pages.push_back(static_cast<std::uint16_t>(magazine * 100 + ((s.page >> 4) & 0xF) * 10 + (s.page & 0xF)));
        // Leaves by continue because the stream is already in the list. The push below would add
        // an emptied one, and the reset would end the run of pages.
        continue;
      }
      // Conditional access belongs to the programme as a whole, so it goes into the programme's
      // descriptors and adds no stream. A run of teletext pages goes on past it.
      case EStreamTypes::EST_CA_SYSTEM:
        p.program_descriptors.push_back(0x09);  // CA_descriptor
        p.program_descriptors.push_back(4);
        put16(p.program_descriptors, static_cast<std::uint16_t>(s.magazine));  // CA system id
        put16(p.program_descriptors, reserved_pid(static_cast<std::uint16_t>(s.pid)));
        continue;
      default: continue;
    }
    p.streams.push_back(std::move(es));
    // Any other stream ends the run, so a later teletext page starts a new entry even on the same
    // PID.
    teletext = no_teletext;
  }
  return p;
}

std::vector<std::uint8_t> pat_section(const program_info& program) {
  std::vector<std::uint8_t> s;
  start_section(s, table_pat, program.transport_stream_id);
  put16(s, program.program_number);
  put16(s, reserved_pid(program.pmt_pid));
  return finish_section(std::move(s));
}

std::vector<std::uint8_t> pmt_section(const program_info& program) {
  std::vector<std::uint8_t> s;
  start_section(s, table_pmt, program.program_number);
  put16(s, reserved_pid(program.pcr_pid));
  // The upper four bits are reserved and set; the length has the lower twelve.
  put16(s, static_cast<std::uint16_t>(0xF000 | program.program_descriptors.size()));
  s.insert(s.end(), program.program_descriptors.begin(), program.program_descriptors.end());
  for (const elementary_stream& es : program.streams) {
    s.push_back(es.type);
    put16(s, reserved_pid(es.pid));
    put16(s, static_cast<std::uint16_t>(0xF000 | es.descriptors.size()));
    s.insert(s.end(), es.descriptors.begin(), es.descriptors.end());
  }
  return finish_section(std::move(s));
}

std::vector<std::uint8_t> sdt_section(const program_info& program) {
  std::vector<std::uint8_t> s;
  start_section(s, table_sdt, program.transport_stream_id);
  put16(s, program.original_network_id);
  s.push_back(0xFF);  // reserved
  put16(s, program.program_number);
  s.push_back(0xFC);  // reserved, no EIT schedule, no EIT present/following
  const std::vector<std::uint8_t> provider = dvb_text(program.provider_name);
  const std::vector<std::uint8_t> name = dvb_text(program.service_name);
  std::vector<std::uint8_t> service = {0x48, 0, program.service_type};  // service_descriptor
  service.push_back(static_cast<std::uint8_t>(provider.size()));
  service.insert(service.end(), provider.begin(), provider.end());
  service.push_back(static_cast<std::uint8_t>(name.size()));
  service.insert(service.end(), name.begin(), name.end());
  // Known only once both texts are in. A provider of 3 bytes and a name of 5 make 13 bytes in all,
  // so 11 is stored.
  service[1] = static_cast<std::uint8_t>(service.size() - 2);
  // Running, free to air (the recording holds the descrambled stream).
  put16(s, static_cast<std::uint16_t>(0x8000 | service.size()));
  s.insert(s.end(), service.begin(), service.end());
  return finish_section(std::move(s), 1);
}

// The sections are built from program_, not from the parameter, which has been moved from by then.
// This relies on program_ being declared before pat_, pmt_ and sdt_ in the class.
multiplexer::multiplexer(program_info program, std::int64_t start, multiplexer_sources sources)
    : program_(std::move(program)),
      start_(start),
      sources_(std::move(sources)),
      pat_(pat_section(program_)),
      pmt_(pmt_section(program_)),
      sdt_(sdt_section(program_)) {
  for (const elementary_stream& es : program_.streams) {
    if (es.content != content_kind::video) continue;
    video::picture_format format;
    format.codec = es.type == h264_video ? video::codec_kind::h264 : video::codec_kind::mpeg2;
    format.width = picture_width;
    format.height = picture_height;
    format.frames_per_second = static_cast<int>(frames_per_second);
    encoder_ = std::make_unique<video::encoder>(format);
    break;
  }
  teletext_pages_ = teletext::pages_on_air(program_.service_name);
}

multiplexer::~multiplexer() = default;

// Sets changed anew on every call, so it is true only in the frame where a cue begins. With cues
// of two seconds, frames 0 to 49 show cue 0 and frame 50 starts cue 1. Shown must not lie before
// start_, or the unsigned number would be huge.
void multiplexer::follow_cue(subtitle_cue& cue, std::int64_t shown, bool first) {
  const std::uint64_t number = static_cast<std::uint64_t>((shown - start_) / subtitles::cue_ticks);
  // Cue 0 equals the number a fresh cue holds, so without first it would never count as new.
  cue.changed = first || number != cue.number;
  if (!cue.changed) return;
  cue.number = number;
  // The time named is that of the cue's beginning, not of the frame at hand, so pictures and
  // teletext get the same text although they reach the cue in different frames.
  const std::int64_t begin = start_ + static_cast<std::int64_t>(number) * subtitles::cue_ticks;
  cue.text = subtitles::cue_text(number, sources_.time_text ? sources_.time_text(begin) : std::string());
}

std::int64_t multiplexer::instant(std::uint64_t frame) const {
  return start_ + static_cast<std::int64_t>(frame) * frame_ticks;
}

// Gives the counter for a packet with payload and moves it on; a PID's first packet gets 0. The
// stored byte wraps at 256, a multiple of 16, so the four bits run from 15 to 0 without a gap.
std::uint8_t multiplexer::next_counter(std::uint16_t pid) { return counters_[pid]++ & 0x0F; }

void multiplexer::write_section(std::uint16_t pid, const std::vector<std::uint8_t>& section,
                                std::vector<std::uint8_t>& out) {
  std::size_t done = 0;
  bool first = true;
  while (done < section.size()) {
    std::uint8_t* p = new_packet(out, pid, first, 1, next_counter(pid));
    std::size_t at = header_size;
    if (first) p[at++] = 0;  // pointer field: the section starts right here
    // The pointer field leaves 183 bytes in the first packet and 184 in later ones. A section of
    // 200 bytes takes two packets, the second with 17 bytes and the rest left at 0xFF.
    const std::size_t n = std::min(packet_size - at, section.size() - done);
    std::memcpy(p + at, section.data() + done, n);
    done += n;
    first = false;
  }
}

// One PES packet: its header, then the payload over as many packets as it
// takes, the last one filled up by its adaptation field. The first packet
// carries the PCR when one is given, and the random access indicator.
void multiplexer::write_pes(std::uint16_t pid, const pes_packet& pes, const std::uint64_t* pcr_27mhz,
                            std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> bytes = {0, 0, 1, pes.stream_id, 0, 0};
  const bool with_dts = pes.dts != pes.pts;
  bytes.push_back(0x84);  // '10', not scrambled, data aligned
  bytes.push_back(with_dts ? 0xC0 : 0x80);
  // Counts the stamps, five bytes each, and the stuffing after them; it has to match what the next
  // lines append.
  bytes.push_back(static_cast<std::uint8_t>((with_dts ? 10 : 5) + pes.header_stuffing));
  put_timestamp(bytes, with_dts ? 3 : 2, pes.pts);
  if (with_dts) put_timestamp(bytes, 1, pes.dts);
  bytes.insert(bytes.end(), pes.header_stuffing, 0xFF);
  bytes.insert(bytes.end(), pes.payload->begin(), pes.payload->end());
  // Video may leave the length open when it is beyond the field.
  const std::size_t length = bytes.size() - 6;
  // A longer packet keeps the two zeros it began with, which mark an open length.
  if (length <= 0xFFFF) {
    bytes[4] = static_cast<std::uint8_t>(length >> 8);
    bytes[5] = static_cast<std::uint8_t>(length);
  }
  std::size_t done = 0;
  bool first = true;
  while (done < bytes.size()) {
    const bool flags = first && (pcr_27mhz != nullptr || pes.random_access);
    // The adaptation field this packet needs without stuffing, its length byte included.
    const std::size_t needed = flags ? 2 + (pcr_27mhz != nullptr ? 6 : 0) : 0;
    const std::size_t left = bytes.size() - done;
    // Takes the larger of what the flags need and what a short remainder leaves over. With a PCR,
    // 8 bytes are needed, so at most 176 of payload fit; with 100 bytes left and no flags, the
    // field is 84. It is never less than the shortfall, so the copy below cannot read past the
    // end.
    const std::size_t field = std::max(needed, left < payload_room ? payload_room - left : 0);
    std::uint8_t* p = new_packet(out, pid, first, field != 0 ? 3 : 1, next_counter(pid));
    if (field != 0) {
      p[header_size] = static_cast<std::uint8_t>(field - 1);
      // With 183 bytes left the field is a single byte: a length of 0 and no room for flags.
      if (field > 1) {
        std::uint8_t* af = p + header_size + 1;
        // The packet was filled with 0xFF, which would read as every flag being set.
        af[0] = 0;
        if (flags && pes.random_access) af[0] |= 0x40;
        if (flags && pcr_27mhz != nullptr) {
          af[0] |= 0x10;
          put_pcr(af + 1, *pcr_27mhz);
        }
      }
    }
    const std::size_t n = payload_room - field;
    std::memcpy(p + header_size + field, bytes.data() + done, n);
    done += n;
    first = false;
  }
}

void multiplexer::write_pcr_only(std::uint64_t pcr_27mhz, std::vector<std::uint8_t>& out) {
  // An adaptation field alone: the counter does not advance.
  const auto found = counters_.find(program_.pcr_pid);
  // The map holds the next counter, so the last one sent is one less; the mask turns a step below
  // 0 into 15.
  const std::uint8_t counter = found == counters_.end() ? 0 : static_cast<std::uint8_t>((found->second - 1) & 0x0F);
  std::uint8_t* p = new_packet(out, program_.pcr_pid, false, 2, counter);
  // The field takes up the whole packet. What follows the PCR stays 0xFF as stuffing.
  p[header_size] = payload_room - 1;
  p[header_size + 1] = 0x10;
  put_pcr(p + header_size + 2, pcr_27mhz);
}

// Writes tables when due, then each stream's packets, then a PCR if none has gone out. The frame
// number moves on last, since every instant above depends on it.
void multiplexer::write_frame(std::vector<std::uint8_t>& out) {
  const std::int64_t now = instant(frame_);
  const std::int64_t next = instant(frame_ + 1);
  if (frame_ % frames_between_programme_tables == 0) {
    write_section(pat_pid, pat_, out);
    write_section(program_.pmt_pid, pmt_, out);
  }
  if (frame_ % frames_between_service_tables == 0) write_section(sdt_pid, sdt_, out);
  const std::uint64_t pcr = pcr_of(now);
  bool pcr_written = false;
  // Hands out the PCR once a frame, to the first PES packet on the PCR PID. Asking counts as
  // writing it, so call this only for a packet that is certain to be written.
  const auto pcr_for = [&](std::uint16_t pid) -> const std::uint64_t* {
    if (pcr_written || pid != program_.pcr_pid) return nullptr;
    pcr_written = true;
    return &pcr;
  };
  // For an instant at count 0 the PCR is 0, decoding is at 45000 and presentation at 48600. The
  // sum is not reduced yet; the video case does that when it uses it.
  const std::uint64_t decoded = clock_90khz(now) + decoding_delay;
  const std::uint64_t presented = (decoded + frame_90khz) % pts_modulus;
  follow_cue(picture_cue_, now, frame_ == 0);
  // Teletext carries what the pictures showed half a second ago, because it is presented one frame
  // after it is sent while pictures wait for the decoding delay. The delay is 12.5 frames, so
  // teletext begins with frame 13.
  const std::int64_t teletext_shown = now - decoding_delay_ticks;
  const bool teletext_due = teletext_shown >= start_;
  if (teletext_due) {
    // The first call comes well after frame 0, so a flag of its own marks it.
    follow_cue(teletext_cue_, teletext_shown, !teletext_started_);
    teletext_started_ = true;
  }
  for (const elementary_stream& es : program_.streams) {
    switch (es.content) {
      case content_kind::video: {
        if (!encoder_) break;
        // A new picture when the time on it changes: a key picture a second.
        const std::string shown = sources_.time_text ? sources_.time_text(now) : std::string();
        video::access_unit unit;
        // Without a time source the text is always empty and equals the initial shown_time_, so
        // the test for frame 0 is what gets the first card coded.
        if (frame_ == 0 || shown != shown_time_) {
          shown_time_ = shown;
          const video::rgb_picture card = video::test_card(picture_width, picture_height, program_.service_name, shown);
          unit = encoder_->encode(&card);
        } else {
          unit = encoder_->encode(nullptr);
        }
        const pes_packet pes{es.pes_stream_id, presented, decoded % pts_modulus, unit.key, &unit.bytes};
        write_pes(es.pid, pes, pcr_for(es.pid), out);
        break;
      }
      case content_kind::layer2_audio:
      case content_kind::ac3_audio: {
        const bool ac3 = es.content == content_kind::ac3_audio;
        const std::int64_t frame_length = ac3 ? ac3_ticks : layer2_ticks;
        const std::vector<std::uint8_t>& frame = ac3 ? audio::ac3_frame() : audio::layer2_frame();
        // The frames that begin before the next video frame, each presented
        // at the instant of its first sample.
        std::uint64_t& written = audio_frames_[es.pid];
        // Counting from the frames written so far lets audio run on across picture frames. Layer
        // II frames of 24 ms begin at 0 and 24 in the first frame, 48 and 72 in the second, and
        // only 96 in the third: five in 120 ms.
        for (std::int64_t begin = start_ + static_cast<std::int64_t>(written) * frame_length; begin < next;
             begin += frame_length, ++written) {
          // The same delay as for pictures, so sound and picture of one instant are presented
          // together.
          const std::uint64_t pts = (clock_90khz(begin) + decoding_delay + frame_90khz) % pts_modulus;
          write_pes(es.pid, pes_packet{es.pes_stream_id, pts, pts, false, &frame}, pcr_for(es.pid), out);
        }
        break;
      }
      case content_kind::dvb_subtitles: {
        if (!picture_cue_.changed) break;
        const subtitles::indexed_bitmap bitmap = subtitles::render(picture_cue_.text);
        // Centred, or at the left edge if the bitmap is wider than the picture. Its bottom comes
        // at row 324 of 576, so taller bitmaps grow upwards.
        const int x = std::max(0, (picture_width - bitmap.width) / 2);
        // Over the lower part of the bars, clear of the name and time below.
        const int y = std::max(0, picture_height * 9 / 16 - bitmap.height);
        // The cue number is reduced to 0 to 15. The last argument is the cue's length in whole
        // seconds plus one, 3 for a cue of two seconds.
        const std::vector<std::uint8_t> set = subtitles::display_set(
            es.pages.empty() ? 1 : es.pages.front(), bitmap, x, y, static_cast<std::uint8_t>(picture_cue_.number % 16),
            static_cast<std::uint8_t>(subtitles::cue_ticks / ticks_per_second + 1));
        write_pes(es.pid, pes_packet{es.pes_stream_id, presented, presented, false, &set}, pcr_for(es.pid), out);
        break;
      }
      case content_kind::teletext: {
        if (!teletext_due) break;
        std::vector<teletext::teletext_page> pages;
        // The frame number picks the page, so all pages take turns, one a frame. Subtitle pages
        // come in addition, only in the frame where the cue changes.
        if (!teletext_pages_.empty()) pages.push_back(teletext_pages_[frame_ % teletext_pages_.size()]);
        if (teletext_cue_.changed) {
          for (const std::uint16_t number : es.pages) {
            teletext::teletext_page page;
            page.magazine = number / 100;
            // Puts the decimal digits back into hex form: 888 gives magazine 8 and page 0x88.
            page.page = ((number / 10) % 10) << 4 | (number % 10);
            page.subtitle = true;
            page.rows.assign(23, std::string());
            // 0x0D asks for double height, and the pairs of 0x0B and 0x0A open and close the box
            // in which the text stands over the picture.
            page.rows[22] = std::string("\x0D\x0B\x0B").append(teletext_cue_.text).append("\x0A\x0A");
            pages.push_back(std::move(page));
          }
        }
        const std::vector<std::uint8_t> data = teletext::pes_data(pages);
        const std::uint64_t arrives = (clock_90khz(now) + frame_90khz) % pts_modulus;
        // With equal stamps only a PTS of five bytes is written, so stuffing of five less than the
        // wanted length brings the header data to exactly pes_header_data_length.
        write_pes(es.pid,
                  pes_packet{es.pes_stream_id, arrives, arrives, false, &data,
                             static_cast<std::uint8_t>(teletext::pes_header_data_length - 5)},
                  pcr_for(es.pid), out);
        break;
      }
    }
  }
  // Covers a PCR PID that carried no PES packet in this frame, so every frame has its PCR.
  if (!pcr_written) write_pcr_only(pcr, out);
  ++frame_;
}

}  // namespace selvane::sim::ts
