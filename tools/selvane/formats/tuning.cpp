// SPDX-License-Identifier: MIT
#include "formats/tuning.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::EFecValues;

// Translates code rates between the tool's numbers and the engine's FEC values, and reports the
// parts of a tuning that an output cannot carry. Two constant tables drive it: this one, searched
// in both directions, and tuning_rows, which pairs an optional value with a test for what a target
// implies anyway. report_beyond_record is the widest check: it runs the VDR and tuning reports,
// then compares the channel's stored numbers with the exact ones in the tuning. Channel and tuning
// are only read; findings go into the caller's loss_report.
constexpr std::pair<std::int32_t, EFecValues> record_rates[] = {
    {automatic_code, EFecValues::FEC_AUTO}, {12, EFecValues::FEC_1_2}, {23, EFecValues::FEC_2_3},
    {34, EFecValues::FEC_3_4},              {35, EFecValues::FEC_3_5}, {45, EFecValues::FEC_4_5},
    {56, EFecValues::FEC_5_6},              {511, EFecValues::FEC_5_11}, {78, EFecValues::FEC_7_8},
    {89, EFecValues::FEC_8_9},
};

// One value the record has no place for: what a loss calls it, and the
// values a target that cannot hold it implies anyway.
struct tuning_row {
  tuning_field field;
  const char* what;
  std::optional<std::int64_t> (*value)(const dvb_tuning& t);
  // Takes the whole tuning because a value can be implied on one delivery system and not on
  // another.
  bool (*implied)(std::int64_t value, const dvb_tuning& t);
};

template <class T>
std::optional<std::int64_t> widened(const std::optional<T>& value) {
  // One 64-bit type lets fields of different types share a function pointer signature, and an
  // unsigned 0xFFFFFFFF stays positive for the stream id comparison. An unset value stays unset
  // rather than becoming 0.
  return value ? std::optional<std::int64_t>(static_cast<std::int64_t>(*value)) : std::nullopt;
}

bool is_automatic(std::int64_t value, const dvb_tuning&) { return value == automatic_code; }
bool automatic_or_none(std::int64_t value, const dvb_tuning&) { return value == automatic_code || value == 0; }
// For values without a default: once stated, even a 0 is reported.
bool never(std::int64_t, const dvb_tuning&) { return false; }

// Reports come out in row order. The two PLS rows share one field bit, so a format that holds
// pls_field silences both.
constexpr tuning_row tuning_rows[] = {
    {bandwidth_field, "bandwidths", [](const dvb_tuning& t) { return widened(t.bandwidth_hz); },
     [](std::int64_t value, const dvb_tuning&) { return value == 0; }},
    // Without hierarchical modulation there is no low priority stream.
    {code_rate_lp_field, "low priority code rates", [](const dvb_tuning& t) { return widened(t.code_rate_lp); },
     automatic_or_none},
    {guard_interval_field, "guard intervals", [](const dvb_tuning& t) { return widened(t.guard_interval); },
     is_automatic},
    {transmission_mode_field, "transmission modes", [](const dvb_tuning& t) { return widened(t.transmission_mode); },
     is_automatic},
    {hierarchy_field, "hierarchies", [](const dvb_tuning& t) { return widened(t.hierarchy); }, automatic_or_none},
    // DVB-S has the one roll-off of 0.35.
    {rolloff_field, "roll-offs", [](const dvb_tuning& t) { return widened(t.rolloff); },
     [](std::int64_t value, const dvb_tuning& t) {
       // A roll-off of 35 is dropped silently for DVB-S, but on any other system the same 35 is
       // reported.
       return value == automatic_code || (value == 35 && t.system == delivery::dvbs);
     }},
    {pilot_field, "pilots", [](const dvb_tuning& t) { return widened(t.pilot); }, is_automatic},
    {inversion_field, "inversions", [](const dvb_tuning& t) { return widened(t.inversion); }, is_automatic},
    // No stream id, or the first stream, which a transponder of one stream has.
    {stream_id_field, "stream ids", [](const dvb_tuning& t) { return widened(t.stream_id); },
     [](std::int64_t value, const dvb_tuning&) { return value == 0 || value == 0xFFFFFFFF; }},
    {t2_system_id_field, "T2 system ids", [](const dvb_tuning& t) { return widened(t.t2_system_id); },
     [](std::int64_t value, const dvb_tuning&) { return value == 0; }},
    {siso_miso_field, "SISO/MISO modes", [](const dvb_tuning& t) { return widened(t.siso_miso); },
     [](std::int64_t value, const dvb_tuning&) { return value == 0; }},
    {pls_field, "PLS codes", [](const dvb_tuning& t) { return widened(t.pls_code); }, never},
    {pls_field, "PLS modes", [](const dvb_tuning& t) { return widened(t.pls_mode); }, never},
    {sat_number_field, "satellite numbers", [](const dvb_tuning& t) { return widened(t.sat_number); }, never},
};

}  // namespace

bool same_folded(std::string_view a, std::string_view b) {
  // Equal sizes let the loop index both views with one counter. Only ASCII letters fold; other
  // bytes must match exactly.
  if (a.size() != b.size()) return false;
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::optional<EFecValues> record_fec(std::int32_t code) {
  // 23 gives FEC_2_3 and 999 gives FEC_AUTO. A code of 0 has no row, so callers that accept NONE
  // must test for it themselves.
  for (const auto& [rate, fec] : record_rates)
    if (rate == code) return fec;
  return std::nullopt;
}

std::optional<std::int32_t> code_of_record_fec(EFecValues fec) {
  for (const auto& [rate, value] : record_rates)
    if (value == fec) return rate;
  return std::nullopt;
}

void report_tuning_not_held(const dvb_tuning& tuning, unsigned held, std::string_view format,
                            const std::string& place, loss_report& losses) {
  for (const tuning_row& row : tuning_rows) {
    // The mask holds the field bits the target can write; one matching bit skips the row.
    if ((held & row.field) != 0) continue;
    const auto value = row.value(tuning);
    // The emptiness test must come first, since the implied test dereferences the value. A guard
    // interval of 999 stops here, while a stated one goes on to the report.
    if (!value || row.implied(*value, tuning)) continue;
    std::string kind = row.what;
    kind.append(" not written, ").append(format).append(" has no place for them");
    losses.add(kind, place, outcome::no_place);
  }
}

void report_vdr_extras(const dvb_tuning& tuning, std::string_view format, const std::string& place,
                       loss_report& losses) {
  if (!tuning.vdr) return;
  const vdr_extras& v = *tuning.vdr;
  // The value text is built before the held test runs, so it must be valid to build even when
  // nothing is reported.
  const auto say = [&](bool held, const char* what, const std::string& value) {
    if (!held) return;
    std::string kind = what;
    kind.append(" not written, ").append(format).append(" has no place for them");
    losses.add(kind, place + " " + value, outcome::no_place);
  };
  say(!v.group.empty(), "group separators", ":" + v.group);
  say(!v.short_name.empty(), "short names", v.short_name);
  // Negative types are skipped, but 0 counts as stated and is reported as @0.
  for (const std::int32_t type : v.audio_types)
    say(type >= 0, "audio stream types (@)", std::string("@").append(std::to_string(type)));
  say(v.radio_id != 0, "radio ids (RID)", std::to_string(v.radio_id));
}

// The channel must already carry its frequency and symbol rate, stored in the units given by u, or
// the comparisons below report rounding that never happened.
void report_beyond_record(const SelvaneEngine::CChannel& c, const dvb_tuning& tuning, const units& u,
                          std::string_view format, loss_report& losses) {
  const std::string place = channel_place(c.m_Caption);
  report_vdr_extras(tuning, format, place, losses);
  // Converting the stored number back to Hz shows whether precision was lost: a record in whole
  // kHz cannot return 474166667 Hz, so that frequency is reported with its exact value.
  if (tuning.frequency_hz && frequency_in_hz(c.m_ID.m_Frequency, u) != *tuning.frequency_hz)
    losses.add("frequencies rounded to the unit of the stored frequencies (--freq-unit)",
               place + " " + std::to_string(*tuning.frequency_hz));
  if (tuning.symbol_rate_sym && symbol_rate_in_sym(c.m_SymbolRate, u) != *tuning.symbol_rate_sym)
    losses.add("symbol rates rounded to the unit of the stored symbol rates (--sr-unit)",
               place + " " + std::to_string(*tuning.symbol_rate_sym));
  // Passing sat_number_field as held keeps satellite numbers out of this report; the other rows
  // are all checked.
  report_tuning_not_held(tuning, sat_number_field, format, place, losses);
  if (tuning.system == delivery::dvbc_annex_c)
    losses.add(std::string("DVB-C annex C not written, ").append(format).append(" names no annex"), place,
               outcome::no_place);
  // NONE is what a cable channel has, and what the record's AUTO lets the
  // tuner find.
  if (tuning.code_rate_hp && *tuning.code_rate_hp != 0 && !record_fec(*tuning.code_rate_hp))
    losses.add("code rates the channel record has no value for written as automatic",
               place + " " + std::string(row_of(code_rates, *tuning.code_rate_hp)->dvbv5));
  // An unset type says nothing, but a stated 0 is reported like other numbers outside these two.
  if (tuning.video_type && *tuning.video_type != 2 && *tuning.video_type != 27)
    losses.add("video types other than MPEG-2 (2) and AVC (27) not kept",
               place + " =" + std::to_string(*tuning.video_type));
}

}  // namespace selvane::tool
