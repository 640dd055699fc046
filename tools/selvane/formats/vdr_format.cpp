// SPDX-License-Identifier: MIT
// VDR's channels.conf, one channel a line:
//
//   Name,Short;Provider:Frequency:Parameters:Source:Srate:VPID:APID:TPID:CAID:SID:NID:TID:RID
//
// Satellite frequencies in MHz, cable and terrestrial ones in Hz, kHz or MHz
// (VDR scales them up to Hz); symbol rates in kSym/s. The parameters are
// letters, most with a number: H V L R polarisation, C and D code rates, M
// modulation, S the system (S1 DVB-S2 or DVB-T2), O roll-off, N pilot, B
// bandwidth, G guard interval, T transmission mode, Y hierarchy, I
// inversion, P stream id, Q T2 system id, X SISO/MISO; 999 is "automatic".
// The source is "S19.2E" from the satellite position, "C" or "T".
//
// In the name field ':' stands as '|'; the provider follows the first ';',
// the short name the last ',' before it, so a name with a comma and no short
// name ends in ','. A ';' in a name has no way through.
//
// A line starting with ':' separates groups; ":@N" makes the next channel
// number N. Channels are numbered by their place otherwise, from 1.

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

constexpr int automatic = 999;

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// VDR's code rate numbers: the rate's digits; 0 is none.
constexpr std::pair<int, EFecValues> fec_codes[] = {
    {automatic, EFecValues::FEC_AUTO}, {12, EFecValues::FEC_1_2}, {23, EFecValues::FEC_2_3},
    {34, EFecValues::FEC_3_4},         {35, EFecValues::FEC_3_5}, {45, EFecValues::FEC_4_5},
    {56, EFecValues::FEC_5_6},         {78, EFecValues::FEC_7_8}, {89, EFecValues::FEC_8_9},
};

// VDR's modulation numbers; 999, automatic, is Qam 0.
constexpr std::pair<int, sim::modulation_scheme> modulation_codes[] = {
    {2, sim::modulation_scheme::qpsk},   {5, sim::modulation_scheme::psk8},     {6, sim::modulation_scheme::apsk16},
    {7, sim::modulation_scheme::apsk32}, {16, sim::modulation_scheme::qam16},   {32, sim::modulation_scheme::qam32},
    {64, sim::modulation_scheme::qam64}, {128, sim::modulation_scheme::qam128}, {256, sim::modulation_scheme::qam256},
};

std::string place(std::size_t line, std::string_view name) {
  return "line " + std::to_string(line) + " [" + std::string(name) + "]";
}

// ---- reading ----

struct line_context {
  CChannel& channel;
  dvb_tuning& tuning;
  loss_report& losses;
  std::string where;
};

// One parameter letter and its value, -1 for the letters that have none.
struct parameter {
  char letter;
  int value;
};

// The parameters string as letters and values, or none when it is not one.
std::optional<std::vector<parameter>> parameters_of(std::string_view text) {
  std::vector<parameter> out;
  for (std::size_t i = 0; i < text.size();) {
    char letter = text[i++];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const bool bare = letter == 'H' || letter == 'V' || letter == 'L' || letter == 'R';
    if (bare != (i == digits)) return std::nullopt;
    const auto value = bare ? std::optional<int>(-1) : number<int>(text.substr(digits, i - digits));
    if (!value) return std::nullopt;
    out.push_back({letter, *value});
  }
  return out;
}

// The parameters carried beside the record, in VDR's own numbers, which are
// the tool's; VDR's roll-off 0 is automatic.
struct carried_parameter {
  char letter;
  std::optional<std::int32_t> dvb_tuning::*field;
};

constexpr carried_parameter carried_parameters[] = {
    {'D', &dvb_tuning::code_rate_lp}, {'G', &dvb_tuning::guard_interval}, {'T', &dvb_tuning::transmission_mode},
    {'Y', &dvb_tuning::hierarchy},    {'I', &dvb_tuning::inversion},      {'N', &dvb_tuning::pilot},
    {'O', &dvb_tuning::rolloff},      {'Q', &dvb_tuning::t2_system_id},   {'X', &dvb_tuning::siso_miso},
};

// VDR's bandwidths are in MHz but for 1712, which is 1.712 MHz.
constexpr std::int32_t odd_bandwidth = 1712;

bool read_parameters(std::string_view text, line_context& line) {
  const auto parameters = parameters_of(text);
  if (!parameters) return false;
  CChannel& c = line.channel;
  const ETunerTypes device = c.m_ID.m_DevID.m_Type;
  bool modulation_given = false;
  for (const parameter& p : *parameters) {
    const std::string seen = line.where + " " + p.letter + (p.value >= 0 ? std::to_string(p.value) : "");
    switch (p.letter) {
      case 'H':
      case 'V': c.m_IsVertPol = p.letter == 'V'; break;
      case 'L':
      case 'R':
        c.m_IsVertPol = p.letter == 'R';
        line.losses.add("circular polarisations kept as vertical (R) or horizontal (L)", seen);
        break;
      case 'C': {
        // C0 (none) and the rates the record has no value for are carried
        // beside it; the record leaves them to the tuner.
        const auto known =
            std::find_if(std::begin(fec_codes), std::end(fec_codes), [&](const auto& f) { return f.first == p.value; });
        c.m_FEC = known == std::end(fec_codes) ? EFecValues::FEC_AUTO : known->second;
        if (row_of(code_rates, p.value)) {
          line.tuning.code_rate_hp = p.value;
        } else {
          line.losses.add("code rates (C) the tool has no value for kept as automatic", seen);
        }
        break;
      }
      case 'M': {
        modulation_given = true;
        const auto known = std::find_if(std::begin(modulation_codes), std::end(modulation_codes),
                                        [&](const auto& m) { return m.first == p.value; });
        c.m_Qam = 0;
        if (p.value != automatic && (known == std::end(modulation_codes) || !set_modulation(c, known->second)))
          line.losses.add("modulations (M) the channel record has no value for kept as automatic", seen);
        break;
      }
      case 'S': {
        if (p.value != 0 && p.value != 1) return false;
        const bool second = p.value == 1;
        if (device == ETunerTypes::DVB_S) c.m_bIsDVB_S2 = second;
        line.tuning.system = device == ETunerTypes::DVB_S ? (second ? delivery::dvbs2 : delivery::dvbs)
                             : device == ETunerTypes::DVB_C ? (second ? delivery::dvbc2 : delivery::dvbc_annex_a)
                                                            : (second ? delivery::dvbt2 : delivery::dvbt);
        break;
      }
      case 'B':
        if (p.value <= 0 || (p.value > 100 && p.value != odd_bandwidth)) return false;
        line.tuning.bandwidth_hz = p.value == odd_bandwidth ? 1712000 : p.value * 1000000;
        break;
      case 'P':
        line.tuning.stream_id = static_cast<std::uint32_t>(p.value);
        break;
      default: {
        const auto carried = std::find_if(std::begin(carried_parameters), std::end(carried_parameters),
                                          [&](const carried_parameter& f) { return f.letter == p.letter; });
        if (carried == std::end(carried_parameters)) return false;
        line.tuning.*carried->field = p.letter == 'O' && p.value == 0 ? automatic_code : p.value;
      }
    }
  }
  // Without M VDR takes QPSK: right for a satellite; for a cable or
  // terrestrial line it is no modulation the record can use.
  if (!modulation_given)
    c.m_Qam = device == ETunerTypes::DVB_S ? sim::qam_number(device, sim::modulation_scheme::qpsk) : 0;
  return true;
}

// "S19.2E", "S61.5W", in tenths east, into `position`; "S" alone, as
// libdvbv5 writes a position it does not know, is none. False when the
// text is neither.
bool position_of(std::string_view text, std::optional<std::uint16_t>& position) {
  position.reset();
  if (text.empty()) return true;
  const char side = text.back();
  if (side != 'E' && side != 'W') return false;
  text.remove_suffix(1);
  const std::size_t dot = text.find('.');
  const auto whole = number<unsigned>(text.substr(0, dot));
  const auto tenth =
      dot == std::string_view::npos ? std::optional<unsigned>(0) : number<unsigned>(text.substr(dot + 1));
  if (!whole || !tenth || *tenth > 9 || *whole > 180) return false;
  const unsigned tenths = *whole * 10 + *tenth;
  if (tenths > 1800) return false;
  position = static_cast<std::uint16_t>(side == 'W' && tenths != 0 ? 3600 - tenths : tenths);
  return true;
}

// "pid=lang+lang2@type": the stream of `type`, or none when it is not one.
std::optional<CChannelLngStream> stream_of(std::string_view text, EStreamTypes type, line_context& line) {
  CChannelLngStream s;
  s.m_StreamType = type;
  const std::string item(text);
  const std::size_t at = text.find('@');
  if (at != std::string_view::npos && !number<unsigned>(text.substr(at + 1))) return std::nullopt;
  text = text.substr(0, at);
  const std::size_t equals = text.find('=');
  const auto pid = number<std::uint16_t>(text.substr(0, equals));
  if (!pid || *pid > 8191) return std::nullopt;
  s.m_Pid = static_cast<std::int16_t>(*pid);
  std::string_view language = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
  const std::size_t plus = language.find('+');
  language = language.substr(0, plus);
  if (equals != std::string_view::npos) {
    if (language.empty() || language.size() > 3 ||
        !std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      return std::nullopt;
    char code[4] = {0, 0, 0, 0};
    std::copy(language.begin(), language.end(), code);
    s.m_LanguageID.FromPChar(code);
  }
  if (at != std::string_view::npos)
    line.losses.add("audio stream types (@) not kept, the channel record has no place for them",
                    line.where + " " + item, outcome::no_place);
  if (plus != std::string_view::npos)
    line.losses.add("second languages of a stream not kept, the channel record holds one a stream",
                    line.where + " " + item, outcome::no_place);
  return s;
}

// A comma list of streams; "0" is none.
bool read_streams(std::string_view text, EStreamTypes type, line_context& line) {
  if (text.empty() || text == "0") return true;
  auto& streams = line.channel.m_LngStreams;
  if (!streams) streams = std::make_shared<CChannel::LngStreamArray>();
  for (const std::string_view item : parts(text, ',')) {
    const auto s = stream_of(item, type, line);
    if (!s) return false;
    if (streams->size() >= ChListFormat::TChannelInfoStruct::stream_slots) {
      line.losses.add("streams after the 40th not kept, the channel record holds 40",
                      line.where + " " + std::string(item));
      continue;
    }
    streams->push_back(*s);
  }
  return true;
}

bool read_video(std::string_view text, line_context& line) {
  CChannel& c = line.channel;
  std::optional<unsigned> type;
  const std::size_t equals = text.find('=');
  if (equals != std::string_view::npos) {
    type = number<unsigned>(text.substr(equals + 1));
    if (!type) return false;
    text = text.substr(0, equals);
  }
  const std::size_t plus = text.find('+');
  const auto pid = number<std::uint16_t>(text.substr(0, plus));
  const auto pcr = plus == std::string_view::npos ? pid : number<std::uint16_t>(text.substr(plus + 1));
  if (!pid || !pcr || *pid > 8191 || *pcr > 8191) return false;
  c.m_VideoPID = *pid;
  c.m_PCR_PID = *pcr;
  c.m_bIsAvcVideo = type == 27u;
  if (type) line.tuning.video_type = static_cast<std::int32_t>(*type);
  return true;
}

// Teletext PID, then after ';' the subtitle streams.
bool read_teletext(std::string_view text, line_context& line) {
  const std::size_t semicolon = text.find(';');
  const auto pid = number<std::uint16_t>(text.substr(0, semicolon));
  if (!pid || *pid > 8191) return false;
  line.channel.m_TeletextPID = *pid;
  return semicolon == std::string_view::npos ||
         read_streams(text.substr(semicolon + 1), EStreamTypes::EST_SUBTITLE, line);
}

// CA system ids in hex; 1 to FF name a device or any CAM, not a system.
bool read_ca(std::string_view text, line_context& line) {
  for (const std::string_view item : parts(text, ',')) {
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), id, 16);
    if (item.empty() || error != std::errc() || end != item.data() + item.size() || id > 0xFFFF) return false;
    if (id == 0) continue;
    line.channel.SetScrambled(true);
    if (id < 0xFF)
      line.losses.add("CA device numbers (CAID 1 to FE) not kept, kept as scrambled",
                      line.where + " " + std::string(item));
    if (id <= 0xFF) continue;
    auto& streams = line.channel.m_LngStreams;
    if (!streams) streams = std::make_shared<CChannel::LngStreamArray>();
    if (streams->size() >= ChListFormat::TChannelInfoStruct::stream_slots) {
      line.losses.add("streams after the 40th not kept, the channel record holds 40",
                      line.where + " " + std::string(item));
      continue;
    }
    CChannelLngStream ca;
    ca.m_StreamType = EStreamTypes::EST_CA_SYSTEM;
    ca.m_ancillary_page_id_MagazineNumber = static_cast<std::int16_t>(id);
    streams->push_back(ca);
  }
  return true;
}

void read_names(std::string_view text, CChannel& c, line_context& line) {
  std::string name(text);
  std::string provider;
  if (const std::size_t semicolon = name.find(';'); semicolon != std::string::npos) {
    provider = name.substr(semicolon + 1);
    name.erase(semicolon);
  }
  if (const std::size_t comma = name.rfind(','); comma != std::string::npos) {
    if (comma + 1 < name.size())
      line.losses.add("short names not kept, the channel record has no place for them",
                      line.where + " " + name.substr(comma + 1), outcome::no_place);
    name.erase(comma);
  }
  std::replace(name.begin(), name.end(), '|', ':');
  std::replace(provider.begin(), provider.end(), '|', ':');
  c.m_Caption = utf8_to_utf16(name);
  c.m_ServiceLabel = c.m_Caption;
  if (!provider.empty()) c.m_ProviderLabel = utf8_to_utf16(provider);
}

struct source_row {
  char letter;
  ETunerTypes device;
};
constexpr source_row sources[] = {{'S', ETunerTypes::DVB_S}, {'C', ETunerTypes::DVB_C}, {'T', ETunerTypes::DVB_T}};

// The channel of one line, or none (reported) when the line is not one the
// record can take.
std::shared_ptr<CChannel> channel_of(std::string_view text, std::size_t line_number, std::int32_t number_given,
                                     const units& u, dvb_tuning& tuning, loss_report& losses) {
  // One more than a line has tells a line of too many.
  const auto fields = split(text, ':', 14);
  const std::string where = place(line_number, fields[0].substr(0, fields[0].find(';')));
  // Lines of VDR before 1.3 end after the SID.
  if (fields.size() < 10 || fields.size() > 13) {
    losses.add("lines skipped, not a VDR channel line", where);
    return nullptr;
  }
  const std::string source(fields[3]);
  const auto known = std::find_if(std::begin(sources), std::end(sources),
                                  [&](const source_row& s) { return !source.empty() && s.letter == source[0]; });
  if (known == std::end(sources) || (known->letter != 'S' && source.size() != 1)) {
    losses.add("lines skipped, a source the channel record has no place for", where + " " + source);
    return nullptr;
  }
  auto c = std::make_shared<CChannel>();
  line_context line{*c, tuning, losses, where};
  c->m_ID.m_DevID.m_Type = known->device;
  c->m_ChannelNumber = number_given;
  read_names(fields[0], *c, line);
  const auto bad = [&](const char* field, std::string_view value) {
    losses.add("lines skipped, a field VDR would not read", where + " " + field + " " + std::string(value));
    return nullptr;
  };
  // The frequency in Hz: MHz for satellites, any of the three otherwise.
  auto frequency = number<std::int64_t>(fields[1]);
  if (!frequency || *frequency <= 0 || *frequency > 100000000000) return bad("frequency", fields[1]);
  if (known->device == ETunerTypes::DVB_S) {
    *frequency *= 1000000;
  } else {
    while (*frequency < 1000000) *frequency *= 1000;
  }
  const std::int64_t stored = stored_frequency(*frequency, u);
  if (stored > INT32_MAX) return bad("frequency", fields[1]);
  c->m_ID.m_Frequency = static_cast<std::int32_t>(stored);
  tuning.frequency_hz = *frequency;
  if (known->device == ETunerTypes::DVB_S) {
    if (!position_of(std::string_view(source).substr(1), tuning.orbital_position)) return bad("source", source);
    c->m_ID.m_SatPosition = tuning.orbital_position.value_or(0);
  }
  if (!read_parameters(fields[2], line)) return bad("parameters", fields[2]);
  // In range before it is scaled: beyond 32 bits of kSym/s no unit stores it.
  const auto rate = number<std::int64_t>(fields[4]);
  if (!rate || *rate < 0 || *rate > INT32_MAX || stored_symbol_rate(*rate * 1000, u) > INT32_MAX)
    return bad("symbol rate", fields[4]);
  c->m_SymbolRate = static_cast<std::int32_t>(stored_symbol_rate(*rate * 1000, u));
  tuning.symbol_rate_sym = *rate * 1000;
  if (!read_video(fields[5], line)) return bad("VPID", fields[5]);
  const std::size_t semicolon = fields[6].find(';');
  if (!read_streams(fields[6].substr(0, semicolon), EStreamTypes::EST_AUDIO, line) ||
      (semicolon != std::string_view::npos &&
       !read_streams(fields[6].substr(semicolon + 1), EStreamTypes::EST_AC3_AUDIO, line)))
    return bad("APID", fields[6]);
  if (!read_teletext(fields[7], line)) return bad("TPID", fields[7]);
  if (!read_ca(fields[8], line)) return bad("CAID", fields[8]);
  std::uint16_t* const ids[] = {&c->m_ID.m_SID, &c->m_ID.m_NID, &c->m_ID.m_TID};
  const char* const id_names[] = {"SID", "NID", "TID"};
  for (std::size_t i = 0; i < 3 && 9 + i < fields.size(); ++i) {
    const auto id = number<std::uint16_t>(fields[9 + i]);
    if (!id) return bad(id_names[i], fields[9 + i]);
    *ids[i] = *id;
  }
  if (fields.size() == 13) {
    const auto rid = number<std::uint16_t>(fields[12]);
    if (!rid) return bad("RID", fields[12]);
    if (*rid != 0)
      losses.add("radio ids (RID) not kept, the channel record has no place for them",
                 where + " " + std::to_string(*rid), outcome::no_place);
  }
  return c;
}

ChFormat::ChannelList read_vdr(const std::string& file, conversion& how) {
  const std::string text = read_input(file);
  ChFormat::ChannelList channels;
  std::int64_t next_number = 1;  // wider than the record's, so no ":@N" runs it over
  for_each_line(text, [&](std::size_t line_number, std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    if (line[0] == ':') {
      std::string_view rest = line.substr(1);
      if (!rest.empty() && rest[0] == '@') {
        const std::size_t digits = rest.find_first_not_of("0123456789", 1);
        const auto given =
            number<std::int32_t>(rest.substr(1, digits == std::string_view::npos ? rest.npos : digits - 1));
        // VDR only ever moves the numbering on.
        if (given && *given > 0) next_number = std::max<std::int64_t>(next_number, *given);
        rest = digits == std::string_view::npos ? std::string_view() : rest.substr(digits);
      }
      const std::string group = trimmed(rest);
      if (!group.empty())
        how.losses.add("group separators not kept, the channel record has no place for them",
                       "line " + std::to_string(line_number) + " :" + group, outcome::no_place);
      return;
    }
    const std::int32_t number = next_number <= INT32_MAX ? static_cast<std::int32_t>(next_number) : 0;
    dvb_tuning tuning;
    if (auto c = channel_of(line, line_number, number, how.units, tuning, how.losses)) {
      how.tuning.push_back(tuning);
      if (next_number > INT32_MAX)
        how.losses.add("channel numbers above what the channel record holds kept as none",
                       "line " + std::to_string(line_number) + " " + std::to_string(next_number));
      channels.push_back(c);
      ++next_number;
    }
  });
  return channels;
}

// ---- writing ----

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
    if (out.find(',') != std::string::npos) out.push_back(',');
    if (c.m_ProviderLabel && !c.m_ProviderLabel->empty())
      out.append(";").append(
          field_text(c.m_ProviderLabel, "|", "providers with '|' not written as they are ('|' reads as ':')"));
    return out;
  }

  std::string fec() {
    if (tuning && tuning->code_rate_hp) return "C" + std::to_string(*tuning->code_rate_hp);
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
     [](const CChannel& c) { return c.m_ID.m_LNB != 0; }},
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
        parameters = w.parameters(c.m_IsVertPol ? "V" : "H", plain_qpsk ? "" : w.modulation_code());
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
  if (c.m_LngStreams)
    for (const auto& s : *c.m_LngStreams) {
      const std::string pid = std::to_string(static_cast<std::uint16_t>(s.m_Pid)) + language_of(s);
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
    if (field.present(c) && !(tuning && field.kind == unwritten_fields[std::size(unwritten_fields) - 1].kind))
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
                                "0"};
  std::string line;
  for (std::size_t i = 0; i < std::size(fields); ++i) line.append(i == 0 ? "" : ":").append(fields[i]);
  return line.append("\n");
}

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
    // VDR numbers by place; ":@N" moves the numbering on, never back.
    const std::int32_t wanted = c->m_ChannelNumber;
    if (wanted > next_number) {
      out.append(":@").append(std::to_string(wanted)).append("\n");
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

}  // namespace

const channel_format vdr_format = {"vdr", "VDR's channels.conf", {"channels.conf"}, read_vdr, write_vdr};

}  // namespace selvane::tool
