// SPDX-License-Identifier: MIT
#pragma once

// What a DVB text format says of a channel's tuning beyond the player's
// record: the second generation systems, bandwidth, low priority code rate,
// guard interval, transmission mode, hierarchy, roll-off, pilot, inversion,
// stream id and physical layer scrambling, the dish's satellite number and
// the code rates the record has no value for. The record's engine finds most of these when it tunes, so
// the record has no place for them; a conversion from one text format to
// another carries them beside the record, so that every value both ends hold
// passes through, and a key the source did not have is not written.
//
// Every value is kept in one numbering, VDR's (the digits of a rate, 999
// automatic), and each format names it from the tables below.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "losses.hpp"
#include "selvane/model/channel.hpp"
#include "units.hpp"

namespace selvane::tool {

inline constexpr std::int32_t automatic_code = 999;

enum class delivery : unsigned char { dvbs, dvbs2, dvbc_annex_a, dvbc_annex_c, dvbc2, dvbt, dvbt2 };

// What a VDR line says of a channel beyond its tuning and the record, so
// that VDR's own lines come back as VDR wrote them.
struct vdr_extras {
  std::string group;       // the name of the group separator before the channel
  std::string short_name;  // after the name's last comma
  // For each audio and AC-3 stream of the record, in order: the stream type
  // after '@', or -1.
  std::vector<std::int32_t> audio_types;
  std::int32_t radio_id = 0;  // RID

  [[nodiscard]] bool empty() const {
    return group.empty() && short_name.empty() && radio_id == 0 &&
           std::all_of(audio_types.begin(), audio_types.end(), [](std::int32_t t) { return t < 0; });
  }
};

// What the source of a channel said; none where it did not say.
struct dvb_tuning {
  // False for a channel whose source had nothing beyond the record (a
  // channel of the database in a JSON list of text formats' channels).
  bool stated = true;
  // As the source gave them, finer than the record's units may hold them.
  std::optional<std::int64_t> frequency_hz;
  std::optional<std::int64_t> symbol_rate_sym;
  std::optional<delivery> system;
  std::optional<std::int32_t> bandwidth_hz;  // 0: automatic
  std::optional<std::int32_t> code_rate_hp;  // the record's FEC, in the numbering of code_rates
  std::optional<std::int32_t> code_rate_lp;
  std::optional<std::int32_t> guard_interval;
  std::optional<std::int32_t> transmission_mode;
  std::optional<std::int32_t> hierarchy;
  std::optional<std::int32_t> rolloff;
  std::optional<std::int32_t> pilot;
  std::optional<std::int32_t> inversion;
  std::optional<std::uint32_t> stream_id;  // 4294967295: none
  std::optional<std::int32_t> pls_code;     // the physical layer scrambling of a DVB-S2 stream
  std::optional<std::int32_t> pls_mode;
  std::optional<std::int32_t> t2_system_id;
  std::optional<std::int32_t> siso_miso;
  std::optional<std::int32_t> sat_number;
  std::optional<std::uint16_t> orbital_position;  // as the record holds it
  std::optional<std::int32_t> video_type;         // the stream type of the video PID
  // Which of the record's service, network and transport ids the source
  // gave (a plan has none), as the bits of given_id.
  unsigned char given_ids = 0;
  // The record's modulation is the one the line's format takes without one
  // (QPSK of a VDR or ZAP satellite line), not one the source gave.
  bool modulation_implied = false;
  // Only for a VDR line that says more; shared, as a conversion copies the
  // tuning of a channel and never changes it.
  std::shared_ptr<const vdr_extras> vdr;
};

enum given_id : unsigned char { service_id_given = 1, network_id_given = 2, transport_id_given = 4 };

// The tuning of the i-th channel of a conversion, or null where its source
// is the player's database, which says nothing beyond the record.
[[nodiscard]] inline const dvb_tuning* tuning_at(const std::vector<dvb_tuning>& tuning, std::size_t i) {
  return i < tuning.size() && tuning[i].stated ? &tuning[i] : nullptr;
}

// The channel's frequency and symbol rate: the source's own where it gave
// them, else the record's in the units `u`.
[[nodiscard]] inline std::int64_t frequency_hz_of(const SelvaneEngine::CChannel& c, const dvb_tuning* tuning,
                                                  const units& u) {
  return tuning && tuning->frequency_hz ? *tuning->frequency_hz : frequency_in_hz(c.m_ID.m_Frequency, u);
}
[[nodiscard]] inline std::int64_t symbol_rate_sym_of(const SelvaneEngine::CChannel& c, const dvb_tuning* tuning,
                                                     const units& u) {
  return tuning && tuning->symbol_rate_sym ? *tuning->symbol_rate_sym : symbol_rate_in_sym(c.m_SymbolRate, u);
}

// A value by its names in libdvbv5's channel file and in the channels.conf
// of szap, czap and tzap.
struct named_code {
  std::int32_t code;
  std::string_view dvbv5;
  std::string_view zap;
};

inline constexpr named_code code_rates[] = {
    {0, "NONE", "FEC_NONE"},    {12, "1/2", "FEC_1_2"},    {23, "2/3", "FEC_2_3"}, {34, "3/4", "FEC_3_4"},
    {45, "4/5", "FEC_4_5"},     {56, "5/6", "FEC_5_6"},    {67, "6/7", "FEC_6_7"}, {78, "7/8", "FEC_7_8"},
    {89, "8/9", "FEC_8_9"},     {999, "AUTO", "FEC_AUTO"}, {35, "3/5", "FEC_3_5"}, {910, "9/10", "FEC_9_10"},
    {25, "2/5", "FEC_2_5"},     {14, "1/4", "FEC_1_4"},    {13, "1/3", "FEC_1_3"},
};
inline constexpr named_code guard_intervals[] = {
    {32, "1/32", "GUARD_INTERVAL_1_32"},       {16, "1/16", "GUARD_INTERVAL_1_16"},
    {8, "1/8", "GUARD_INTERVAL_1_8"},          {4, "1/4", "GUARD_INTERVAL_1_4"},
    {999, "AUTO", "GUARD_INTERVAL_AUTO"},      {128, "1/128", "GUARD_INTERVAL_1_128"},
    {19128, "19/128", "GUARD_INTERVAL_19_128"}, {19256, "19/256", "GUARD_INTERVAL_19_256"},
};
inline constexpr named_code transmission_modes[] = {
    {2, "2K", "TRANSMISSION_MODE_2K"},   {8, "8K", "TRANSMISSION_MODE_8K"},   {999, "AUTO", "TRANSMISSION_MODE_AUTO"},
    {4, "4K", "TRANSMISSION_MODE_4K"},   {1, "1K", "TRANSMISSION_MODE_1K"},   {16, "16K", "TRANSMISSION_MODE_16K"},
    {32, "32K", "TRANSMISSION_MODE_32K"},
};
inline constexpr named_code hierarchies[] = {
    {0, "NONE", "HIERARCHY_NONE"}, {1, "1", "HIERARCHY_1"},          {2, "2", "HIERARCHY_2"},
    {4, "4", "HIERARCHY_4"},       {999, "AUTO", "HIERARCHY_AUTO"},
};
inline constexpr named_code rolloffs[] = {
    {35, "35", "ROLLOFF_35"}, {20, "20", "ROLLOFF_20"}, {25, "25", "ROLLOFF_25"}, {999, "AUTO", "ROLLOFF_AUTO"},
};
inline constexpr named_code pilots[] = {{1, "ON", "PILOT_ON"}, {0, "OFF", "PILOT_OFF"}, {999, "AUTO", "PILOT_AUTO"}};
inline constexpr named_code inversions[] = {
    {0, "OFF", "INVERSION_OFF"}, {1, "ON", "INVERSION_ON"}, {999, "AUTO", "INVERSION_AUTO"}};

// The code of a dvbv5 or ZAP name, without regard to case; none for a
// name the table does not have.
template <std::size_t N>
[[nodiscard]] std::optional<std::int32_t> code_of_dvbv5(const named_code (&table)[N], std::string_view name);
template <std::size_t N>
[[nodiscard]] std::optional<std::int32_t> code_of_zap(const named_code (&table)[N], std::string_view name);
// The row of a code, or null.
template <std::size_t N>
[[nodiscard]] const named_code* row_of(const named_code (&table)[N], std::int32_t code) {
  for (const named_code& row : table)
    if (row.code == code) return &row;
  return nullptr;
}

[[nodiscard]] bool same_folded(std::string_view a, std::string_view b);

template <std::size_t N>
std::optional<std::int32_t> code_of_dvbv5(const named_code (&table)[N], std::string_view name) {
  for (const named_code& row : table)
    if (same_folded(row.dvbv5, name)) return row.code;
  return std::nullopt;
}
template <std::size_t N>
std::optional<std::int32_t> code_of_zap(const named_code (&table)[N], std::string_view name) {
  for (const named_code& row : table)
    if (same_folded(row.zap, name)) return row.code;
  return std::nullopt;
}

// The record's FEC of a code rate, or none where the record has no value
// for it; and back.
[[nodiscard]] std::optional<SelvaneEngine::EFecValues> record_fec(std::int32_t code);
[[nodiscard]] std::optional<std::int32_t> code_of_record_fec(SelvaneEngine::EFecValues fec);

// The values a target holds, as the bits of tuning_fields below.
enum tuning_field : unsigned {
  bandwidth_field = 1u << 0,
  code_rate_lp_field = 1u << 1,
  guard_interval_field = 1u << 2,
  transmission_mode_field = 1u << 3,
  hierarchy_field = 1u << 4,
  rolloff_field = 1u << 5,
  pilot_field = 1u << 6,
  inversion_field = 1u << 7,
  stream_id_field = 1u << 8,
  t2_system_id_field = 1u << 9,
  siso_miso_field = 1u << 10,
  sat_number_field = 1u << 11,
  pls_field = 1u << 12,
};

// Lists each value of `tuning` that a target holding only `held` has no
// place for, under "<what> not written, <format> has no place for them",
// unless the value is the one the target implies anyway.
void report_tuning_not_held(const dvb_tuning& tuning, unsigned held, std::string_view format,
                            const std::string& place, loss_report& losses);

// Lists what the source of channel `c` said that a format holding no more
// than the record (`format`: "the channel record") cannot keep: the values
// it has no place for, and, as losses, a frequency or symbol rate finer than
// the record's units `u`, a code rate or video type it has no value for.
void report_beyond_record(const SelvaneEngine::CChannel& c, const dvb_tuning& tuning, const units& u,
                          std::string_view format, loss_report& losses);

// Lists what a VDR line said beyond the record and its tuning (group
// separators, short names, audio stream types, radio ids) that `format`,
// which is not VDR, has no place for.
void report_vdr_extras(const dvb_tuning& tuning, std::string_view format, const std::string& place,
                       loss_report& losses);

// Whether a system is one the record's DVB-T or DVB-C tuner cannot lock.
// (The record's DVB-S2 flag says the satellite's.)
[[nodiscard]] inline bool second_generation_terrestrial_or_cable(const dvb_tuning* tuning) {
  return tuning && (tuning->system == delivery::dvbt2 || tuning->system == delivery::dvbc2);
}

}  // namespace selvane::tool
