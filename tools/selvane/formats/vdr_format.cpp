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

// Strips blanks, tabs and carriage returns from both ends. A text of nothing else returns empty
// early, so the second search below always finds a character.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// The line number comes first because a name can be empty or occur on several lines.
std::string place(std::size_t line, std::string_view name) {
  return "line " + std::to_string(line) + " [" + std::string(name) + "]";
}

struct line_context {
  CChannel& channel;
  dvb_tuning& tuning;
  vdr_extras& extras;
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
  // The loop header has no increment: the body moves i over one letter and then over its digits.
  for (std::size_t i = 0; i < text.size();) {
    char letter = text[i++];
    // Lower case counts as upper case, so the switch in read_parameters needs to know capitals
    // only.
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const bool bare = letter == 'H' || letter == 'V' || letter == 'L' || letter == 'R';
    // The four polarisation letters must have no digits and all others must have some: "H" and
    // "M5" pass, "H1" and "M" reject the whole string.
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
  if (!modulation_given) {
    c.m_Qam = device == ETunerTypes::DVB_S ? sim::qam_number(device, sim::modulation_scheme::qpsk) : 0;
    line.tuning.modulation_implied = device == ETunerTypes::DVB_S;
  }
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

// "pid=lang+lang2@type": the stream of `type`, or none when it is not one;
// the number after '@' into `stream_type` (-1 for none).
std::optional<CChannelLngStream> stream_of(std::string_view text, EStreamTypes type, std::int32_t& stream_type,
                                           line_context& line) {
  CChannelLngStream s;
  s.m_StreamType = type;
  const std::string item(text);
  const std::size_t at = text.find('@');
  const auto given_type = at == std::string_view::npos ? std::optional<std::int32_t>(-1)
                                                       : number<std::int32_t>(text.substr(at + 1));
  if (!given_type || *given_type < -1) return std::nullopt;
  stream_type = *given_type;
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
  if (at != std::string_view::npos && type != EStreamTypes::EST_AUDIO && type != EStreamTypes::EST_AC3_AUDIO)
    line.losses.add("stream types (@) of streams other than audio not kept, the channel record has no place for them",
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
    std::int32_t stream_type = -1;
    const auto s = stream_of(item, type, stream_type, line);
    if (!s) return false;
    if (streams->size() >= ChListFormat::TChannelInfoStruct::stream_slots) {
      line.losses.add("streams after the 40th not kept, the channel record holds 40",
                      line.where + " " + std::string(item));
      continue;
    }
    streams->push_back(*s);
    // Audio and AC-3 come first in the record, in the order they are read.
    if (type == EStreamTypes::EST_AUDIO || type == EStreamTypes::EST_AC3_AUDIO)
      line.extras.audio_types.push_back(stream_type);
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
  // The subtitle part is optional, and its streams are appended to the list that already holds the
  // audio.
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
    line.extras.short_name = name.substr(comma + 1);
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
// The first character of the source field selects the row; a line whose letter is not here is
// skipped.
constexpr source_row sources[] = {{'S', ETunerTypes::DVB_S}, {'C', ETunerTypes::DVB_C}, {'T', ETunerTypes::DVB_T}};

// The channel of one line, or none (reported) when the line is not one the
// record can take.
std::shared_ptr<CChannel> channel_of(std::string_view text, std::size_t line_number, std::int32_t number_given,
                                     const units& u, dvb_tuning& tuning, vdr_extras& extras, loss_report& losses) {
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
  line_context line{*c, tuning, extras, losses, where};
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
    tuning.given_ids |= static_cast<unsigned char>(1u << i);
  }
  if (fields.size() == 13) {
    const auto rid = number<std::uint16_t>(fields[12]);
    if (!rid) return bad("RID", fields[12]);
    extras.radio_id = *rid;
  }
  return c;
}

ChFormat::ChannelList read_vdr(const std::string& file, conversion& how) {
  const std::string text = read_input(file);
  ChFormat::ChannelList channels;
  std::int64_t next_number = 1;  // wider than the record's, so no ":@N" runs it over
  // The name of the group separator before the next channel, and its line.
  std::string group;
  std::size_t group_line = 0;
  const auto drop_group = [&] {
    if (!group.empty())
      how.losses.add("group separators without a channel after them not kept",
                     "line " + std::to_string(group_line) + " :" + group, outcome::no_place);
    group.clear();
  };
  // One for every line, so a line's extras cost nothing unless it has them.
  vdr_extras extras;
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
      drop_group();
      group = trimmed(rest);
      group_line = line_number;
      return;
    }
    const std::int32_t number = next_number <= INT32_MAX ? static_cast<std::int32_t>(next_number) : 0;
    dvb_tuning tuning;
    extras.short_name.clear();
    extras.audio_types.clear();
    extras.radio_id = 0;
    if (auto c = channel_of(line, line_number, number, how.units, tuning, extras, how.losses)) {
      extras.group = std::move(group);
      group.clear();
      if (!extras.empty()) tuning.vdr = std::make_shared<const vdr_extras>(extras);
      extras.group.clear();
      how.tuning.push_back(std::move(tuning));
      if (next_number > INT32_MAX)
        how.losses.add("channel numbers above what the channel record holds kept as none",
                       "line " + std::to_string(line_number) + " " + std::to_string(next_number));
      channels.push_back(c);
      ++next_number;
    }
  });
  drop_group();
  return channels;
}

}  // namespace

// The way in from outside: the reader and writer have internal linkage and are reached through
// this entry.
const channel_format vdr_format = {"vdr", "VDR's channels.conf", {"channels.conf"}, read_vdr, write_vdr};

}  // namespace selvane::tool
