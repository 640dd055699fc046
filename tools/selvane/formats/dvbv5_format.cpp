// SPDX-License-Identifier: MIT
// The channel file of Linux's dvb-tools (libdvbv5's "DVBV5" format):
//
//   [Das Erste HD]
//           SERVICE_ID = 10301
//           FREQUENCY = 11494000
//           DELIVERY_SYSTEM = DVBS2
//
// One table row per key says how a value becomes part of the channel record
// and how the record gives it back; a key the record has no place for has no
// reader and is reported when met, never dropped in silence, unless its
// value only leaves the choice to the tuner (INVERSION = AUTO), as leaving
// the key out does. Keys and values are read without regard to case; keys
// the tool does not know are reported too; comments are skipped before
// anything is decoded, so they may hold any bytes.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>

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

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Kinds of tuner a key belongs to.
enum tuners : unsigned { satellite = 1, cable = 2, terrestrial = 4, every_tuner = 7 };

unsigned tuner_of(ETunerTypes type) {
  switch (type) {
    case ETunerTypes::DVB_S: return satellite;
    case ETunerTypes::DVB_C: return cable;
    case ETunerTypes::DVB_T: return terrestrial;
    default: return 0;
  }
}

// What the reader of one key sees: the channel so far, its kind of tuner
// (its delivery system is read before every other key), the units of the
// record, and where the key stands, for a value it can only keep in part.
struct entry_context {
  CChannel& channel;
  const units& u;
  unsigned tuner;
  loss_report& losses;
  std::string where;  // "line 12 [ZDF]"
};

// What the writer of one key sees.
struct write_context {
  const units& u;
  loss_report& losses;
  std::string where;  // "[ZDF]"
};

using reader = bool (*)(const std::string& value, entry_context& entry);
using writer = std::optional<std::string> (*)(const CChannel& channel, write_context& out);

// The record's rates by the names libdvbv5 gives them; its FEC_5_11 has none.
const std::pair<const char*, EFecValues> fec_names[] = {
    {"AUTO", EFecValues::FEC_AUTO}, {"1/2", EFecValues::FEC_1_2}, {"2/3", EFecValues::FEC_2_3},
    {"3/4", EFecValues::FEC_3_4},   {"3/5", EFecValues::FEC_3_5}, {"4/5", EFecValues::FEC_4_5},
    {"5/6", EFecValues::FEC_5_6},   {"7/8", EFecValues::FEC_7_8}, {"8/9", EFecValues::FEC_8_9},
};

bool is_satellite(const CChannel& c) { return c.m_ID.m_DevID.m_Type == ETunerTypes::DVB_S; }

std::vector<std::uint16_t> audio_pids(const CChannel& c) {
  std::vector<std::uint16_t> pids;
  if (c.m_LngStreams)
    for (const auto& s : *c.m_LngStreams)
      if (s.IsAudioStream()) pids.push_back(static_cast<std::uint16_t>(s.m_Pid));
  return pids;
}

template <std::uint16_t SelvaneEngine::CChannelID::*Field>
bool read_id(const std::string& value, entry_context& e) {
  const auto v = number<std::uint16_t>(value);
  if (v) e.channel.m_ID.*Field = *v;
  return v.has_value();
}
template <std::uint16_t SelvaneEngine::CChannelID::*Field>
std::optional<std::string> write_id(const CChannel& c, write_context&) {
  return std::to_string(c.m_ID.*Field);
}

bool read_frequency(const std::string& value, entry_context& e) {
  const auto v = number<std::int64_t>(value);
  if (!v || *v <= 0 || *v > INT64_MAX / 1000) return false;
  // Satellite frequencies are in kHz in this format, all others in Hz.
  const std::int64_t hz = e.tuner == satellite ? *v * 1000 : *v;
  const std::int64_t stored = stored_frequency(hz, e.u);
  if (stored > INT32_MAX) return false;
  e.channel.m_ID.m_Frequency = static_cast<std::int32_t>(stored);
  if (frequency_in_hz(stored, e.u) != hz)
    e.losses.add("FREQUENCY values cut to the unit of the stored frequencies (--freq-unit)", e.where + " " + value);
  return true;
}
std::optional<std::string> write_frequency(const CChannel& c, write_context& out) {
  const std::int64_t hz = frequency_in_hz(c.m_ID.m_Frequency, out.u);
  return std::to_string(is_satellite(c) ? hz / 1000 : hz);
}

bool read_symbol_rate(const std::string& value, entry_context& e) {
  const auto v = number<std::int64_t>(value);
  if (!v || *v < 0) return false;
  const std::int64_t stored = stored_symbol_rate(*v, e.u);
  if (stored > INT32_MAX) return false;
  e.channel.m_SymbolRate = static_cast<std::int32_t>(stored);
  if (symbol_rate_in_sym(stored, e.u) != *v)
    e.losses.add("SYMBOL_RATE values cut to the unit of the stored symbol rates (--sr-unit)", e.where + " " + value);
  return true;
}
std::optional<std::string> write_symbol_rate(const CChannel& c, write_context& out) {
  return std::to_string(symbol_rate_in_sym(c.m_SymbolRate, out.u));
}

// The record knows vertical and horizontal only: circular polarisations
// take the linear one receivers conventionally map them to, right as
// vertical, and are reported.
bool read_polarization(const std::string& value, entry_context& e) {
  const std::string v = upper(value);
  if (e.tuner != satellite) return v == "OFF";
  const bool circular = v == "RIGHT" || v == "R" || v == "LEFT" || v == "L";
  if (v == "VERTICAL" || v == "V" || v == "RIGHT" || v == "R") {
    e.channel.m_IsVertPol = true;
  } else if (v == "HORIZONTAL" || v == "H" || v == "LEFT" || v == "L") {
    e.channel.m_IsVertPol = false;
  } else {
    return false;
  }
  if (circular)
    e.losses.add("POLARIZATION LEFT and RIGHT kept as HORIZONTAL and VERTICAL, the channel record has no circular "
                 "polarisation",
                 e.where + " " + value);
  return true;
}
std::optional<std::string> write_polarization(const CChannel& c, write_context&) {
  if (!is_satellite(c)) return std::nullopt;
  return c.m_IsVertPol ? "VERTICAL" : "HORIZONTAL";
}

// Satellite and cable entries give the record's rate as INNER_FEC,
// terrestrial ones as the code rate of their high-priority stream.
bool read_fec(const std::string& value, entry_context& e) {
  const std::string v = upper(value);
  for (const auto& [name, fec] : fec_names)
    if (v == name) {
      e.channel.m_FEC = fec;
      return true;
    }
  return false;
}
std::optional<std::string> write_fec(const CChannel& c, write_context& out) {
  for (const auto& [name, fec] : fec_names)
    if (c.m_FEC == fec) return std::string(name);
  out.losses.add("FEC rates that have no dvbv5 name not written",
                 out.where + " " + std::to_string(static_cast<std::int32_t>(c.m_FEC)));
  return std::nullopt;
}

// Modulations by the engine's numbers for the entry's kind of tuner, the
// same table the simulated engine tunes by; QAM/AUTO states none (Qam 0).
bool read_modulation(const std::string& value, entry_context& e) {
  if (upper(value) == "QAM/AUTO") {
    e.channel.m_Qam = 0;
    return true;
  }
  const std::optional<sim::modulation_scheme> modulation = sim::dvbv5_modulation(value);
  return modulation && set_modulation(e.channel, *modulation);
}
std::optional<std::string> write_modulation(const CChannel& c, write_context& out) {
  if (c.m_Qam == 0) return std::nullopt;
  if (const std::optional<sim::modulation_scheme> modulation = modulation_of(c))
    return std::string(sim::dvbv5_modulation_name(*modulation));
  out.losses.add("modulations that have no dvbv5 name not written", out.where + " Qam " + std::to_string(c.m_Qam));
  return std::nullopt;
}

// A PID is 13 bits; 8191 is the PID of no stream.
std::optional<std::uint16_t> pid_of(std::string_view value) {
  const auto v = number<std::uint16_t>(value);
  return v && *v <= 0x1FFF ? v : std::nullopt;
}

bool read_video_pid(const std::string& value, entry_context& e) {
  const auto v = pid_of(value);
  if (v) e.channel.m_VideoPID = *v;
  return v.has_value();
}
std::optional<std::string> write_video_pid(const CChannel& c, write_context&) {
  if (c.m_VideoPID == 0) return std::nullopt;
  return std::to_string(c.m_VideoPID);
}

bool read_audio_pid(const std::string& value, entry_context& e) {
  auto streams = std::make_shared<CChannel::LngStreamArray>();
  for (std::size_t start = 0; start < value.size();) {
    const std::size_t end = std::min(value.find(' ', start), value.size());
    if (end > start) {
      const auto pid = pid_of(std::string_view(value).substr(start, end - start));
      if (!pid || streams->size() >= ChListFormat::TChannelInfoStruct::stream_slots) return false;
      CChannelLngStream audio;
      audio.m_StreamType = EStreamTypes::EST_AUDIO;
      audio.m_Pid = static_cast<std::int16_t>(*pid);
      streams->push_back(audio);
    }
    start = end + 1;
  }
  e.channel.m_LngStreams = streams;
  e.channel.m_CurrentAudio = 0;
  return true;
}
std::optional<std::string> write_audio_pid(const CChannel& c, write_context&) {
  const auto pids = audio_pids(c);
  if (pids.empty()) return std::nullopt;
  std::string out;
  for (const auto pid : pids) out.append(out.empty() ? "" : " ").append(std::to_string(pid));
  return out;
}

// The virtual channel number; "5.1" has no place in the record's whole number.
bool read_vchannel(const std::string& value, entry_context& e) {
  const auto v = number<std::int32_t>(value);
  if (v) e.channel.m_ChannelNumber = *v;
  return v.has_value();
}
std::optional<std::string> write_vchannel(const CChannel& c, write_context&) {
  if (c.m_ChannelNumber == 0) return std::nullopt;
  return std::to_string(c.m_ChannelNumber);
}

struct key_row {
  const char* key;
  unsigned tuners;  // the kinds of tuner whose entries carry it
  reader read;   // null: the record has no place for it
  writer write;  // null: never written
  // The value that leaves it to the tuner, as an entry without the key
  // does: read as no value at all. Null: every value says something.
  const char* unstated = nullptr;
};

// In the order libdvbv5 writes them; DELIVERY_SYSTEM is read before all others.
const key_row keys[] = {
    {"SERVICE_ID", every_tuner, read_id<&SelvaneEngine::CChannelID::m_SID>,
     write_id<&SelvaneEngine::CChannelID::m_SID>},
    {"NETWORK_ID", every_tuner, read_id<&SelvaneEngine::CChannelID::m_NID>,
     write_id<&SelvaneEngine::CChannelID::m_NID>},
    {"TRANSPORT_ID", every_tuner, read_id<&SelvaneEngine::CChannelID::m_TID>,
     write_id<&SelvaneEngine::CChannelID::m_TID>},
    {"VIDEO_PID", every_tuner, read_video_pid, write_video_pid},
    {"AUDIO_PID", every_tuner, read_audio_pid, write_audio_pid},
    {"FREQUENCY", every_tuner, read_frequency, write_frequency},
    {"SYMBOL_RATE", satellite | cable, read_symbol_rate, write_symbol_rate},
    {"INNER_FEC", satellite | cable, read_fec, write_fec},
    {"CODE_RATE_HP", terrestrial, read_fec, write_fec},
    {"MODULATION", every_tuner, read_modulation, write_modulation},
    {"POLARIZATION", every_tuner, read_polarization, write_polarization},
    {"SAT_NUMBER", satellite, read_id<&SelvaneEngine::CChannelID::m_LNB>, write_id<&SelvaneEngine::CChannelID::m_LNB>},
    {"VCHANNEL", every_tuner, read_vchannel, write_vchannel},
    // Known to the format, but the channel record has no field for them.
    {"BANDWIDTH_HZ", every_tuner, nullptr, nullptr, "0"},
    {"CODE_RATE_LP", every_tuner, nullptr, nullptr, "AUTO"},
    {"GUARD_INTERVAL", every_tuner, nullptr, nullptr, "AUTO"},
    {"TRANSMISSION_MODE", every_tuner, nullptr, nullptr, "AUTO"},
    {"HIERARCHY", every_tuner, nullptr, nullptr, "AUTO"},
    {"INVERSION", every_tuner, nullptr, nullptr, "AUTO"},
    {"PILOT", every_tuner, nullptr, nullptr, "AUTO"},
    {"ROLLOFF", every_tuner, nullptr, nullptr, "AUTO"},
    // No stream filter: the tuner takes the transponder's only stream.
    {"STREAM_ID", every_tuner, nullptr, nullptr, "4294967295"},
    {"LNB", every_tuner, nullptr, nullptr},
    {"SUBTITLE_PID", every_tuner, nullptr, nullptr},
};

// Delivery systems and the devices they belong to.
const struct {
  const char* name;
  ETunerTypes device;
  bool s2;
} deliveries[] = {
    {"DVBS", ETunerTypes::DVB_S, false},         {"DVBS2", ETunerTypes::DVB_S, true},
    {"DVBC/ANNEX_A", ETunerTypes::DVB_C, false}, {"DVBC/ANNEX_C", ETunerTypes::DVB_C, false},
    {"DVBC", ETunerTypes::DVB_C, false},         {"DVBT", ETunerTypes::DVB_T, false},
};

// One line of the file, as the reader takes it.
struct dvbv5_line {
  enum kind_t { none, section_name, unclosed, key_value, stray } kind = none;
  std::string name;  // the section's, or the key (upper case)
  std::string value;
};

dvbv5_line line_of(std::string_view raw, bool in_section) {
  const std::string line = trimmed(raw);
  if (line.empty() || line[0] == '#') return {};
  if (line[0] == '[') {
    const std::size_t close = line.rfind(']');
    if (close == std::string::npos || close == 0) return {dvbv5_line::unclosed, {}, {}};
    return {dvbv5_line::section_name, line.substr(1, close - 1), {}};
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos || !in_section) return {dvbv5_line::stray, {}, {}};
  return {dvbv5_line::key_value, upper(trimmed(line.substr(0, equals))), trimmed(line.substr(equals + 1))};
}

// Calls `each(number, line)` for the lines of `text` from `start`, numbered
// on from `number`, until it answers false.
template <class Each>
void each_line(std::string_view text, std::size_t start, std::size_t number, Each each) {
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!each(number, text.substr(start, end - start), start)) return;
    start = end + 1;
    ++number;
  }
}

// A section's name and where its lines are in the file: they are read
// from the file itself, so a section of many keys holds no copy of them.
struct section {
  std::string name;
  std::size_t line = 0;   // of its name
  std::string_view text;  // its lines, after the name's
};

std::string place(std::size_t line, const std::string& name) { return "line " + std::to_string(line) + " [" + name + "]"; }

// The section's values in order, each with its line, until `each` answers false.
template <class Each>
void each_value(const section& s, Each each) {
  each_line(s.text, 0, s.line + 1, [&](std::size_t number, std::string_view raw, std::size_t) {
    dvbv5_line line = line_of(raw, true);
    return line.kind != dvbv5_line::key_value || each(line.name, line.value, number);
  });
}

std::shared_ptr<CChannel> channel_of(const section& s, const units& u, loss_report& losses) {
  auto c = std::make_shared<CChannel>();
  c->m_Caption = utf8_to_utf16(s.name);
  c->m_ServiceLabel = c->m_Caption;
  std::optional<std::pair<std::string, std::size_t>> delivery;  // the first DELIVERY_SYSTEM and its line
  each_value(s, [&](const std::string& key, const std::string& value, std::size_t line) {
    if (key == "DELIVERY_SYSTEM") delivery.emplace(value, line);
    return !delivery;
  });
  if (!delivery) {
    losses.add("entries skipped, no DELIVERY_SYSTEM", place(s.line, s.name));
    return nullptr;
  }
  const std::string system = upper(delivery->first);
  const auto known = std::find_if(std::begin(deliveries), std::end(deliveries),
                                  [&](const auto& d) { return system == d.name; });
  if (known == std::end(deliveries)) {
    losses.add("entries skipped, a delivery system the channel record has no place for",
               place(delivery->second, s.name) + " " + delivery->first);
    return nullptr;
  }
  if (system == "DVBC/ANNEX_C")
    losses.add("DELIVERY_SYSTEM DVBC/ANNEX_C written back as DVBC/ANNEX_A, the channel record names no annex",
               place(delivery->second, s.name));
  c->m_ID.m_DevID.m_Type = known->device;
  c->m_bIsDVB_S2 = known->s2;
  entry_context context{*c, u, tuner_of(known->device), losses, {}};
  each_value(s, [&](const std::string& key, const std::string& value, std::size_t line) {
    if (key == "DELIVERY_SYSTEM") return true;
    const bool pid_line = key.starts_with("PID_");
    const auto row = std::find_if(std::begin(keys), std::end(keys), [&](const key_row& r) { return key == r.key; });
    if (row != std::end(keys) && row->unstated && upper(value) == row->unstated) return true;
    if (pid_line || (row != std::end(keys) && !row->read)) {
      losses.add((pid_line ? std::string("PID_*") : key) + " not kept, the channel record has no place for it",
                 place(line, s.name) + " " + key + " = " + value);
    } else if (row == std::end(keys)) {
      losses.add("keys the tool does not know not kept", place(line, s.name) + " " + key + " = " + value);
    } else if ((row->tuners & context.tuner) == 0) {
      losses.add(key + " not kept, not a key of the entry's delivery system", place(line, s.name) + " " + value);
    } else {
      context.where = place(line, s.name);
      if (!row->read(value, context))
        losses.add(key + " values not kept, not a value the channel record can hold",
                   place(line, s.name) + " " + value);
    }
    return true;
  });
  return c;
}

ChFormat::ChannelList read_dvbv5(const std::string& file, conversion& how) {
  const std::string input = read_input(file);
  const std::string_view text = input;
  // First the lines that are neither a section nor a value, then the
  // sections in order, each read from the file when its end is found:
  // nothing of the file is held twice.
  bool in_section = false;
  each_line(text, 0, 1, [&](std::size_t number, std::string_view raw, std::size_t) {
    const dvbv5_line line = line_of(raw, in_section);
    if (line.kind == dvbv5_line::unclosed)
      how.losses.add("lines skipped, a section name without its closing ]", "line " + std::to_string(number));
    if (line.kind == dvbv5_line::stray)
      how.losses.add("lines skipped, neither [name] nor KEY = value", "line " + std::to_string(number));
    in_section = in_section || line.kind == dvbv5_line::section_name;
    return true;
  });
  const units u = how.units;
  ChFormat::ChannelList channels;
  // The section being read and where its lines begin; none before the
  // first name.
  section open;
  std::size_t begin = std::string_view::npos;
  const auto close = [&](std::size_t end) {
    if (begin == std::string_view::npos) return;
    open.text = text.substr(begin, end > begin ? end - begin : 0);
    if (auto c = channel_of(open, u, how.losses)) channels.push_back(c);
  };
  each_line(text, 0, 1, [&](std::size_t number, std::string_view raw, std::size_t at) {
    dvbv5_line line = line_of(raw, true);
    if (line.kind != dvbv5_line::section_name) return true;
    close(at);
    open.name = std::move(line.name);
    open.line = number;
    begin = std::min(text.size(), at + raw.size() + 1);
    return true;
  });
  close(text.size());
  return channels;
}

void write_dvbv5(const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
  const units u = settle_units(how.units, channels);
  for (const auto& c : channels) {
    const char* system = nullptr;
    switch (c->m_ID.m_DevID.m_Type) {
      case ETunerTypes::DVB_S: system = c->m_bIsDVB_S2 ? "DVBS2" : "DVBS"; break;
      case ETunerTypes::DVB_C: system = "DVBC/ANNEX_A"; break;
      case ETunerTypes::DVB_T: system = "DVBT"; break;
      default: break;
    }
    if (!system) {
      how.losses.add("channels that are neither satellite, cable nor terrestrial have no dvbv5 entry",
                     channel_place(c->m_Caption));
      continue;
    }
    ++how.written;
    namespace field = unwritten;
    report_unwritten(*c,
                     {field::providers, field::network_names, field::service_labels, field::other_streams,
                      field::stream_languages, field::service_pids, field::positions, field::avc_flags,
                      field::scrambled_flags},
                     "dvbv5", how.losses);
    std::string name = utf8_text(c->m_Caption);
    // A section name ends at its line and before its last ].
    if (name.find_first_of("]\r\n") != std::string::npos) {
      how.losses.add("names with ] or a line break written with ) or a space", "[" + name + "]");
      std::replace(name.begin(), name.end(), ']', ')');
      std::replace(name.begin(), name.end(), '\r', ' ');
      std::replace(name.begin(), name.end(), '\n', ' ');
    }
    out.append("[").append(name).append("]\n");
    write_context context{u, how.losses, "[" + name + "]"};
    const unsigned tuner = tuner_of(c->m_ID.m_DevID.m_Type);
    for (const auto& row : keys)
      if (row.write && (row.tuners & tuner) != 0)
        if (const auto value = row.write(*c, context))
          out.append("\t").append(row.key).append(" = ").append(*value).append("\n");
    out.append("\tDELIVERY_SYSTEM = ").append(system).append("\n\n");
  }
}

}  // namespace

const channel_format dvbv5_format = {"dvbv5", "the channel file of Linux's dvb-tools (dvbv5-zap, dvbv5-scan)",
                                     {".conf.dvbv5", ".dvbv5", "_channel.conf"}, read_dvbv5, write_dvbv5};

}  // namespace selvane::tool
