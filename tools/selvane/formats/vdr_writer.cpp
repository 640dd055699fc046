// SPDX-License-Identifier: MIT
// Writing VDR's channels.conf (formats/vdr_format.cpp describes the line):
// a line from the record, and from what a text source said beyond it, in
// VDR's own order of parameter letters.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "formats/fields.hpp"
#include "formats/format_table.hpp"
#include "formats/modulation.hpp"
#include "formats/tuning.hpp"
#include "formats/unwritten.hpp"
#include "formats/vdr_codes.hpp"
#include "selvane/core/utf.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::CChannel;
using SelvaneEngine::CChannelLngStream;
using SelvaneEngine::EFecValues;
using SelvaneEngine::EStreamTypes;
using SelvaneEngine::ETunerTypes;

constexpr int automatic = vdr_automatic;
constexpr const auto& fec_codes = vdr_fec_codes;
constexpr const auto& modulation_codes = vdr_modulation_codes;

// The code of `value` in a table of VDR codes, or none.
template <class Table, class Value>
std::optional<int> code_of(const Table& table, Value value) {
  for (const auto& [code, v] : table)
    if (v == value) return code;
  return std::nullopt;
}

std::string language_of(const CChannelLngStream& s) {
  std::string code;
  const std::uint32_t value = s.m_LanguageID.GetAsUInt();
  for (int i = 0; i < 3; ++i) {
    const char c = static_cast<char>((value >> (8 * i)) & 0xFF);
    if (c < 'a' || c > 'z') break;
    code.push_back(c);
  }
  return code.empty() ? "" : "=" + code;
}

struct line_writer {
  const CChannel& c;
  const dvb_tuning* tuning;  // null: the record is all there is
  loss_report& losses;
  std::string where;

  // ':' as '|', line breaks as spaces; `cannot` is what VDR cannot read back.
  std::string field_text(const selvane::Text& text, std::string_view cannot, const char* kind) {
    std::string out = utf8_text(text);
    if (out.find_first_of(cannot) != std::string::npos) losses.add(kind, where);
    if (out.find_first_of("\r\n") != std::string::npos)
      losses.add("line breaks in names written as spaces, a VDR line has none", where);
    for (char& ch : out) {
      if (ch == ':') ch = '|';
      if (ch == '\n' || ch == '\r') ch = ' ';
      if (ch == ';' && cannot.find(';') != std::string_view::npos) ch = ',';
    }
    return out;
  }

  std::string names() {
    std::string out = field_text(
        c.m_Caption, "|;", "names with '|' or ';' not written as they are ('|' reads as ':', ';' written as ',')");
    if (!out.empty() && out[0] == '#') losses.add("names starting with '#', which VDR reads as a comment line", where);
    // The short name follows the last comma: a name holding one gets an
    // empty short name after it.
    if (tuning && tuning->vdr && !tuning->vdr->short_name.empty()) {
      // As read from a VDR line: already as VDR writes it.
      out.append(",").append(tuning->vdr->short_name);
    } else if (out.find(',') != std::string::npos) {
      out.push_back(',');
    }
    if (c.m_ProviderLabel && !c.m_ProviderLabel->empty())
      out.append(";").append(
          field_text(c.m_ProviderLabel, "|", "providers with '|' not written as they are ('|' reads as ':')"));
    return out;
  }

  std::string fec() {
    if (tuning && tuning->code_rate_hp) return std::string("C").append(std::to_string(*tuning->code_rate_hp));
    const auto code = code_of(fec_codes, c.m_FEC);
    if (!code) losses.add("code rates VDR has no number for written as automatic", where);
    return std::string("C").append(std::to_string(code.value_or(automatic)));
  }

  std::string modulation_code() {
    if (c.m_Qam == 0) return std::string("M").append(std::to_string(automatic));
    const auto m = modulation_of(c);
    const auto code = m ? code_of(modulation_codes, *m) : std::nullopt;
    if (!code)
      losses.add("modulation values the engine has no meaning for written as automatic",
                 where + " " + std::to_string(c.m_Qam));
    return std::string("M").append(std::to_string(code.value_or(automatic)));
  }

  // `value` rounded to whole `unit`s; a value that changes is a loss of `kind`.
  std::string whole(std::int64_t value, std::int64_t unit, const char* kind) {
    if (value % unit != 0) losses.add(kind, where + " " + std::to_string(value));
    return std::to_string((value + unit / 2) / unit);
  }

  // The record says MPEG-2 or AVC; a text source says a type or nothing.
  std::string video() {
    std::string out = std::to_string(c.m_VideoPID);
    if (c.m_VideoPID == 0) return out;
    if (c.m_PCR_PID != 0 && c.m_PCR_PID != c.m_VideoPID) out.append("+").append(std::to_string(c.m_PCR_PID));
    if (tuning) return tuning->video_type ? out.append("=").append(std::to_string(*tuning->video_type)) : out;
    return out.append(c.m_bIsAvcVideo ? "=27" : "=2");
  }

  // What the source said beyond the record, in VDR's order of letters
  // around those of the record (C, M and S), the record's own only where
  // the source gave them. Like VDR, a letter of an automatic value is left
  // out, which VDR reads as automatic.
  std::string parameters(const std::string& polarisation, std::string modulation) {
    const dvb_tuning& t = *tuning;
    std::string out = polarisation;
    const auto letter = [&](char name, const std::optional<std::int32_t>& value) {
      if (value && *value != automatic_code) out.append(1, name).append(std::to_string(*value));
    };
    if (t.bandwidth_hz && *t.bandwidth_hz != 0) {
      if (*t.bandwidth_hz == 1712000) {
        out.append("B1712");
      } else {
        out.append("B").append(whole(*t.bandwidth_hz, 1000000, "bandwidths rounded to whole MHz, as VDR holds them"));
      }
    }
    if (t.code_rate_hp && *t.code_rate_hp != automatic_code) out.append(fec());
    letter('D', t.code_rate_lp);
    letter('G', t.guard_interval);
    letter('I', t.inversion);
    out.append(modulation);
    letter('N', t.pilot);
    if (t.rolloff) out.append("O").append(std::to_string(*t.rolloff == automatic_code ? 0 : *t.rolloff));
    if (t.stream_id && *t.stream_id != 0xFFFFFFFFu) out.append("P").append(std::to_string(*t.stream_id));
    letter('Q', t.t2_system_id);
    // VDR says the system of satellite and terrestrial lines; S1 of a
    // cable line is DVB-C2, which VDR has no other way to say.
    if (t.system) {
      const bool second = *t.system == delivery::dvbs2 || *t.system == delivery::dvbt2 || *t.system == delivery::dvbc2;
      const bool cable = *t.system == delivery::dvbc_annex_a || *t.system == delivery::dvbc_annex_c ||
                         *t.system == delivery::dvbc2;
      if (second || !cable) out.append(second ? "S1" : "S0");
    }
    letter('T', t.transmission_mode);
    letter('X', t.siso_miso);
    letter('Y', t.hierarchy);
    return out;
  }
};

// Record values a VDR line has no place for.
struct unwritten {
  const char* kind;
  bool (*present)(const CChannel& c);
  // A text source's satellite number is listed with what it said beside
  // the record, and not again as the record's LNB.
  bool said_beside = false;
};
constexpr unwritten unwritten_fields[] = {
    {"network names not written, a VDR line has no place for them",
     [](const CChannel& c) { return c.m_NetworkName && !c.m_NetworkName->empty(); }},
    {"service names other than the name not written, a VDR line has no place for them",
     [](const CChannel& c) {
       return c.m_ServiceLabel && !c.m_ServiceLabel->empty() && c.m_ServiceLabel != c.m_Caption;
     }},
    {"PMT PIDs not written, a VDR line has no place for them", [](const CChannel& c) { return c.m_PMT_PID != 0; }},
    {"ECM PIDs not written, a VDR line has no place for them", [](const CChannel& c) { return c.m_ECM_PID != 0; }},
    {"LNB numbers not written, VDR keeps the dish's wiring in diseqc.conf",
     [](const CChannel& c) { return c.m_ID.m_LNB != 0; }, true},
};

std::optional<std::string> vdr_line(const CChannel& c, const dvb_tuning* tuning, const units& u, loss_report& losses,
                                    const std::string& where) {
  const auto type = c.m_ID.m_DevID.m_Type;
  const std::int64_t hz = frequency_hz_of(c, tuning, u);
  line_writer w{c, tuning, losses, where};
  std::string frequency, parameters, source;
  // DVB-S is QPSK, which VDR takes without M; M999 is what it takes for a
  // line without M elsewhere only where the record says nothing either.
  const bool plain_qpsk = type == ETunerTypes::DVB_S && !c.m_bIsDVB_S2 &&
                          (c.m_Qam == 0 || modulation_of(c) == sim::modulation_scheme::qpsk);
  switch (type) {
    case ETunerTypes::DVB_S:
      frequency = w.whole(hz, 1000000, "satellite frequencies rounded to whole MHz, as VDR holds them");
      if (tuning) {
        // As VDR writes a line: M wherever the source gave a modulation.
        parameters = w.parameters(c.m_IsVertPol ? "V" : "H",
                                  c.m_Qam == 0 || tuning->modulation_implied ? "" : w.modulation_code());
      } else {
        parameters = std::string(c.m_IsVertPol ? "V" : "H") + w.fec();
        if (!plain_qpsk) parameters += w.modulation_code();
        // Roll-off and pilot are not in the record: automatic.
        parameters += c.m_bIsDVB_S2 ? "N999O0S1" : "S0";
      }
      if (tuning && !tuning->orbital_position) {
        // VDR needs the satellite a line is on; "S" alone is libdvbv5's
        // way of saying it does not know.
        losses.add("satellite lines without a position written with source S, which VDR does not read", where);
        source = "S";
      } else {
        source = "S" + position_text(c.m_ID.m_SatPosition);
        if (source.ends_with(".0E") || source.ends_with(".0W")) source.erase(source.size() - 3, 2);
      }
      break;
    case ETunerTypes::DVB_C:
      frequency = std::to_string(hz % 1000 == 0 ? hz / 1000 : hz);
      parameters = tuning ? w.parameters("", c.m_Qam == 0 ? "" : w.modulation_code()) : w.fec() + w.modulation_code();
      source = "C";
      break;
    case ETunerTypes::DVB_T:
      frequency = std::to_string(hz % 1000 == 0 ? hz / 1000 : hz);
      // The record has no bandwidth, and no B is what VDR reads as 8 MHz.
      parameters = tuning ? w.parameters("", c.m_Qam == 0 ? "" : w.modulation_code())
                          : w.fec() + "D999G999" + w.modulation_code() + "S0T999Y999";
      source = "T";
      break;
    default: return std::nullopt;
  }
  std::string audio, dolby, subtitles, ca;
  const auto append = [](std::string& list, const std::string& item) {
    list.append(list.empty() ? "" : ",").append(item);
  };
  // The stream types a VDR line gave its audio and AC-3 streams, in order.
  const std::vector<std::int32_t>* audio_types = tuning && tuning->vdr ? &tuning->vdr->audio_types : nullptr;
  std::size_t audio_index = 0;
  if (c.m_LngStreams)
    for (const auto& s : *c.m_LngStreams) {
      std::string pid = std::to_string(static_cast<std::uint16_t>(s.m_Pid)) + language_of(s);
      if (s.m_StreamType == EStreamTypes::EST_AUDIO || s.m_StreamType == EStreamTypes::EST_AC3_AUDIO) {
        if (audio_types && audio_index < audio_types->size() && (*audio_types)[audio_index] >= 0)
          pid.append("@").append(std::to_string((*audio_types)[audio_index]));
        ++audio_index;
      }
      switch (s.m_StreamType) {
        case EStreamTypes::EST_AUDIO: append(audio, pid); break;
        case EStreamTypes::EST_AC3_AUDIO: append(dolby, pid); break;
        case EStreamTypes::EST_SUBTITLE: append(subtitles, pid); break;
        case EStreamTypes::EST_CA_SYSTEM:
          if (s.GetCaType() != 0) append(ca, hex_digits(s.GetCaType()));
          if (s.GetECM() != 0 || s.GetEMM() != 0 || s.GetProviderID() != 0)
            losses.add("ECM, EMM and provider ids of CA systems not written, VDR's CAID holds the system only", where);
          break;
        case EStreamTypes::EST_TELETEXT_PAGE:
          losses.add("teletext page entries not written, a VDR line holds the teletext PID only", where);
          break;
        default: losses.add("streams of the engine's own kind not written, VDR has no place for them", where); break;
      }
    }
  if (audio.empty()) audio = "0";
  if (!dolby.empty()) audio += ";" + dolby;
  std::string teletext = std::to_string(c.m_TeletextPID);
  if (!subtitles.empty()) teletext += ";" + subtitles;
  // "FF": scrambled by a system the list does not name.
  if (ca.empty()) ca = c.IsScrambled() ? "FF" : "0";
  for (const auto& field : unwritten_fields)
    if (field.present(c) && !(tuning && field.said_beside))
      losses.add(field.kind, where, outcome::no_place);
  if (tuning)
    report_tuning_not_held(*tuning, ~sat_number_field, "a VDR line", where, losses);
  report_unwritten(c, {}, "a VDR line", losses);
  const std::string fields[] = {w.names(),
                                frequency,
                                parameters,
                                source,
                                w.whole(symbol_rate_sym_of(c, tuning, u), 1000,
                                        "symbol rates rounded to whole kSym/s, as VDR holds them"),
                                w.video(),
                                audio,
                                teletext,
                                ca,
                                std::to_string(c.m_ID.m_SID),
                                std::to_string(c.m_ID.m_NID),
                                std::to_string(c.m_ID.m_TID),
                                std::to_string(tuning && tuning->vdr ? tuning->vdr->radio_id : 0)};
  std::string line;
  for (std::size_t i = 0; i < std::size(fields); ++i) line.append(i == 0 ? "" : ":").append(fields[i]);
  return line.append("\n");
}

}  // namespace

void write_vdr(const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
  const units u = settle_units(how.units, channels);
  std::int64_t next_number = 1;
  bool terrestrial = false;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const auto& c = channels[i];
    const std::string where = channel_place(c->m_Caption);
    const dvb_tuning* tuning = tuning_at(how.tuning, i);
    auto line = vdr_line(*c, tuning, u, how.losses, where);
    if (!line) {
      how.losses.add("channels that are neither satellite, cable nor terrestrial have no VDR line", where);
      continue;
    }
    // VDR numbers by place; ":@N" moves the numbering on, never back. A
    // group a VDR line had before it comes back in the same separator.
    const std::int32_t wanted = c->m_ChannelNumber;
    const std::string group = tuning && tuning->vdr ? tuning->vdr->group : std::string();
    if (wanted > next_number || !group.empty()) {
      out.append(":");
      if (wanted > next_number) out.append("@").append(std::to_string(wanted)).append(group.empty() ? "" : " ");
      out.append(group).append("\n");
    }
    if (wanted > next_number) {
      next_number = wanted;
    } else if (wanted != 0 && wanted < next_number) {
      how.losses.add("channel numbers VDR cannot give (not above the number before) written as the next one",
                     where + " " + std::to_string(wanted));
    }
    ++next_number;
    terrestrial = terrestrial || (c->m_ID.m_DevID.m_Type == ETunerTypes::DVB_T && !(tuning && tuning->bandwidth_hz));
    out += *line;
    ++how.written;
  }
  if (terrestrial)
    note("terrestrial lines without a bandwidth have no B, which VDR reads as 8 MHz");
}

}  // namespace selvane::tool
