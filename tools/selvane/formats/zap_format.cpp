// SPDX-License-Identifier: MIT
// The channels.conf of szap, czap and tzap, as libdvbv5's dvb-format-convert
// reads and writes it ("ZAP"), one channel a line; the delivery system
// follows from the number of fields:
//
//   satellite    Name:Frequency:Polarisation:SymbolRate:VPID:APID:SID
//                Name:Frequency:Polarisation:Sat:SymbolRate:VPID:APID:SID (szap)
//   cable        Name:Frequency:INVERSION_AUTO:SymbolRate:FEC_3_4:QAM_256:VPID:APID:SID
//   terrestrial  Name:Frequency:INVERSION_AUTO:BANDWIDTH_8_MHZ:FEC_2_3:FEC_NONE:QAM_16:
//                TRANSMISSION_MODE_8K:GUARD_INTERVAL_1_4:HIERARCHY_NONE:VPID:APID:SID
//
// Cable and terrestrial frequencies are in Hz, symbol rates in Sym/s. Satellite
// lines are written with the frequency in kHz and the symbol rate in kSym/s,
// the units dvb-format-convert reads them in; on reading, a frequency below
// 1,000,000 is taken as MHz (szap) and a symbol rate of 1,000,000 or more as
// Sym/s (what dvb-format-convert writes). A ZAP line has no way to hold ':'
// in a name, DVB-S2, a satellite's position or its FEC, and one audio PID.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "formats/fields.hpp"
#include "formats/format_table.hpp"
#include "formats/modulation.hpp"
#include "formats/unwritten.hpp"
#include "selvane/core/utf.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::CChannel;
using SelvaneEngine::CChannelLngStream;
using SelvaneEngine::EFecValues;
using SelvaneEngine::EStreamTypes;
using SelvaneEngine::ETunerTypes;

// Linux's names of the code rates the record has.
constexpr std::pair<std::string_view, EFecValues> fec_names[] = {
    {"FEC_AUTO", EFecValues::FEC_AUTO}, {"FEC_1_2", EFecValues::FEC_1_2}, {"FEC_2_3", EFecValues::FEC_2_3},
    {"FEC_3_4", EFecValues::FEC_3_4},   {"FEC_3_5", EFecValues::FEC_3_5}, {"FEC_4_5", EFecValues::FEC_4_5},
    {"FEC_5_6", EFecValues::FEC_5_6},   {"FEC_7_8", EFecValues::FEC_7_8}, {"FEC_8_9", EFecValues::FEC_8_9},
};

// Linux's names of the modulations the engine numbers; QAM_AUTO is Qam 0.
constexpr std::pair<std::string_view, sim::modulation_scheme> modulation_names[] = {
    {"QPSK", sim::modulation_scheme::qpsk},       {"PSK_8", sim::modulation_scheme::psk8},
    {"APSK_16", sim::modulation_scheme::apsk16}, {"APSK_32", sim::modulation_scheme::apsk32},
    {"QAM_16", sim::modulation_scheme::qam16},   {"QAM_32", sim::modulation_scheme::qam32},
    {"QAM_64", sim::modulation_scheme::qam64},   {"QAM_128", sim::modulation_scheme::qam128},
    {"QAM_256", sim::modulation_scheme::qam256},
};

// ---- reading ----

struct line_context {
  CChannel& channel;
  const units& u;
  loss_report& losses;
  std::string where;
};

// The field `text`, of a kind the record has no place for (BANDWIDTH_8_MHZ):
// false when it is not of that kind; a value other than `quiet` is a loss.
bool foreign(std::string_view text, std::string_view prefix, std::string_view quiet, const char* kind,
             line_context& line) {
  if (!text.starts_with(prefix) || text.size() == prefix.size()) return false;
  if (text != quiet) line.losses.add(kind, line.where + " " + std::string(text));
  return true;
}

bool read_fec(std::string_view text, line_context& line) {
  const auto known =
      std::find_if(std::begin(fec_names), std::end(fec_names), [&](const auto& f) { return f.first == text; });
  if (known != std::end(fec_names)) {
    line.channel.m_FEC = known->second;
    return true;
  }
  line.channel.m_FEC = EFecValues::FEC_AUTO;
  return foreign(text, "FEC_", "", "code rates the channel record has no value for kept as automatic", line);
}

bool read_modulation(std::string_view text, line_context& line) {
  const auto known = std::find_if(std::begin(modulation_names), std::end(modulation_names),
                                  [&](const auto& m) { return m.first == text; });
  line.channel.m_Qam = 0;
  if (text == "QAM_AUTO" || (known != std::end(modulation_names) && set_modulation(line.channel, known->second)))
    return true;
  if (known == std::end(modulation_names) && !text.starts_with("QAM_") && !text.starts_with("VSB_") &&
      !text.starts_with("APSK_") && text != "DQPSK" && text != "PSK_8")
    return false;
  line.losses.add("modulations the channel record has no value for kept as automatic",
                  line.where + " " + std::string(text));
  return true;
}

bool read_frequency(std::string_view text, line_context& line) {
  auto value = number<std::int64_t>(text);
  if (!value || *value <= 0 || *value > 100000000000) return false;
  if (line.channel.m_ID.m_DevID.m_Type == ETunerTypes::DVB_S) {
    *value *= *value < 1000000 ? 1000000 : 1000;
  } else {
    while (*value < 1000000) *value *= 1000;
  }
  const std::int64_t stored = stored_frequency(*value, line.u);
  if (stored > INT32_MAX) return false;
  line.channel.m_ID.m_Frequency = static_cast<std::int32_t>(stored);
  return true;
}

bool read_symbol_rate(std::string_view text, line_context& line) {
  auto value = number<std::int64_t>(text);
  if (!value || *value < 0 || *value > 1000000000) return false;
  if (line.channel.m_ID.m_DevID.m_Type == ETunerTypes::DVB_S && *value < 1000000) *value *= 1000;
  const std::int64_t stored = stored_symbol_rate(*value, line.u);
  if (stored > INT32_MAX) return false;
  line.channel.m_SymbolRate = static_cast<std::int32_t>(stored);
  return true;
}

bool read_polarisation(std::string_view text, line_context& line) {
  if (text.size() != 1) return false;
  const char p = static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0]);
  if (p != 'H' && p != 'V' && p != 'L' && p != 'R') return false;
  line.channel.m_IsVertPol = p == 'V' || p == 'R';
  if (p == 'L' || p == 'R')
    line.losses.add("circular polarisations kept as vertical (R) or horizontal (L)",
                    line.where + " " + std::string(text));
  return true;
}

// VPID, APID and SID, the last three fields of every line.
bool read_pids(std::string_view video, std::string_view audio, std::string_view service, line_context& line) {
  const auto v = number<std::uint16_t>(video);
  const auto a = number<std::uint16_t>(audio);
  const auto s = number<std::uint16_t>(service);
  if (!v || !a || !s || *v > 8191 || *a > 8191) return false;
  CChannel& c = line.channel;
  c.m_VideoPID = *v;
  c.m_ID.m_SID = *s;
  if (*a != 0) {
    CChannelLngStream stream;
    stream.m_StreamType = EStreamTypes::EST_AUDIO;
    stream.m_Pid = static_cast<std::int16_t>(*a);
    c.m_LngStreams = std::make_shared<CChannel::LngStreamArray>(1, stream);
  }
  return true;
}

bool read_fields(const std::vector<std::string_view>& f, line_context& line) {
  CChannel& c = line.channel;
  switch (f.size()) {
    case 7:
      return read_frequency(f[1], line) && read_polarisation(f[2], line) && read_symbol_rate(f[3], line) &&
             read_pids(f[4], f[5], f[6], line);
    case 8: {
      const auto sat = number<std::uint16_t>(f[3]);
      if (!sat) return false;
      c.m_ID.m_LNB = *sat;
      return read_frequency(f[1], line) && read_polarisation(f[2], line) && read_symbol_rate(f[4], line) &&
             read_pids(f[5], f[6], f[7], line);
    }
    case 9:
      return read_frequency(f[1], line) &&
             foreign(f[2], "INVERSION_", "INVERSION_AUTO",
                     "inversions not kept, the channel record has no place for them", line) &&
             read_symbol_rate(f[3], line) && read_fec(f[4], line) && read_modulation(f[5], line) &&
             read_pids(f[6], f[7], f[8], line);
    case 13:
      return read_frequency(f[1], line) &&
             foreign(f[2], "INVERSION_", "INVERSION_AUTO",
                     "inversions not kept, the channel record has no place for them", line) &&
             foreign(f[3], "BANDWIDTH_", "BANDWIDTH_AUTO",
                     "bandwidths not kept, the channel record has no place for them", line) &&
             read_fec(f[4], line) &&
             foreign(f[5], "FEC_", "FEC_AUTO",
                     "low priority code rates not kept, the channel record has no place for them", line) &&
             read_modulation(f[6], line) &&
             foreign(f[7], "TRANSMISSION_MODE_", "TRANSMISSION_MODE_AUTO",
                     "transmission modes not kept, the channel record has no place for them", line) &&
             foreign(f[8], "GUARD_INTERVAL_", "GUARD_INTERVAL_AUTO",
                     "guard intervals not kept, the channel record has no place for them", line) &&
             foreign(f[9], "HIERARCHY_", "HIERARCHY_AUTO",
                     "hierarchies not kept, the channel record has no place for them", line) &&
             read_pids(f[10], f[11], f[12], line);
    default: return false;
  }
}

ETunerTypes device_of(std::size_t fields) {
  switch (fields) {
    case 7:
    case 8: return ETunerTypes::DVB_S;
    case 9: return ETunerTypes::DVB_C;
    case 13: return ETunerTypes::DVB_T;
    default: return ETunerTypes::TUNER_ERROR;
  }
}

ChFormat::ChannelList read_zap(const std::string& file, conversion& how) {
  const std::string text = read_input(file);
  ChFormat::ChannelList channels;
  for_each_line(text, [&](std::size_t line_number, std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    // One more than a line has tells a line of too many.
    const auto fields = split(line, ':', 14);
    const std::string where = "line " + std::to_string(line_number) + " [" + std::string(fields[0]) + "]";
    // ATSC: Name:Frequency:VSB_8:VPID:APID:SID.
    if (fields.size() == 6) {
      how.losses.add("lines skipped, ATSC has no place in the channel record", where);
      return;
    }
    auto c = std::make_shared<CChannel>();
    c->m_ID.m_DevID.m_Type = device_of(fields.size());
    c->m_Caption = utf8_to_utf16(fields[0]);
    c->m_ServiceLabel = c->m_Caption;
    line_context context{*c, how.units, how.losses, where};
    if (c->m_ID.m_DevID.m_Type == ETunerTypes::TUNER_ERROR || !read_fields(fields, context)) {
      how.losses.add("lines skipped, not a ZAP channel line", where);
      return;
    }
    // A ZAP satellite line is DVB-S, which is QPSK.
    if (c->m_ID.m_DevID.m_Type == ETunerTypes::DVB_S)
      c->m_Qam = sim::qam_number(ETunerTypes::DVB_S, sim::modulation_scheme::qpsk);
    channels.push_back(c);
  });
  return channels;
}

// ---- writing ----

template <class Table, class Value>
std::string name_of(const Table& table, Value value, std::string_view otherwise) {
  for (const auto& [name, v] : table)
    if (v == value) return std::string(name);
  return std::string(otherwise);
}

// Record values a ZAP line has no place for.
struct unwritten {
  const char* kind;
  bool (*present)(const CChannel& c);
};

bool satellite(const CChannel& c) { return c.m_ID.m_DevID.m_Type == ETunerTypes::DVB_S; }
const CChannelLngStream* first_audio(const CChannel& c) {
  if (!c.m_LngStreams) return nullptr;
  const auto found = std::find_if(c.m_LngStreams->begin(), c.m_LngStreams->end(),
                                  [](const CChannelLngStream& s) { return s.IsAudioStream(); });
  return found == c.m_LngStreams->end() ? nullptr : &*found;
}
std::size_t count_of(const CChannel& c, bool (*kind)(const CChannelLngStream&)) {
  return c.m_LngStreams ? static_cast<std::size_t>(std::count_if(c.m_LngStreams->begin(), c.m_LngStreams->end(), kind))
                        : 0;
}

constexpr unwritten unwritten_fields[] = {
    {"DVB-S2 not written, a ZAP line cannot say it", [](const CChannel& c) { return satellite(c) && c.m_bIsDVB_S2; }},
    {"satellite FEC not written, a ZAP satellite line has none",
     [](const CChannel& c) { return satellite(c) && c.m_FEC != EFecValues::FEC_AUTO; }},
    {"satellite modulations other than QPSK not written, a ZAP satellite line has none",
     [](const CChannel& c) {
       return satellite(c) && c.m_Qam != 0 && modulation_of(c) != sim::modulation_scheme::qpsk;
     }},
    {"satellite positions not written, a ZAP line has no place for them",
     [](const CChannel& c) { return satellite(c) && c.m_ID.m_SatPosition != 0; }},
    {"LNB numbers not written, dvb-format-convert reads no satellite number",
     [](const CChannel& c) { return c.m_ID.m_LNB != 0; }},
    {"providers not written, a ZAP line has no place for them",
     [](const CChannel& c) { return c.m_ProviderLabel && !c.m_ProviderLabel->empty(); }},
    {"network names not written, a ZAP line has no place for them",
     [](const CChannel& c) { return c.m_NetworkName && !c.m_NetworkName->empty(); }},
    {"service names other than the name not written, a ZAP line has no place for them",
     [](const CChannel& c) {
       return c.m_ServiceLabel && !c.m_ServiceLabel->empty() && c.m_ServiceLabel != c.m_Caption;
     }},
    {"network and transport stream ids not written, a ZAP line has no place for them",
     [](const CChannel& c) { return c.m_ID.m_NID != 0 || c.m_ID.m_TID != 0; }},
    {"channel numbers not written, a ZAP line has no place for them",
     [](const CChannel& c) { return c.m_ChannelNumber != 0; }},
    {"teletext, PCR, PMT and ECM PIDs not written, a ZAP line has no place for them",
     [](const CChannel& c) {
       return c.m_TeletextPID != 0 || c.m_PMT_PID != 0 || c.m_ECM_PID != 0 ||
              (c.m_PCR_PID != 0 && c.m_PCR_PID != c.m_VideoPID);
     }},
    {"AVC video not said, a ZAP line has no video type", [](const CChannel& c) { return c.m_bIsAvcVideo; }},
    {"audio streams after the first not written, a ZAP line holds one audio PID",
     [](const CChannel& c) { return count_of(c, [](const CChannelLngStream& s) { return s.IsAudioStream(); }) > 1; }},
    {"AC-3 audio written as audio, a ZAP line has no stream kind",
     [](const CChannel& c) {
       const CChannelLngStream* audio = first_audio(c);
       return audio && audio->m_StreamType == EStreamTypes::EST_AC3_AUDIO;
     }},
    {"audio languages not written, a ZAP line has no place for them",
     [](const CChannel& c) {
       return count_of(c, [](const CChannelLngStream& s) {
                return s.IsAudioStream() && s.m_LanguageID.GetAsUInt() != 0;
              }) > 0;
     }},
    {"subtitle, teletext page and CA entries not written, a ZAP line has no place for them",
     [](const CChannel& c) { return count_of(c, [](const CChannelLngStream& s) { return !s.IsAudioStream(); }) > 0; }},
    {"scrambling not said, a ZAP line has no place for it", [](const CChannel& c) { return c.IsScrambled(); }},
};

std::optional<std::string> zap_line(const CChannel& c, const units& u, loss_report& losses, const std::string& where) {
  const auto type = c.m_ID.m_DevID.m_Type;
  if (type != ETunerTypes::DVB_S && type != ETunerTypes::DVB_C && type != ETunerTypes::DVB_T) return std::nullopt;
  std::string name = utf8_text(c.m_Caption);
  if (name.find_first_of(":\r\n") != std::string::npos)
    losses.add("names with ':' or line breaks written with '|' and spaces, a ZAP line cannot hold them", where);
  for (char& ch : name) {
    if (ch == ':') ch = '|';
    if (ch == '\r' || ch == '\n') ch = ' ';
  }
  for (const auto& field : unwritten_fields)
    if (field.present(c)) losses.add(field.kind, where);
  report_unwritten(c, {}, "a ZAP line", losses);
  const std::int64_t hz = frequency_in_hz(c.m_ID.m_Frequency, u);
  const std::int64_t sym = symbol_rate_in_sym(c.m_SymbolRate, u);
  // `value` in whole `unit`s; what is left over is a loss of `kind`.
  const auto whole = [&](std::int64_t value, std::int64_t unit, const char* kind) {
    if (value % unit != 0) losses.add(kind, where + " " + std::to_string(value));
    return std::to_string(value / unit);
  };
  const std::string fec = name_of(fec_names, c.m_FEC, "FEC_AUTO");
  if (type != ETunerTypes::DVB_S && fec == "FEC_AUTO" && c.m_FEC != EFecValues::FEC_AUTO)
    losses.add("code rates Linux has no name for written as FEC_AUTO", where);
  const auto m = modulation_of(c);
  if (type != ETunerTypes::DVB_S && c.m_Qam != 0 && !m)
    losses.add("modulation values the engine has no meaning for written as QAM_AUTO",
               where + " " + std::to_string(c.m_Qam));
  const std::string modulation_name = m ? name_of(modulation_names, *m, "QAM_AUTO") : "QAM_AUTO";
  const CChannelLngStream* first = first_audio(c);
  const std::uint16_t audio = first ? static_cast<std::uint16_t>(first->m_Pid) : 0;
  std::string line = name;
  switch (type) {
    case ETunerTypes::DVB_S:
      line.append(":")
          .append(
              whole(hz, 1000, "satellite frequencies cut to whole kHz, as dvb-format-convert reads them (Hz given)"))
          .append(c.m_IsVertPol ? ":V:" : ":H:")
          .append(whole(sym, 1000,
                        "satellite symbol rates cut to whole kSym/s, as dvb-format-convert reads them (Sym/s given)"));
      break;
    case ETunerTypes::DVB_C:
      line.append(":").append(std::to_string(hz)).append(":INVERSION_AUTO:").append(std::to_string(sym));
      line.append(":").append(fec).append(":").append(modulation_name);
      break;
    default:
      line.append(":").append(std::to_string(hz)).append(":INVERSION_AUTO:BANDWIDTH_AUTO:").append(fec);
      line.append(":FEC_AUTO:")
          .append(modulation_name)
          .append(":TRANSMISSION_MODE_AUTO:GUARD_INTERVAL_AUTO:HIERARCHY_AUTO");
      break;
  }
  for (const std::uint16_t value : {c.m_VideoPID, audio, c.m_ID.m_SID}) line.append(":").append(std::to_string(value));
  return line.append("\n");
}

void write_zap(const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
  const units u = settle_units(how.units, channels);
  for (const auto& c : channels) {
    const std::string where = channel_place(c->m_Caption);
    if (const auto line = zap_line(*c, u, how.losses, where)) {
      out += *line;
      ++how.written;
    } else {
      how.losses.add("channels that are neither satellite, cable nor terrestrial have no ZAP line", where);
    }
  }
}

}  // namespace

const channel_format zap_format = {
    "zap", "the channels.conf of szap, czap and tzap (dvb-format-convert's ZAP)", {".zap"}, read_zap, write_zap};

}  // namespace selvane::tool
