// SPDX-License-Identifier: MIT
#include "sim/media/stream_analysis.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <system_error>

#include "selvane/core/utf.hpp"
#include "sim/media/transport_stream.hpp"

namespace selvane::sim::ts {
namespace {

// Time stamps have 33 bits and tick at 90 kHz, so they wrap after about 26.5 hours. A PCR counts
// the same base in 300ths, at 27 MHz, and wraps at the same moment.
constexpr std::int64_t pts_modulus = std::int64_t{1} << 33;
constexpr std::int64_t pcr_modulus = pts_modulus * 300;
constexpr std::int64_t per_millisecond_27mhz = 27'000;
// The limits a broadcaster's analyser holds a stream to.
constexpr std::int64_t pcr_gap_limit = 40 * per_millisecond_27mhz;
constexpr std::int64_t programme_table_limit = 500 * per_millisecond_27mhz;
constexpr std::int64_t service_table_limit = 2000 * per_millisecond_27mhz;
// Both stand in table_seen_ where a PCR time would be: the first for a table that has not come,
// the second for one that came before there was a PCR to date it by.
constexpr std::int64_t not_seen = -1;
constexpr std::int64_t before_first_pcr = std::numeric_limits<std::int64_t>::min();
constexpr std::size_t timing_window = 1 << 20;
constexpr std::size_t first_pcr_window = 1 << 16;

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// The value of a wrapping field counted on from `previous`: the nearest
// one, forward or back.
std::int64_t unwrap(std::int64_t previous, std::int64_t raw, std::int64_t modulus) {
  // The remainder can be negative, so it is first brought into 0 to modulus - 1, then taken as a
  // step back when over half. With the 33-bit modulus, previous 8589934590 and raw 3 give 5 and so
  // 8589934595, past the wrap; previous 100 and raw 90 give -10 and so 90.
  std::int64_t delta = (raw - previous % modulus) % modulus;
  if (delta < 0) delta += modulus;
  if (delta > modulus / 2) delta -= modulus;
  return previous + delta;
}

// The 33 bits lie in five bytes as 3, 15 and 15, with a marker bit after each group that the masks
// and shifts drop. Bytes 21 00 05 BF 21 give 65536 + 24448 + 16 = 90000, one second.
std::int64_t timestamp_at(const std::uint8_t* p) {
  return (static_cast<std::int64_t>(p[0] & 0x0E) << 29) | (static_cast<std::int64_t>(p[1]) << 22) |
         (static_cast<std::int64_t>(p[2] & 0xFE) << 14) | (static_cast<std::int64_t>(p[3]) << 7) |
         (static_cast<std::int64_t>(p[4]) >> 1);
}

// A DVB text as UTF-8: a selector byte below 0x20 chooses the table; 0x15
// is UTF-8 itself, the others are read as Latin-1 here.
std::string dvb_text(const std::uint8_t* p, std::size_t size) {
  std::string text;
  std::size_t at = 0;
  bool utf8 = false;
  if (size > 0 && p[0] < 0x20) {
    utf8 = p[0] == 0x15;
    // Selector 0x10 has two more bytes that name the table, so the text starts at byte 3. A text
    // shorter than that comes out empty, as the loop finds nothing to read.
    at = p[0] == 0x10 ? 3 : 1;
  }
  for (; at < size; ++at) {
    const std::uint8_t c = p[at];
    if (utf8) {
      text += static_cast<char>(c);
    } else {
      append_utf8(text, c);
    }
  }
  return text;
}

// The values index table_seen_, whose size must follow when a table is added.
enum class psi_table { pat, pmt, sdt };

// Takes whole packets in file order and fills the inspection it was given, which must outlive it.
// What it can read builds up: the PAT gives the PMT's PID, the PMT gives the streams, and
// elementary packets that come before their PMT are not counted in a stream. Sections are gathered
// per PID until complete, while of a PES packet just the header in its first transport packet is
// read. finish() comes after the last packet, as it works out the duration and the gaps still
// open.
class packet_scanner {
 public:
  explicit packet_scanner(inspection& found) : found_(found) {}

  void packet(const std::uint8_t* p) {
    const std::uint64_t index = found_.packets++;
    // A packet out of sync is dropped whole. No search for the next sync byte follows, so the
    // caller's packet grid stays as it is.
    if (p[0] != sync_byte) {
      found_.all_synced = false;
      report("packet without its sync byte", index);
      return;
    }
    const std::uint16_t pid = read16(p + 1) & 0x1FFF;
    // Null packets are in this count and in the total, since they are dropped further down.
    ++found_.packets_per_pid[pid];
    const bool unit_start = (p[1] & 0x40) != 0;
    const std::uint8_t control = (p[3] >> 4) & 3;
    const bool payload = (control & 1) != 0;
    std::size_t at = 4;
    if ((control & 2) != 0) {
      const std::size_t length = p[4];
      // The length byte is the packet's fifth, so at most packet_size - 5 bytes can follow it. A
      // length of 0 is valid: the length byte is then the whole field, a single byte of stuffing.
      if (length > packet_size - 5) return report("adaptation field past its packet", index);
      if (length > 0) adaptation(p + 5, length, pid, index);
      at += 1 + length;
    }
    if (pid == 0x1FFF) return;  // null packets count nowhere
    continuity(pid, p[3] & 0x0F, payload, index);
    if (!payload || at >= packet_size) return;
    // The PMT's PID means nothing until a PAT has set it, hence the test of pat_found first.
    if (pid == pat_pid || pid == sdt_pid || (found_.pat_found && pid == found_.pmt_pid)) {
      section_data(pid, p + at, packet_size - at, unit_start, index);
      return;
    }
    const auto stream = stream_index_.find(pid);
    if (stream == stream_index_.end()) return;
    inspected_stream& s = found_.streams[stream->second];
    ++s.packets;
    if (unit_start) pes_start(s, p + at, packet_size - at, index);
  }

  // The packets that follow are not the ones after the last: forget the
  // counters and sections, keep the tables and times; gaps are no longer
  // measured.
  void jump() {
    // A counter or half a section kept over the jump would be matched with unrelated packets and
    // reported as a fault in the stream. Times stay, because the duration is counted on from them.
    counters_.clear();
    sections_.clear();
    jumped_ = true;
  }

  void finish() {
    // The gap from a table's last arrival to the last PCR is still open here. Without this step a
    // table that came once and then stopped would show no long gap.
    for (auto [table, longest] :
         {std::pair{psi_table::pat, &found_.longest_pat_gap}, std::pair{psi_table::pmt, &found_.longest_pmt_gap},
          std::pair{psi_table::sdt, &found_.longest_sdt_gap}}) {
      const std::int64_t last = table_seen_[static_cast<std::size_t>(table)];
      if (last != not_seen && last != before_first_pcr && found_.pcrs > 0 && !jumped_)
        *longest = std::max(*longest, found_.last_pcr - last);
    }
    if (found_.longest_pcr_gap > pcr_gap_limit) report("PCR more than 40 ms apart", found_.packets);
    if (found_.longest_pat_gap > programme_table_limit || found_.longest_pmt_gap > programme_table_limit)
      report("PAT or PMT more than 500 ms apart", found_.packets);
    if (found_.longest_sdt_gap > service_table_limit) report("SDT more than 2 s apart", found_.packets);
    // The duration runs from the earliest first time stamp to the latest end, where a stream's
    // last unit is taken to last as long as the step before it. Video from 90000 to 180000 in
    // steps of 3600 ends at 183600 and lasts 93600, or 26 pictures at 25 a second.
    std::int64_t begin = std::numeric_limits<std::int64_t>::max();
    std::int64_t end = std::numeric_limits<std::int64_t>::min();
    for (const inspected_stream& s : found_.streams) {
      if (!s.timed || (s.kind.find("video") == std::string::npos && s.kind.find("audio") == std::string::npos))
        continue;
      begin = std::min(begin, s.first_pts);
      end = std::max(end, s.last_pts + s.last_step);
    }
    // With no timed stream, begin and end keep their extreme starting values; the comparison gives
    // 0 and keeps them from being subtracted, which would overflow.
    found_.duration = end > begin ? end - begin : 0;
  }

 private:
  // Problems with the same text share one entry, which keeps the index of the first and counts the
  // rest. A PID in the text therefore gives that PID its own entry.
  void report(const std::string& what, std::uint64_t index) {
    for (problem& p : found_.problems) {
      if (p.what == what) {
        ++p.count;
        return;
      }
    }
    found_.problems.push_back({what, index, 1});
  }

  void adaptation(const std::uint8_t* field, std::size_t length, std::uint16_t pid, std::uint64_t index) {
    const auto stream = stream_index_.find(pid);
    if ((field[0] & 0x40) != 0 && stream != stream_index_.end()) ++found_.streams[stream->second].random_access;
    if ((field[0] & 0x10) == 0) return;
    // The flags byte and the six bytes of the PCR make seven.
    if (length < 7) return report("PCR flag without its field", index);
    if (found_.pmt_found && pid != found_.pcr_pid) report("PCR on a PID other than the PMT's", index);
    // The base is 33 bits, so its top byte is widened before the shift; the 9-bit extension counts
    // 300ths. Bytes 00 00 AF C8 00 00 give 175 * 512 + 200 * 2 = 90000, and raw 27000000, one
    // second.
    const std::int64_t base = (static_cast<std::int64_t>(field[1]) << 25) | (field[2] << 17) | (field[3] << 9) |
                              (field[4] << 1) | (field[5] >> 7);
    const std::int64_t raw = base * 300 + (((field[5] & 1) << 8) | field[6]);
    if (found_.pcrs == 0) {
      found_.first_pcr = raw;
      found_.last_pcr = raw;
      // Tables that came before the first PCR are dated to it, so that their next gap has a start.
      for (std::int64_t& seen : table_seen_)
        if (seen == before_first_pcr) seen = raw;
    } else {
      // last_pcr holds the unwrapped value, which may exceed the modulus; the raw one would seem
      // to fall at each wrap.
      const std::int64_t pcr = unwrap(found_.last_pcr, raw, pcr_modulus);
      if (pcr <= found_.last_pcr) report("PCR not rising", index);
      if (!jumped_) found_.longest_pcr_gap = std::max(found_.longest_pcr_gap, pcr - found_.last_pcr);
      found_.last_pcr = pcr;
    }
    ++found_.pcrs;
  }

  void continuity(std::uint16_t pid, std::uint8_t counter, bool payload, std::uint64_t index) {
    const auto last = counters_.find(pid);
    if (last == counters_.end()) {
      counters_[pid] = counter;
      return;
    }
    // Without payload the counter stays; with it, it counts on by one.
    const std::uint8_t expected = payload ? static_cast<std::uint8_t>((last->second + 1) & 0x0F) : last->second;
    if (counter != expected)
      report(std::string("continuity counter skips on PID ").append(std::to_string(pid)), index);
    // Stored even after a mismatch, so one loss is reported once and counting resumes from the new
    // value. After 15 the next counter with payload is 0.
    last->second = counter;
  }

  void section_data(std::uint16_t pid, const std::uint8_t* data, std::size_t size, bool unit_start,
                    std::uint64_t index) {
    std::vector<std::uint8_t>& section = sections_[pid];
    if (unit_start) {
      // The pointer field tells how many bytes at the start of the payload still belong to the
      // section before. They must be appended before assign() replaces the buffer with the new
      // section.
      const std::size_t pointer = data[0];
      if (1 + pointer > size) return report("pointer field past its packet", index);
      if (!section.empty()) append_section(pid, section, data + 1, pointer, index);
      section.assign(data + 1 + pointer, data + size);
    } else if (!section.empty()) {
      section.insert(section.end(), data, data + size);
    }
    complete_section(pid, section, index);
  }

  void append_section(std::uint16_t pid, std::vector<std::uint8_t>& section, const std::uint8_t* data, std::size_t size,
                      std::uint64_t index) {
    section.insert(section.end(), data, data + size);
    complete_section(pid, section, index);
  }

  // Takes the section once its bytes are in; what follows it in the packet
  // is stuffing (this reader takes one section a packet).
  void complete_section(std::uint16_t pid, std::vector<std::uint8_t>& section, std::uint64_t index) {
    if (section.size() < 3) return;
    if (section[0] == 0xFF) {
      section.clear();
      return;
    }
    // The 12-bit length counts the bytes after itself, hence the 3 for the table id and the length
    // field. Until that many are in, the buffer waits for the PID's next packet.
    const std::size_t length = 3u + (read16(&section[1]) & 0x0FFF);
    if (section.size() < length) return;
    section.resize(length);
    // Eight bytes of header and four of CRC are the least that the table readers index without a
    // check of their own. A CRC run over a section together with its own CRC gives 0.
    if (length < 12 || crc32_mpeg2(section.data(), length) != 0) {
      report(std::string("section with a wrong CRC on PID ").append(std::to_string(pid)), index);
    } else if (pid == pat_pid && section[0] == 0x00) {
      pat(section);
    } else if (pid == sdt_pid && section[0] == 0x42) {
      sdt(section);
    } else if (found_.pat_found && pid == found_.pmt_pid && section[0] == 0x02) {
      pmt(section);
    }
    section.clear();
  }

  void seen(psi_table table) {
    std::int64_t& last = table_seen_[static_cast<std::size_t>(table)];
    std::int64_t* longest = table == psi_table::pat   ? &found_.longest_pat_gap
                            : table == psi_table::pmt ? &found_.longest_pmt_gap
                                                  : &found_.longest_sdt_gap;
    if (found_.pcrs == 0) {
      last = before_first_pcr;
      return;
    }
    // A table's first arrival is measured from the first PCR, so one that first comes 600 ms into
    // the stream counts as a gap of 600 ms.
    if (!jumped_) *longest = std::max(*longest, found_.last_pcr - (last == not_seen ? found_.first_pcr : last));
    last = found_.last_pcr;
  }

  void pat(const std::vector<std::uint8_t>& s) {
    // Each PAT counts for the gaps, but the contents are taken from the first that names a
    // programme; one that lists just the network's PID leaves pat_found unset for the next to try.
    seen(psi_table::pat);
    if (found_.pat_found) return;
    const std::size_t end = s.size() - 4;
    for (std::size_t at = 8; at + 4 <= end; at += 4) {
      const std::uint16_t number = read16(&s[at]);
      if (number == 0) continue;  // the network's PID
      found_.pat_found = true;
      found_.transport_stream_id = read16(&s[3]);
      found_.program_number = number;
      found_.pmt_pid = read16(&s[at + 2]) & 0x1FFF;
      return;
    }
  }

  void pmt(const std::vector<std::uint8_t>& s) {
    if (read16(&s[3]) != found_.program_number) return;
    seen(psi_table::pmt);
    if (found_.pmt_found) return;
    found_.pmt_found = true;
    found_.pcr_pid = read16(&s[8]) & 0x1FFF;
    const std::size_t end = s.size() - 4;
    // The programme's own descriptors are skipped. Clamping to `end` here and for each entry keeps
    // a false length from reaching into the CRC or beyond.
    std::size_t at = std::min<std::size_t>(end, 12u + (read16(&s[10]) & 0x0FFF));
    while (at + 5 <= end) {
      const std::size_t next = std::min(end, at + 5 + (read16(&s[at + 3]) & 0x0FFF));
      inspected_stream stream;
      stream.type = s[at];
      stream.pid = read16(&s[at + 1]) & 0x1FFF;
      describe(stream, s, at + 5, next);
      // An index, not a pointer, since push_back() may move the streams.
      stream_index_[stream.pid] = found_.streams.size();
      found_.streams.push_back(std::move(stream));
      at = next;
    }
  }

  // What a PMT entry carries, by its type and, for private data, by the
  // DVB descriptors in `s` from `at` to `end`.
  static void describe(inspected_stream& stream, const std::vector<std::uint8_t>& s, std::size_t at, std::size_t end) {
    // These strings steer other code: finish() looks for "video" and "audio" in the kind, and
    // pes_start() compares the codec with "mp2".
    const auto name = [&stream](const char* kind, const char* codec) {
      stream.kind = kind;
      stream.codec = codec;
    };
    switch (stream.type) {
      case mpeg2_video: name("MPEG-2 video", "mpeg2video"); break;
      case h264_video: name("H.264 video", "h264"); break;
      case mpeg1_audio:
      case 0x04: name("MPEG audio", "mp2"); break;
      default: break;
    }
    const bool private_data = stream.type == pes_private_data;
    for (std::size_t d = at; d + 2 <= end && d + 2 + s[d + 1] <= end; d += 2u + s[d + 1]) {
      const std::uint8_t tag = s[d];
      const std::size_t length = s[d + 1];
      if (private_data && stream.kind.empty()) {
        if (tag == 0x6A) name("AC-3 audio", "ac3");
        if (tag == 0x59) name("DVB subtitles", "dvb_subtitle");
        if (tag == 0x56) name("teletext", "dvb_teletext");
      }
      // These three descriptors, for language, subtitles and teletext, all begin with a
      // three-letter language code. The first one found is kept.
      if ((tag == 0x0A || tag == 0x59 || tag == 0x56) && length >= 3 && stream.language.empty())
        stream.language.assign(reinterpret_cast<const char*>(&s[d + 2]), 3);
    }
    if (stream.kind.empty()) stream.kind = std::string("stream type ").append(std::to_string(stream.type));
  }

  void sdt(const std::vector<std::uint8_t>& s) {
    if (!found_.pat_found || read16(&s[3]) != found_.transport_stream_id) return;
    const std::size_t end = s.size() - 4;
    for (std::size_t at = 11; at + 5 <= end;) {
      const std::uint16_t service = read16(&s[at]);
      const std::size_t next = std::min(end, at + 5 + (read16(&s[at + 3]) & 0x0FFF));
      if (service == found_.program_number) {
        // The table counts as seen when it lists our programme, so an SDT section with other
        // services alone does not close the gap.
        seen(psi_table::sdt);
        found_.sdt_found = true;
        for (std::size_t d = at + 5; d + 2 <= next && d + 2 + s[d + 1] <= next; d += 2u + s[d + 1]) {
          // A service descriptor holds a type byte, the provider's length and name, then the
          // service's length and name. Each length is checked against the descriptor's end before
          // it is used, and a descriptor that does not fit is passed over.
          if (s[d] != 0x48 || s[d + 1] < 3) continue;
          const std::size_t descriptor_end = d + 2 + s[d + 1];
          const std::size_t provider = d + 4;
          const std::size_t provider_length = s[d + 3];
          if (provider + provider_length >= descriptor_end) continue;
          const std::size_t name_length = s[provider + provider_length];
          const std::size_t name = provider + provider_length + 1;
          if (name + name_length > descriptor_end) continue;
          found_.provider_name = dvb_text(&s[provider], provider_length);
          found_.service_name = dvb_text(&s[name], name_length);
        }
      }
      at = next;
    }
  }

  void pes_start(inspected_stream& s, const std::uint8_t* p, std::size_t size, std::uint64_t index) {
    if (size < 9 || p[0] != 0 || p[1] != 0 || p[2] != 1) return report("PES packet without its start code", index);
    ++s.pes_packets;
    const std::uint8_t flags = p[7] >> 6;
    if (s.codec == "mp2" && size > 9u + p[8] + 1) {
      // The layer of the first frame tells MPEG audio's codecs apart.
      const std::uint8_t* frame = p + 9 + p[8];
      if (frame[0] == 0xFF && (frame[1] & 0xE0) == 0xE0) {
        const int layer = (frame[1] >> 1) & 3;
        // Layer bits 3, 2 and 1 mean Layer I, II and III. Once the codec is no longer "mp2" later
        // packets skip this test.
        s.codec = layer == 3 ? "mp1" : layer == 1 ? "mp3" : "mp2";
      }
    }
    if ((flags & 2) == 0) return;
    // The fixed header takes 9 bytes and each time stamp 5, so 14 are needed for a PTS and 19 for
    // a PTS and DTS.
    if (size < 14 || (flags == 3 && size < 19)) return report("PES header past its packet", index);
    const std::int64_t raw_pts = timestamp_at(p + 9);
    const std::int64_t raw_dts = flags == 3 ? timestamp_at(p + 14) : raw_pts;
    if (!s.timed) {
      s.timed = true;
      s.first_pts = raw_pts;
      s.last_pts = raw_pts;
      // The DTS is unwrapped from the PTS, as the wrap may fall between them: PTS 1000 with a raw
      // DTS 2600 below the modulus gives -2600, a decoding time 3600 earlier.
      last_dts_[s.pid] = unwrap(raw_pts, raw_dts, pts_modulus);
    } else {
      const std::int64_t pts = unwrap(s.last_pts, raw_pts, pts_modulus);
      const std::int64_t dts = unwrap(last_dts_[s.pid], raw_dts, pts_modulus);
      // Order is checked on decoding times, because presentation times may go back where pictures
      // are reordered.
      if (dts <= last_dts_[s.pid])
        report(std::string("time stamps not rising on PID ").append(std::to_string(s.pid)), index);
      s.last_step = pts - s.last_pts;
      s.last_pts = pts;
      last_dts_[s.pid] = dts;
    }
    if (found_.pcrs > 0) {
      // The PCR is brought to 90 kHz by dividing by 300. With last_pcr 27000000 and a DTS of 99000
      // the lead is 9000, or 100 ms.
      const std::int64_t lead = unwrap(found_.last_pcr / 300, raw_dts, pts_modulus) - found_.last_pcr / 300;
      if (!any_lead_ || lead < found_.least_decoding_lead) found_.least_decoding_lead = lead;
      any_lead_ = true;
      if (lead < 0) report("decoding time before its PCR", index);
    }
  }

 private:
  inspection& found_;
  bool jumped_ = false;
  std::map<std::uint16_t, std::uint8_t> counters_;
  std::map<std::uint16_t, std::vector<std::uint8_t>> sections_;
  std::map<std::uint16_t, std::size_t> stream_index_;
  std::map<std::uint16_t, std::int64_t> last_dts_;
  std::array<std::int64_t, 3> table_seen_ = {not_seen, not_seen, not_seen};
  bool any_lead_ = false;
};

// Feeds the packets from `from` to `to` of the file to the scanner.
bool scan(std::ifstream& in, std::uintmax_t from, std::uintmax_t to, packet_scanner& scanner) {
  // An earlier scan that reached the end of the file leaves the stream in a failed state, in which
  // seekg() would do nothing.
  in.clear();
  in.seekg(static_cast<std::streamoff>(from));
  if (!in) return false;
  // A whole number of packets, so that no packet is split between two reads.
  std::vector<std::uint8_t> chunk(packet_size * 2048);
  std::uintmax_t at = from;
  while (at + packet_size <= to) {
    const std::uintmax_t want = std::min<std::uintmax_t>(chunk.size(), (to - at) / packet_size * packet_size);
    in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(in.gcount());
    for (std::size_t p = 0; p + packet_size <= got; p += packet_size) scanner.packet(chunk.data() + p);
    at += got;
    // A short read means the file ended before `to`; without the break a read of 0 bytes would
    // repeat forever.
    if (got < want) break;
  }
  return true;
}

}  // namespace

inspection inspect_file(const std::filesystem::path& path) {
  inspection found;
  std::ifstream in(path, std::ios::binary);
  std::error_code error;
  found.bytes = in ? std::filesystem::file_size(path, error) : 0;
  if (!in || error) {
    found.bytes = 0;
    found.problems.push_back({"the file cannot be read", 0, 1});
    return found;
  }
  // Set before the scan, since packet() can only clear it.
  found.all_synced = found.bytes != 0 && found.bytes % packet_size == 0;
  packet_scanner scanner(found);
  scan(in, 0, found.bytes, scanner);
  scanner.finish();
  if (found.bytes % packet_size != 0) found.problems.push_back({"a part of a packet at the end", found.packets, 1});
  if (!found.pat_found || !found.pmt_found) found.problems.push_back({"no PAT and PMT", found.packets, 1});
  return found;
}

// Answers the raw 27 MHz value, or -1 when the file cannot be opened or its first 64 KiB hold no
// PCR. finish() is not needed, as it does not change first_pcr.
std::int64_t first_pcr(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  inspection found;
  packet_scanner scanner(found);
  scan(in, 0, first_pcr_window, scanner);
  return found.pcrs > 0 ? found.first_pcr : -1;
}

// Reads no more than the start and the end of a large file, so the time taken does not grow with
// its length. For unwrap() to count forward from one to the other, their time stamps must lie less
// than half the 33-bit range apart, some 13 hours.
std::int64_t recorded_span(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code error;
  const std::uintmax_t size = in ? std::filesystem::file_size(path, error) : 0;
  if (!in || error || size < packet_size) return 0;
  inspection found;
  packet_scanner scanner(found);
  const std::uintmax_t head_end = std::min<std::uintmax_t>(size, timing_window);
  scan(in, 0, head_end, scanner);
  const std::uintmax_t tail = size > 2 * timing_window ? (size - timing_window) / packet_size * packet_size : head_end;
  if (tail > head_end) scanner.jump();
  scan(in, tail, size, scanner);
  scanner.finish();
  return found.duration;
}

}  // namespace selvane::sim::ts
