// SPDX-License-Identifier: MIT
// The channels.conf of szap, czap and tzap (dvb-apps), and the same as
// libdvbv5's dvb-format-convert and dvbv5-zap read and write it ("ZAP"), one
// channel a line; the delivery system follows from the number of fields:
//
//   satellite    Name:Frequency:Polarisation:Sat:SymbolRate:VPID:APID:SID (szap, MHz)
//                Name:Frequency:Polarisation:SymbolRate:VPID:APID:SID (libdvbv5, kHz)
//   cable        Name:Frequency:INVERSION_AUTO:SymbolRate:FEC_3_4:QAM_256:VPID:APID:SID
//   terrestrial  Name:Frequency:INVERSION_AUTO:BANDWIDTH_8_MHZ:FEC_2_3:FEC_NONE:QAM_16:
//                TRANSMISSION_MODE_8K:GUARD_INTERVAL_1_4:HIERARCHY_NONE:VPID:APID:SID
//
// Cable and terrestrial frequencies are in Hz, symbol rates in Sym/s, in
// both. Satellite lines are szap's, with the frequency in MHz and the
// symbol rate in kSym/s, for "zap"; for "zap-dvbv5" libdvbv5's, in kHz and
// kSym/s, the units dvb-format-convert reads them in (it does not read
// szap's). On reading, a satellite frequency below 1,000,000 is taken as
// MHz and a symbol rate of 1,000,000 or more as Sym/s (what
// dvb-format-convert writes). tzap reads a bandwidth of 6, 7 or 8 MHz only.
// A ZAP line has no way to hold ':' in a name, DVB-S2, a satellite's
// position or its FEC, and one audio PID.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "formats/fields.hpp"
#include "formats/format_table.hpp"
#include "formats/modulation.hpp"
#include "formats/tuning.hpp"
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
  // Filled by the read_ functions while the fields of one line are parsed. When one of them
  // returns false, read_zap drops both this record and the tuning, so a half-filled pair does not
  // reach the list.
  CChannel& channel;
  dvb_tuning& tuning;
  // The units the record's frequency and symbol rate are stored in. The tuning beside it takes Hz
  // and Sym/s whatever these are.
  const units& u;
  loss_report& losses;
  std::string where;
};

// The field `text`, one carried beside the record (BANDWIDTH_8_MHZ): false
// when it is not of that kind; a name of the kind the tool does not know is
// a loss.
template <std::size_t N>
bool carried(std::string_view text, std::string_view prefix, const named_code (&table)[N],
             std::optional<std::int32_t>& field, line_context& line) {
  // A bare prefix such as "FEC_" is refused like a foreign word, and the caller then rejects the
  // line. The prefix check also catches fields in the wrong order.
  if (!text.starts_with(prefix) || text.size() == prefix.size()) return false;
  // The lookup takes the whole word, prefix included, because the tables hold full ZAP names.
  if (const auto code = code_of_zap(table, text)) {
    field = *code;
  } else {
    // `field` stays empty here and the result is still true: an unknown name costs one value, not
    // the channel. A ZAP line written from it later gets the automatic name of that kind.
    line.losses.add(std::string(prefix) + "* values the tool has no value for not kept",
                    line.where + " " + std::string(text));
  }
  return true;
}

// tzap's BANDWIDTH_8_MHZ; BANDWIDTH_AUTO is 0.
bool read_bandwidth(std::string_view text, line_context& line) {
  // Returns false for a word that is no bandwidth at all, which rejects the line. A BANDWIDTH_
  // word with an unknown value is a loss and leaves bandwidth_hz empty, which differs from the 0
  // of BANDWIDTH_AUTO.
  constexpr std::string_view prefix = "BANDWIDTH_";
  if (!text.starts_with(prefix) || text.size() == prefix.size()) return false;
  if (text == "BANDWIDTH_AUTO") {
    line.tuning.bandwidth_hz = 0;
    return true;
  }
  const std::string_view rest = text.substr(prefix.size());
  const std::size_t mhz = rest.find("_MHZ");
  // Without "_MHZ" `mhz` is npos and substr takes all of `rest`, so this is valid before the check
  // below. For "8_MHZ" `mhz` is 1, the number is 8, and 1 + 4 equals the length 5, so nothing may
  // follow the unit. The limit of 100 keeps the product at 100,000,000 or less, within 32 bits.
  const auto value = number<std::int32_t>(rest.substr(0, mhz));
  if (mhz != std::string_view::npos && mhz + 4 == rest.size() && value && *value > 0 && *value <= 100) {
    line.tuning.bandwidth_hz = *value * 1000000;
  } else if (rest == "1_712_MHZ") {
    // 1.712 MHz is no whole number of MHz, so it has a branch of its own, as it has in
    // bandwidth_name.
    line.tuning.bandwidth_hz = 1712000;
  } else {
    line.losses.add("BANDWIDTH_* values the tool has no value for not kept", line.where + " " + std::string(text));
  }
  return true;
}

// The first FEC field of a cable or terrestrial line. The source's rate goes into code_rate_hp and
// the record gets its nearest statement: the matching EFecValues, or automatic where record_fec
// has none. Writers look at code_rate_hp first, so a rate the record cannot express still comes
// out again.
bool read_fec(std::string_view text, line_context& line) {
  line.channel.m_FEC = EFecValues::FEC_AUTO;
  if (!carried(text, "FEC_", code_rates, line.tuning.code_rate_hp, line)) return false;
  if (line.tuning.code_rate_hp) line.channel.m_FEC = record_fec(*line.tuning.code_rate_hp).value_or(EFecValues::FEC_AUTO);
  return true;
}

// Three results: a name the record can take sets the modulation, a name of a known kind without a
// record value becomes automatic with a loss, and any other word rejects the line. "VSB_8" is in
// the second group, "8PSK" in the third.
bool read_modulation(std::string_view text, line_context& line) {
  const auto known = std::find_if(std::begin(modulation_names), std::end(modulation_names),
                                  [&](const auto& m) { return m.first == text; });
  line.channel.m_Qam = 0;
  if (text == "QAM_AUTO" || (known != std::end(modulation_names) && set_modulation(line.channel, known->second)))
    return true;
  // A name found in the table comes past this test when set_modulation refused it for this kind of
  // tuner. It is then reported as a loss, and the line is kept.
  if (known == std::end(modulation_names) && !text.starts_with("QAM_") && !text.starts_with("VSB_") &&
      !text.starts_with("APSK_") && text != "DQPSK" && text != "PSK_8")
    return false;
  line.losses.add("modulations the channel record has no value for kept as automatic",
                  line.where + " " + std::string(text));
  return true;
}

// Needs the tuner type in the record beforehand, since the unit is guessed from it. A satellite
// 11954 is below 1,000,000 and becomes 11,954,000,000 Hz; 11954000 is taken as kHz and gives the
// same. For cable and terrestrial, 474 is multiplied twice and 474000 once, both giving
// 474,000,000.
bool read_frequency(std::string_view text, line_context& line) {
  auto value = number<std::int64_t>(text);
  // Zero has to be refused before the loop below, which multiplies until the value reaches
  // 1,000,000 and would not end on it. The upper limit leaves room in 64 bits for the
  // multiplications.
  if (!value || *value <= 0 || *value > 100000000000) return false;
  if (line.channel.m_ID.m_DevID.m_Type == ETunerTypes::DVB_S) {
    *value *= *value < 1000000 ? 1000000 : 1000;
  } else {
    while (*value < 1000000) *value *= 1000;
  }
  // The record's field has 32 bits, so a frequency too large for it in the record's unit rejects
  // the line instead of being cut by the cast.
  const std::int64_t stored = stored_frequency(*value, line.u);
  if (stored > INT32_MAX) return false;
  line.channel.m_ID.m_Frequency = static_cast<std::int32_t>(stored);
  line.tuning.frequency_hz = *value;
  return true;
}

// A satellite 27500 becomes 27,500,000 Sym/s, and 27500000 is left as it is. A cable rate is taken
// as Sym/s whatever its size. Zero is accepted, unlike a frequency of zero.
bool read_symbol_rate(std::string_view text, line_context& line) {
  auto value = number<std::int64_t>(text);
  if (!value || *value < 0 || *value > 1000000000) return false;
  if (line.channel.m_ID.m_DevID.m_Type == ETunerTypes::DVB_S && *value < 1000000) *value *= 1000;
  const std::int64_t stored = stored_symbol_rate(*value, line.u);
  if (stored > INT32_MAX) return false;
  line.channel.m_SymbolRate = static_cast<std::int32_t>(stored);
  line.tuning.symbol_rate_sym = *value;
  return true;
}

// Takes one letter in either case: szap's lines have them small, libdvbv5's large. The record has
// one flag, so R shares the value of V and L that of H, and the difference is reported.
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
  // A PID has 13 bits, so 8191 is the highest; the service id may use all 16. The limit also makes
  // the cast of the audio PID to a signed 16-bit value below lossless.
  if (!v || !a || !s || *v > 8191 || *a > 8191) return false;
  CChannel& c = line.channel;
  c.m_VideoPID = *v;
  c.m_ID.m_SID = *s;
  // Marks the service id as given by the source; a ZAP line says nothing of the network and
  // transport stream ids.
  line.tuning.given_ids |= service_id_given;
  // An audio PID of 0 means no audio: no stream entry is made, and the writer puts 0 back for a
  // record without one.
  if (*a != 0) {
    CChannelLngStream stream;
    stream.m_StreamType = EStreamTypes::EST_AUDIO;
    stream.m_Pid = static_cast<std::int16_t>(*a);
    c.m_LngStreams = std::make_shared<CChannel::LngStreamArray>(1, stream);
  }
  return true;
}

// Each layout is one chain of &&, read from left to right, and the first field that does not fit
// ends it and rejects the line. The field counts have to agree with device_of, which read_zap asks
// first to set the tuner type that the frequency and symbol rate readers depend on.
bool read_fields(const std::vector<std::string_view>& f, line_context& line) {
  CChannel& c = line.channel;
  switch (f.size()) {
    case 7:
      return read_frequency(f[1], line) && read_polarisation(f[2], line) && read_symbol_rate(f[3], line) &&
             read_pids(f[4], f[5], f[6], line);
    case 8: {
      const auto sat = number<std::uint16_t>(f[3]);
      if (!sat) return false;
      // Kept in both places: zap_line takes the number from the tuning when there is one, and from
      // the record's LNB when there is none.
      c.m_ID.m_LNB = *sat;
      line.tuning.sat_number = *sat;
      return read_frequency(f[1], line) && read_polarisation(f[2], line) && read_symbol_rate(f[4], line) &&
             read_pids(f[5], f[6], f[7], line);
    }
    case 9:
      return read_frequency(f[1], line) && carried(f[2], "INVERSION_", inversions, line.tuning.inversion, line) &&
             read_symbol_rate(f[3], line) && read_fec(f[4], line) && read_modulation(f[5], line) &&
             read_pids(f[6], f[7], f[8], line);
    case 13:
      // The two FEC fields follow each other: the first is the high priority rate, which also goes
      // into the record, the second the low priority rate, which is held in the tuning alone.
      return read_frequency(f[1], line) && carried(f[2], "INVERSION_", inversions, line.tuning.inversion, line) &&
             read_bandwidth(f[3], line) && read_fec(f[4], line) &&
             carried(f[5], "FEC_", code_rates, line.tuning.code_rate_lp, line) && read_modulation(f[6], line) &&
             carried(f[7], "TRANSMISSION_MODE_", transmission_modes, line.tuning.transmission_mode, line) &&
             carried(f[8], "GUARD_INTERVAL_", guard_intervals, line.tuning.guard_interval, line) &&
             carried(f[9], "HIERARCHY_", hierarchies, line.tuning.hierarchy, line) &&
             read_pids(f[10], f[11], f[12], line);
    default: return false;
  }
}

// A count without a layout gives TUNER_ERROR, which read_zap takes as not a ZAP line. A line with
// too many fields ends up here as 14.
ETunerTypes device_of(std::size_t fields) {
  switch (fields) {
    case 7:
    case 8: return ETunerTypes::DVB_S;
    case 9: return ETunerTypes::DVB_C;
    case 13: return ETunerTypes::DVB_T;
    default: return ETunerTypes::TUNER_ERROR;
  }
}

// Returns the channels and adds one tuning to `how` for each of them. Lines that do not parse are
// reported and skipped, so one bad line does not stop the file.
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
    // Equal to the caption, so that the writers' check for a service name other than the name
    // finds nothing to report.
    c->m_ServiceLabel = c->m_Caption;
    dvb_tuning tuning;
    // Holds references to the record and the tuning of this line, so what the field readers store
    // is already in place when both are added to the lists below.
    line_context context{*c, tuning, how.units, how.losses, where};
    if (c->m_ID.m_DevID.m_Type == ETunerTypes::TUNER_ERROR || !read_fields(fields, context)) {
      how.losses.add("lines skipped, not a ZAP channel line", where);
      return;
    }
    // A ZAP satellite line is DVB-S, which is QPSK.
    if (c->m_ID.m_DevID.m_Type == ETunerTypes::DVB_S) {
      c->m_Qam = sim::qam_number(ETunerTypes::DVB_S, sim::modulation_scheme::qpsk);
      // Tells the VDR writer that the line itself did not give this modulation; it then leaves out
      // the M parameter.
      tuning.modulation_implied = true;
    }
    // The last case is DVB-T, since TUNER_ERROR has already returned above.
    tuning.system = c->m_ID.m_DevID.m_Type == ETunerTypes::DVB_S   ? delivery::dvbs
                    : c->m_ID.m_DevID.m_Type == ETunerTypes::DVB_C ? delivery::dvbc_annex_a
                                                                   : delivery::dvbt;
    channels.push_back(c);
    // Added together with the channel and for accepted lines alone: the writers find a channel's
    // tuning by its index, so the two lists have to stay in step.
    how.tuning.push_back(tuning);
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
  // A plain function pointer, so the lambdas in the table cannot capture anything and the table
  // can be constexpr.
  bool (*present)(const CChannel& c);
  // How a hit is counted: no_place for a value left out, lost where the written line says
  // something different from the record.
  outcome result = outcome::no_place;
  // The record's LNB: szap's lines hold it, and a text source's satellite
  // number is listed with what it said beside the record.
  bool lnb = false;
};

bool satellite(const CChannel& c) { return c.m_ID.m_DevID.m_Type == ETunerTypes::DVB_S; }
// Points into the record's own stream list, so it is valid as long as that list is unchanged; null
// without a list or without audio. AC-3 counts as audio here, which is why the table below has a
// row for it.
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

// zap_line tries the rows one by one, so a channel can be reported under several of them. Rows
// about satellite values test the tuner type first, because cable and terrestrial lines do have
// fields for FEC and modulation.
constexpr unwritten unwritten_fields[] = {
    // The line would tune DVB-S: a change, not a value left out.
    {"DVB-S2 not written, a ZAP line cannot say it", [](const CChannel& c) { return satellite(c) && c.m_bIsDVB_S2; },
     outcome::lost},
    {"satellite FEC not written, a ZAP satellite line has none",
     [](const CChannel& c) { return satellite(c) && c.m_FEC != EFecValues::FEC_AUTO; }},
    {"satellite modulations other than QPSK not written, a ZAP satellite line has none",
     [](const CChannel& c) {
       // Qam 0 is automatic and nothing is lost. A Qam value without a known meaning gives an
       // empty result, which is unequal to QPSK and so is reported too.
       return satellite(c) && c.m_Qam != 0 && modulation_of(c) != sim::modulation_scheme::qpsk;
     }},
    {"satellite positions not written, a ZAP line has no place for them",
     [](const CChannel& c) { return satellite(c) && c.m_ID.m_SatPosition != 0; }},
    {"LNB numbers not written, dvb-format-convert reads no satellite number",
     [](const CChannel& c) { return c.m_ID.m_LNB != 0; }, outcome::no_place, true},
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
       // A PCR PID of 0 or equal to the video PID tells nothing beyond the video PID, so it is no
       // loss.
       return c.m_TeletextPID != 0 || c.m_PMT_PID != 0 || c.m_ECM_PID != 0 ||
              (c.m_PCR_PID != 0 && c.m_PCR_PID != c.m_VideoPID);
     }},
    {"AVC video not said, a ZAP line has no video type", [](const CChannel& c) { return c.m_bIsAvcVideo; }},
    {"audio streams after the first not written, a ZAP line holds one audio PID",
     [](const CChannel& c) { return count_of(c, [](const CChannelLngStream& s) { return s.IsAudioStream(); }) > 1; }},
    {"AC-3 audio written as audio, a ZAP line has no stream kind",
     [](const CChannel& c) {
       // Looks at the first audio stream alone, since that is the one whose PID is written; later
       // ones fall under the row above.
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

// The ZAP name of a value carried beside the record, `otherwise` where the
// source did not say it.
template <std::size_t N>
std::string zap_name(const named_code (&table)[N], const std::optional<std::int32_t>& code, std::string_view otherwise) {
  // `row` is null both when the source gave no value and when the table has no row for it; either
  // way the caller's automatic name is used.
  const named_code* row = code ? row_of(table, *code) : nullptr;
  return std::string(row ? row->zap : otherwise);
}

std::string bandwidth_name(const dvb_tuning* tuning) {
  // 0 is what read_bandwidth stores for BANDWIDTH_AUTO, so that word comes back as it was read.
  if (!tuning || !tuning->bandwidth_hz || *tuning->bandwidth_hz == 0) return "BANDWIDTH_AUTO";
  if (*tuning->bandwidth_hz == 1712000) return "BANDWIDTH_1_712_MHZ";
  // Adding half a MHz rounds to the nearest: 8,000,000 gives 8. The case of 1,712,000 has to come
  // before this, or it would be written as 2 MHz.
  return "BANDWIDTH_" + std::to_string((*tuning->bandwidth_hz + 500000) / 1000000) + "_MHZ";
}

// What a ZAP line of the kind holds beside the record.
unsigned held_by(ETunerTypes type) {
  // Tells report_tuning_not_held what not to report. A satellite line holds none of these; the
  // satellite number depends on the reader as well and is added in zap_line.
  switch (type) {
    case ETunerTypes::DVB_C: return inversion_field;
    case ETunerTypes::DVB_T:
      return inversion_field | bandwidth_field | code_rate_lp_field | transmission_mode_field | guard_interval_field |
             hierarchy_field;
    default: return 0;
  }
}

// The layouts of the two kinds of reader.
enum class zap_reader { dvb_apps, dvbv5 };

std::optional<std::string> zap_line(const CChannel& c, const dvb_tuning* tuning, const units& u, loss_report& losses,
                                    const std::string& where, zap_reader reader) {
  const auto type = c.m_ID.m_DevID.m_Type;
  // Comes before any loss is added, so a channel without a line is reported once, by write_lines,
  // and not also for its single values.
  if (type != ETunerTypes::DVB_S && type != ETunerTypes::DVB_C && type != ETunerTypes::DVB_T) return std::nullopt;
  std::string name = utf8_text(c.m_Caption);
  if (name.find_first_of(":\r\n") != std::string::npos)
    losses.add("names with ':' or line breaks written with '|' and spaces, a ZAP line cannot hold them", where);
  // A ':' would add a field, and the number of fields decides the delivery system: a name with one
  // would turn a satellite line of 7 fields into one of 8. A line break would split the channel in
  // two.
  for (char& ch : name) {
    if (ch == ':') ch = '|';
    if (ch == '\r' || ch == '\n') ch = ' ';
  }
  for (const auto& field : unwritten_fields) {
    if (!field.present(c)) continue;
    // No loss of the LNB where szap's line holds it. With a tuning, the source's own satellite
    // number is what counts, and report_tuning_not_held deals with it.
    if (field.lnb && (tuning || reader == zap_reader::dvb_apps)) continue;
    losses.add(field.kind, where, field.result);
  }
  if (second_generation_terrestrial_or_cable(tuning))
    losses.add("DVB-T2 and DVB-C2 written as DVB-T and DVB-C, a ZAP line cannot say them", where);
  const unsigned held = held_by(type) | (reader == zap_reader::dvb_apps && type == ETunerTypes::DVB_S ? sat_number_field : 0u);
  if (tuning) {
    report_tuning_not_held(*tuning, held, "a ZAP line", where, losses);
    report_vdr_extras(*tuning, "a ZAP line", where, losses);
  }
  report_unwritten(c, {}, "a ZAP line", losses);
  const std::int64_t hz = frequency_hz_of(c, tuning, u);
  const std::int64_t sym = symbol_rate_sym_of(c, tuning, u);
  // `value` rounded to whole `unit`s; a value that changes is a loss of `kind`.
  const auto whole = [&](std::int64_t value, std::int64_t unit, const char* kind) {
    if (value % unit != 0) losses.add(kind, where + " " + std::to_string(value));
    // Rounds half up: 11,778,500,000 Hz in MHz gives 11779, and the loss names the exact value.
    return std::to_string((value + unit / 2) / unit);
  };
  const auto record_code = code_of_record_fec(c.m_FEC);
  // The source's rate goes before the record's, which may say automatic just because it has no
  // value for that rate.
  const std::string fec = tuning && tuning->code_rate_hp ? zap_name(code_rates, tuning->code_rate_hp, "FEC_AUTO")
                                                         : zap_name(code_rates, record_code, "FEC_AUTO");
  // Satellite lines have no FEC field, and their loss is a row of the table above. For the others
  // this covers a rate taken from the record that has no Linux name.
  if (type != ETunerTypes::DVB_S && !(tuning && tuning->code_rate_hp) && (!record_code || !row_of(code_rates, *record_code)))
    losses.add("code rates Linux has no name for written as FEC_AUTO", where);
  const std::string inversion = zap_name(inversions, tuning ? tuning->inversion : std::nullopt, "INVERSION_AUTO");
  const auto m = modulation_of(c);
  if (type != ETunerTypes::DVB_S && c.m_Qam != 0 && !m)
    losses.add("modulation values the engine has no meaning for written as QAM_AUTO",
               where + " " + std::to_string(c.m_Qam));
  const std::string modulation_name = m ? name_of(modulation_names, *m, "QAM_AUTO") : "QAM_AUTO";
  const CChannelLngStream* first = first_audio(c);
  // The stream's PID is a signed 16-bit value; made unsigned, a high one is not printed with a
  // minus sign.
  const std::uint16_t audio = first ? static_cast<std::uint16_t>(first->m_Pid) : 0;
  std::string line = name;
  switch (type) {
    case ETunerTypes::DVB_S:
      // Name, frequency, polarisation and symbol rate, with the three ids after the switch, make
      // the 7 fields that tell this layout from szap's 8.
      if (reader == zap_reader::dvbv5) {
        line.append(":")
            .append(whole(hz, 1000, "satellite frequencies rounded to whole kHz, as dvb-format-convert reads them"))
            .append(c.m_IsVertPol ? ":V:" : ":H:")
            .append(
                whole(sym, 1000, "satellite symbol rates rounded to whole kSym/s, as dvb-format-convert reads them"));
        break;
      }
      // szap needs the dish's satellite number, which a source may not give.
      if (tuning && !tuning->sat_number)
        losses.add("satellite lines without a satellite number written with 0, szap's first", where);
      line.append(":")
          .append(whole(hz, 1000000, "satellite frequencies rounded to whole MHz, as szap reads them"))
          .append(c.m_IsVertPol ? ":v:" : ":h:")
          .append(std::to_string(tuning ? tuning->sat_number.value_or(0) : c.m_ID.m_LNB))
          .append(":")
          .append(whole(sym, 1000, "satellite symbol rates rounded to whole kSym/s, as szap reads them"));
      break;
    case ETunerTypes::DVB_C:
      // Hz and Sym/s are written in full, so nothing is rounded and no loss can arise from it.
      line.append(":").append(std::to_string(hz)).append(":").append(inversion).append(":").append(std::to_string(sym));
      line.append(":").append(fec).append(":").append(modulation_name);
      break;
    default: {
      // With an empty tuning the calls below need no null check: each optional is unset and gives
      // its automatic name.
      const dvb_tuning none;
      const dvb_tuning& t = tuning ? *tuning : none;
      line.append(":").append(std::to_string(hz)).append(":").append(inversion).append(":");
      const std::string bandwidth = bandwidth_name(tuning);
      // The line is written all the same and the loss says that tzap will not read it. This
      // includes BANDWIDTH_AUTO, which is what a record without a tuning gets.
      if (reader == zap_reader::dvb_apps && bandwidth != "BANDWIDTH_6_MHZ" && bandwidth != "BANDWIDTH_7_MHZ" &&
          bandwidth != "BANDWIDTH_8_MHZ")
        losses.add("terrestrial lines without a bandwidth of 6, 7 or 8 MHz written with one tzap does not read",
                   where + " " + bandwidth);
      line.append(bandwidth).append(":").append(fec).append(":");
      line.append(zap_name(code_rates, t.code_rate_lp, "FEC_AUTO")).append(":").append(modulation_name).append(":");
      line.append(zap_name(transmission_modes, t.transmission_mode, "TRANSMISSION_MODE_AUTO")).append(":");
      line.append(zap_name(guard_intervals, t.guard_interval, "GUARD_INTERVAL_AUTO")).append(":");
      line.append(zap_name(hierarchies, t.hierarchy, "HIERARCHY_AUTO"));
      break;
    }
  }
  // The three fields read_pids takes from the end of every layout, in its order.
  for (const std::uint16_t value : {c.m_VideoPID, audio, c.m_ID.m_SID}) line.append(":").append(std::to_string(value));
  return line.append("\n");
}

// The units are settled once over the whole list, so every line converts by the same ones. A
// channel without a line still uses up its index, which keeps the tunings matched to their
// channels.
void write_lines(const ChFormat::ChannelList& channels, conversion& how, text_sink& out, zap_reader reader) {
  const units u = settle_units(how.units, channels);
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const auto& c = channels[i];
    const std::string where = channel_place(c->m_Caption);
    if (const auto line = zap_line(*c, tuning_at(how.tuning, i), u, how.losses, where, reader)) {
      out += *line;
      ++how.written;
    } else {
      how.losses.add("channels that are neither satellite, cable nor terrestrial have no ZAP line", where);
    }
  }
}

}  // namespace

// Shares its reader with the format below, since read_zap tells the two satellite layouts apart by
// the number of fields; the formats differ in what they write.
const channel_format zap_format = {"zap", "the channels.conf of szap, czap and tzap (dvb-apps)", {".zap"}, read_zap,
                                   [](const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
                                     write_lines(channels, how, out, zap_reader::dvb_apps);
                                   }};
const channel_format zap_dvbv5_format = {
    "zap-dvbv5", "the ZAP channels.conf of libdvbv5 (dvb-format-convert, dvbv5-zap)", {}, read_zap,
    [](const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
      write_lines(channels, how, out, zap_reader::dvbv5);
    }};

}  // namespace selvane::tool
