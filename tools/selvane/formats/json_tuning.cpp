// SPDX-License-Identifier: MIT
#include "formats/json_tuning.hpp"

#include <cstdint>
#include <limits>

#include "tool_support.hpp"

namespace selvane::tool {
namespace {

using json = nlohmann::ordered_json;

// Converts what a source said of a channel's tuning beyond the record to and from a JSON object.
// Writing, reading and tuning_key share the same tables, so a number added to `numbers` is handled
// by all three at once. tuning_key has to know each member that tuning_from_json reads, because
// the collector of the JSON reader drops a key for which it returns null. Optional values that are
// not set are left out when writing and stay unset when read.
const std::pair<delivery, const char*> system_names[] = {
    {delivery::dvbs, "DVBS"},     {delivery::dvbs2, "DVBS2"},         {delivery::dvbc_annex_a, "DVBC/ANNEX_A"},
    {delivery::dvbc_annex_c, "DVBC/ANNEX_C"}, {delivery::dvbc2, "DVBC2"}, {delivery::dvbt, "DVBT"},
    {delivery::dvbt2, "DVBT2"},
};

// One number of the object, by its key and where the tuning keeps it.
struct number_member {
  const char* key;
  // A pointer to a member of dvb_tuning, applied as t.*field, which lets one loop serve all these
  // numbers.
  std::optional<std::int32_t> dvb_tuning::*field;
};

constexpr number_member numbers[] = {
    {"bandwidth_hz", &dvb_tuning::bandwidth_hz},
    {"code_rate_hp", &dvb_tuning::code_rate_hp},
    {"code_rate_lp", &dvb_tuning::code_rate_lp},
    {"guard_interval", &dvb_tuning::guard_interval},
    {"transmission_mode", &dvb_tuning::transmission_mode},
    {"hierarchy", &dvb_tuning::hierarchy},
    {"rolloff", &dvb_tuning::rolloff},
    {"pilot", &dvb_tuning::pilot},
    {"inversion", &dvb_tuning::inversion},
    {"pls_code", &dvb_tuning::pls_code},
    {"pls_mode", &dvb_tuning::pls_mode},
    {"t2_system_id", &dvb_tuning::t2_system_id},
    {"siso_miso", &dvb_tuning::siso_miso},
    {"sat_number", &dvb_tuning::sat_number},
    {"video_type", &dvb_tuning::video_type},
};

constexpr const char* other_keys[] = {"system",           "frequency_hz",      "symbol_rate", "stream_id",
                                      "orbital_position", "modulation_implied"};

// Whether the source gave each of the record's ids (a channel's "id" has
// the others as 0): written only as false.
constexpr std::pair<given_id, const char*> given_id_keys[] = {
    {service_id_given, "sid_given"}, {network_id_given, "nid_given"}, {transport_id_given, "tid_given"}};

// The member `key` of `object` as a whole number from `min` to `max`, or
// none where it is missing or null.
std::optional<std::int64_t> whole(const json& object, const char* key, std::int64_t min, std::int64_t max,
                                  const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    // The unsigned comparison with `max` comes first, so the cast to a signed number happens only
    // for values that fit it.
    if (v <= static_cast<std::uint64_t>(max) && static_cast<std::int64_t>(v) >= min) return static_cast<std::int64_t>(v);
  } else if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    if (v >= min && v <= max) return v;
  }
  // Reached by a number out of range and by a value of another kind, such as a string or 1.5; only
  // a missing or null member gives none.
  fail_input(where + ": \"" + key + "\" must be a whole number from " + std::to_string(min) + " to " +
             std::to_string(max));
}

}  // namespace

// Returns the table's own string and not `key`, since the caller keeps the pointer longer than the
// text it asked about.
const char* tuning_key(std::string_view key) {
  for (const auto& member : numbers)
    if (key == member.key) return member.key;
  for (const char* other : other_keys)
    if (key == other) return other;
  for (const auto& given : given_id_keys)
    if (key == given.second) return given.second;
  return nullptr;
}

json tuning_to_json(const dvb_tuning& t) {
  json out = json::object();
  if (t.system)
    for (const auto& [system, name] : system_names)
      if (system == *t.system) out["system"] = name;
  if (t.frequency_hz) out["frequency_hz"] = *t.frequency_hz;
  if (t.symbol_rate_sym) out["symbol_rate"] = *t.symbol_rate_sym;
  for (const auto& member : numbers)
    if (t.*member.field) out[member.key] = *(t.*member.field);
  if (t.stream_id) out["stream_id"] = *t.stream_id;
  if (t.orbital_position) out["orbital_position"] = *t.orbital_position;
  // A key is written where the bit is clear: without network_id_given the object gets "nid_given":
  // false, and with all three bits set it gets none of these keys.
  for (const auto& [bit, key] : given_id_keys)
    if ((t.given_ids & bit) == 0) out[key] = false;
  if (t.modulation_implied) out["modulation_implied"] = true;
  return out;
}

dvb_tuning tuning_from_json(const json& object, const std::string& where) {
  if (!object.is_object()) fail_input(where + ": not an object");
  dvb_tuning t;
  if (const auto it = object.find("system"); it != object.end() && !it->is_null()) {
    bool known = false;
    for (const auto& [system, name] : system_names)
      if (it->is_string() && it->get<std::string>() == name) {
        t.system = system;
        known = true;
      }
    // A "system" that is not a string ends here too, since it matches no name.
    if (!known) fail_input(where + ": \"system\" must be one of DVBS, DVBS2, DVBC/ANNEX_A, DVBC/ANNEX_C, DVBC2, DVBT, DVBT2");
  }
  constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
  // The ceiling is a thousandth of the 64-bit maximum, so a value that is accepted can be
  // multiplied by 1000 without overflow.
  t.frequency_hz = whole(object, "frequency_hz", 0, std::numeric_limits<std::int64_t>::max() / 1000, where);
  t.symbol_rate_sym = whole(object, "symbol_rate", 0, std::numeric_limits<std::int64_t>::max() / 1000, where);
  for (const auto& member : numbers)
    if (const auto v = whole(object, member.key, std::numeric_limits<std::int32_t>::min(), int32_max, where))
      t.*member.field = static_cast<std::int32_t>(*v);
  if (const auto v = whole(object, "stream_id", 0, std::numeric_limits<std::uint32_t>::max(), where))
    t.stream_id = static_cast<std::uint32_t>(*v);
  // The upper bound also guarantees that the cast to 16 bits loses nothing.
  if (const auto v = whole(object, "orbital_position", 0, 3599, where))
    t.orbital_position = static_cast<std::uint16_t>(*v);
  if (const auto it = object.find("modulation_implied"); it != object.end() && !it->is_null()) {
    if (!it->is_boolean()) fail_input(where + ": \"modulation_implied\" must be true or false");
    t.modulation_implied = it->get<bool>();
  }
  // Starts with all ids given and clears a bit only for an explicit false, matching the writer,
  // which leaves the key out for an id that was given.
  t.given_ids = service_id_given | network_id_given | transport_id_given;
  for (const auto& [bit, key] : given_id_keys) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) continue;
    if (!it->is_boolean()) fail_input(where + ": \"" + key + "\" must be true or false");
    // `& ~bit` is computed as an int, hence the cast back to the width of the flags.
    if (!it->get<bool>()) t.given_ids = static_cast<unsigned char>(t.given_ids & ~bit);
  }
  return t;
}

}  // namespace selvane::tool
