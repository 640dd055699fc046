// SPDX-License-Identifier: MIT
// The channel file of Linux's dvb-tools (libdvbv5's "DVBV5" format):
//
//   [Das Erste HD]
//           SERVICE_ID = 10301
//           FREQUENCY = 11494000
//           DELIVERY_SYSTEM = DVBS2
//
// One table row per key says how a value becomes part of the channel record,
// or of the tuning the tool carries beside it, and how it is given back; a
// key the source did not have is not written. A key neither has a place for
// has no reader and is reported when met, never dropped in silence. Keys and
// values are read without regard to case; keys the tool does not know are
// reported too; comments are skipped before anything is decoded, so they
// may hold any bytes.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>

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
  dvb_tuning& tuning;
  const units& u;
  unsigned tuner;
  loss_report& losses;
  std::string where;  // "line 12 [ZDF]"
};

// What the writer of one key sees.
struct write_context {
  const units& u;
  loss_report& losses;
  std::string where;           // "[ZDF]"
  const dvb_tuning* tuning;  // null: the record is all there is
};

using reader = bool (*)(const std::string& value, entry_context& entry);
using writer = std::optional<std::string> (*)(const CChannel& channel, write_context& out);

bool is_satellite(const CChannel& c) { return c.m_ID.m_DevID.m_Type == ETunerTypes::DVB_S; }

std::vector<std::uint16_t> audio_pids(const CChannel& c) {
  std::vector<std::uint16_t> pids;
  if (c.m_LngStreams)
    for (const auto& s : *c.m_LngStreams)
      if (s.IsAudioStream()) pids.push_back(static_cast<std::uint16_t>(s.m_Pid));
  return pids;
}

template <std::uint16_t SelvaneEngine::CChannelID::*Field, unsigned char Given>
bool read_id(const std::string& value, entry_context& e) {
  const auto v = number<std::uint16_t>(value);
  if (v) e.channel.m_ID.*Field = *v;
  if (v) e.tuning.given_ids |= Given;
  return v.has_value();
}
// An id a text source did not give is 0 in the record: not written.
template <std::uint16_t SelvaneEngine::CChannelID::*Field, unsigned char Given>
std::optional<std::string> write_id(const CChannel& c, write_context& out) {
  if (out.tuning && (out.tuning->given_ids & Given) == 0) return std::nullopt;
  return std::to_string(c.m_ID.*Field);
}

// The dish's satellite number: written where the source had one; a
// database's channel always has its LNB.
bool read_sat_number(const std::string& value, entry_context& e) {
  const auto v = number<std::uint16_t>(value);
  if (!v) return false;
  e.channel.m_ID.m_LNB = *v;
  e.tuning.sat_number = *v;
  return true;
}
std::optional<std::string> write_sat_number(const CChannel& c, write_context& out) {
  if (out.tuning && !out.tuning->sat_number) return std::nullopt;
  return std::to_string(c.m_ID.m_LNB);
}

bool read_frequency(const std::string& value, entry_context& e) {
  const auto v = number<std::int64_t>(value);
  if (!v || *v <= 0 || *v > INT64_MAX / 1000) return false;
  // Satellite frequencies are in kHz in this format, all others in Hz.
  const std::int64_t hz = e.tuner == satellite ? *v * 1000 : *v;
  const std::int64_t stored = stored_frequency(hz, e.u);
  if (stored > INT32_MAX) return false;
  e.channel.m_ID.m_Frequency = static_cast<std::int32_t>(stored);
  e.tuning.frequency_hz = hz;
  return true;
}
std::optional<std::string> write_frequency(const CChannel& c, write_context& out) {
  const std::int64_t hz = frequency_hz_of(c, out.tuning, out.u);
  if (is_satellite(c) && hz % 1000 != 0)
    out.losses.add("satellite frequencies rounded to whole kHz, as dvbv5 holds them", out.where + " " + std::to_string(hz));
  return std::to_string(is_satellite(c) ? (hz + 500) / 1000 : hz);
}

bool read_symbol_rate(const std::string& value, entry_context& e) {
  const auto v = number<std::int64_t>(value);
  if (!v || *v < 0) return false;
  const std::int64_t stored = stored_symbol_rate(*v, e.u);
  if (stored > INT32_MAX) return false;
  e.channel.m_SymbolRate = static_cast<std::int32_t>(stored);
  e.tuning.symbol_rate_sym = *v;
  return true;
}
std::optional<std::string> write_symbol_rate(const CChannel& c, write_context& out) {
  return std::to_string(symbol_rate_sym_of(c, out.tuning, out.u));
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
// terrestrial ones as the code rate of their high-priority stream. A rate
// the record has no value for (NONE, 9/10) is carried beside it; the record
// then leaves the rate to the tuner.
bool read_fec(const std::string& value, entry_context& e) {
  const auto code = code_of_dvbv5(code_rates, value);
  if (!code) return false;
  e.tuning.code_rate_hp = *code;
  e.channel.m_FEC = record_fec(*code).value_or(EFecValues::FEC_AUTO);
  return true;
}
std::optional<std::string> write_fec(const CChannel& c, write_context& out) {
  if (out.tuning && out.tuning->code_rate_hp) {
    if (const named_code* row = row_of(code_rates, *out.tuning->code_rate_hp)) return std::string(row->dvbv5);
  } else if (out.tuning) {
    return std::nullopt;
  }
  if (const auto code = code_of_record_fec(c.m_FEC))
    if (const named_code* row = row_of(code_rates, *code)) return std::string(row->dvbv5);
  out.losses.add("FEC rates that have no dvbv5 name not written",
                 out.where + " " + std::to_string(static_cast<std::int32_t>(c.m_FEC)));
  return std::nullopt;
}

// The values carried beside the record, each by its table of names.
template <std::optional<std::int32_t> dvb_tuning::*Field, const auto& Table>
bool read_named(const std::string& value, entry_context& e) {
  const auto code = code_of_dvbv5(Table, value);
  if (code) e.tuning.*Field = *code;
  return code.has_value();
}
template <std::optional<std::int32_t> dvb_tuning::*Field, const auto& Table>
std::optional<std::string> write_named(const CChannel&, write_context& out) {
  if (!out.tuning || !(out.tuning->*Field)) return std::nullopt;
  const named_code* row = row_of(Table, *(out.tuning->*Field));
  if (!row) return std::nullopt;
  return std::string(row->dvbv5);
}

bool read_bandwidth(const std::string& value, entry_context& e) {
  const auto v = number<std::int32_t>(value);
  if (!v || *v < 0) return false;
  e.tuning.bandwidth_hz = *v;
  return true;
}
std::optional<std::string> write_bandwidth(const CChannel&, write_context& out) {
  if (!out.tuning || !out.tuning->bandwidth_hz) return std::nullopt;
  return std::to_string(*out.tuning->bandwidth_hz);
}

template <std::optional<std::int32_t> dvb_tuning::*Field>
bool read_number(const std::string& value, entry_context& e) {
  const auto v = number<std::int32_t>(value);
  if (v) e.tuning.*Field = *v;
  return v.has_value();
}
template <std::optional<std::int32_t> dvb_tuning::*Field>
std::optional<std::string> write_number(const CChannel&, write_context& out) {
  if (!out.tuning || !(out.tuning->*Field)) return std::nullopt;
  return std::to_string(*(out.tuning->*Field));
}

// 4294967295 (and -1, as some write it) is no stream filter.
bool read_stream_id(const std::string& value, entry_context& e) {
  if (value == "-1") {
    e.tuning.stream_id = 0xFFFFFFFFu;
    return true;
  }
  const auto v = number<std::uint32_t>(value);
  if (v) e.tuning.stream_id = *v;
  return v.has_value();
}
std::optional<std::string> write_stream_id(const CChannel&, write_context& out) {
  if (!out.tuning || !out.tuning->stream_id) return std::nullopt;
  return std::to_string(*out.tuning->stream_id);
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
  if (c.m_Qam == 0 || (out.tuning && out.tuning->modulation_implied)) return std::nullopt;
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
};

// In the order libdvbv5 writes them; DELIVERY_SYSTEM is read before all others.
const key_row keys[] = {
    {"SERVICE_ID", every_tuner, read_id<&SelvaneEngine::CChannelID::m_SID, service_id_given>,
     write_id<&SelvaneEngine::CChannelID::m_SID, service_id_given>},
    {"NETWORK_ID", every_tuner, read_id<&SelvaneEngine::CChannelID::m_NID, network_id_given>,
     write_id<&SelvaneEngine::CChannelID::m_NID, network_id_given>},
    {"TRANSPORT_ID", every_tuner, read_id<&SelvaneEngine::CChannelID::m_TID, transport_id_given>,
     write_id<&SelvaneEngine::CChannelID::m_TID, transport_id_given>},
    {"VIDEO_PID", every_tuner, read_video_pid, write_video_pid},
    {"AUDIO_PID", every_tuner, read_audio_pid, write_audio_pid},
    {"FREQUENCY", every_tuner, read_frequency, write_frequency},
    {"SYMBOL_RATE", satellite | cable, read_symbol_rate, write_symbol_rate},
    {"INNER_FEC", satellite | cable, read_fec, write_fec},
    {"CODE_RATE_HP", terrestrial, read_fec, write_fec},
    {"MODULATION", every_tuner, read_modulation, write_modulation},
    {"POLARIZATION", every_tuner, read_polarization, write_polarization},
    {"SAT_NUMBER", satellite, read_sat_number, write_sat_number},
    {"VCHANNEL", every_tuner, read_vchannel, write_vchannel},
    // Carried beside the record, which has no field for them.
    {"BANDWIDTH_HZ", every_tuner, read_bandwidth, write_bandwidth},
    {"CODE_RATE_LP", every_tuner, read_named<&dvb_tuning::code_rate_lp, code_rates>,
     write_named<&dvb_tuning::code_rate_lp, code_rates>},
    {"GUARD_INTERVAL", every_tuner, read_named<&dvb_tuning::guard_interval, guard_intervals>,
     write_named<&dvb_tuning::guard_interval, guard_intervals>},
    {"TRANSMISSION_MODE", every_tuner, read_named<&dvb_tuning::transmission_mode, transmission_modes>,
     write_named<&dvb_tuning::transmission_mode, transmission_modes>},
    {"HIERARCHY", every_tuner, read_named<&dvb_tuning::hierarchy, hierarchies>,
     write_named<&dvb_tuning::hierarchy, hierarchies>},
    {"INVERSION", every_tuner, read_named<&dvb_tuning::inversion, inversions>,
     write_named<&dvb_tuning::inversion, inversions>},
    {"PILOT", every_tuner, read_named<&dvb_tuning::pilot, pilots>, write_named<&dvb_tuning::pilot, pilots>},
    {"ROLLOFF", every_tuner, read_named<&dvb_tuning::rolloff, rolloffs>, write_named<&dvb_tuning::rolloff, rolloffs>},
    {"STREAM_ID", every_tuner, read_stream_id, write_stream_id},
    {"PLS_CODE", every_tuner, read_number<&dvb_tuning::pls_code>, write_number<&dvb_tuning::pls_code>},
    {"PLS_MODE", every_tuner, read_number<&dvb_tuning::pls_mode>, write_number<&dvb_tuning::pls_mode>},
    // Known to the format, but neither the record nor the tool has a place for them.
    {"LNB", every_tuner, nullptr, nullptr},
    {"SUBTITLE_PID", every_tuner, nullptr, nullptr},
};

// Delivery systems and the devices they belong to; the first name of a
// system is the one it is written with.
const struct {
  const char* name;
  delivery system;
  ETunerTypes device;
  bool s2;
} deliveries[] = {
    {"DVBS", delivery::dvbs, ETunerTypes::DVB_S, false},
    {"DVBS2", delivery::dvbs2, ETunerTypes::DVB_S, true},
    {"DVBC/ANNEX_A", delivery::dvbc_annex_a, ETunerTypes::DVB_C, false},
    {"DVBC/ANNEX_C", delivery::dvbc_annex_c, ETunerTypes::DVB_C, false},
    {"DVBC", delivery::dvbc_annex_a, ETunerTypes::DVB_C, false},
    {"DVBC2", delivery::dvbc2, ETunerTypes::DVB_C, false},
    {"DVBT", delivery::dvbt, ETunerTypes::DVB_T, false},
    {"DVBT2", delivery::dvbt2, ETunerTypes::DVB_T, false},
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

std::shared_ptr<CChannel> channel_of(const section& s, const units& u, dvb_tuning& tuning, loss_report& losses) {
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
  c->m_ID.m_DevID.m_Type = known->device;
  c->m_bIsDVB_S2 = known->s2;
  tuning.system = known->system;
  entry_context context{*c, tuning, u, tuner_of(known->device), losses, {}};
  each_value(s, [&](const std::string& key, const std::string& value, std::size_t line) {
    if (key == "DELIVERY_SYSTEM") return true;
    const bool pid_line = key.starts_with("PID_");
    const auto row = std::find_if(std::begin(keys), std::end(keys), [&](const key_row& r) { return key == r.key; });
    if (pid_line || (row != std::end(keys) && !row->read)) {
      losses.add((pid_line ? std::string("PID_*") : key) + " not kept, the channel record has no place for it",
                 place(line, s.name) + " " + key + " = " + value, outcome::no_place);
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
    dvb_tuning tuning;
    if (auto c = channel_of(open, u, tuning, how.losses)) {
      channels.push_back(c);
      how.tuning.push_back(tuning);
    }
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

// The system an entry is written with: the source's where it said one of
// the channel's kind of tuner.
const char* system_name(const CChannel& c, const dvb_tuning* tuning) {
  if (tuning && tuning->system)
    for (const auto& d : deliveries)
      if (d.system == *tuning->system && d.device == c.m_ID.m_DevID.m_Type &&
          (d.device != ETunerTypes::DVB_S || d.s2 == c.m_bIsDVB_S2))
        return d.name;
  switch (c.m_ID.m_DevID.m_Type) {
    case ETunerTypes::DVB_S: return c.m_bIsDVB_S2 ? "DVBS2" : "DVBS";
    case ETunerTypes::DVB_C: return "DVBC/ANNEX_A";
    case ETunerTypes::DVB_T: return "DVBT";
    default: return nullptr;
  }
}

void write_dvbv5(const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
  const units u = settle_units(how.units, channels);
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const auto& c = channels[i];
    const dvb_tuning* tuning = tuning_at(how.tuning, i);
    const char* system = system_name(*c, tuning);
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
    write_context context{u, how.losses, "[" + name + "]", tuning};
    if (tuning) {
      report_tuning_not_held(*tuning, ~(t2_system_id_field | siso_miso_field), "dvbv5", context.where, how.losses);
      report_vdr_extras(*tuning, "dvbv5", context.where, how.losses);
    }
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
