// SPDX-License-Identifier: MIT
#include "formats/json_format.hpp"

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/format_table.hpp"
#include "formats/json_tuning.hpp"
#include "formats/ipv4.hpp"
#include "formats/m3u_format.hpp"
#include "selvane/core/utf.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::CChannel;
using SelvaneEngine::CChannelLngStream;

// Turns channels into a JSON array and back. Writing builds and dumps one object per channel
// before the next is begun. Reading feeds the parser's events to a collector that assembles one
// channel's object at a time, passes it to channel_from_json when it closes and then drops it. A
// new member needs an entry in channel_to_json, in channel_from_json and in the key lists of
// member_of, since a key missing from those lists does not reach the reader. Two more functions
// tell beforehand what of a channel would not survive the way through JSON.
constexpr std::uint16_t max_pid = 0x1FFF;

// A language code is written as text when its bytes are printable ASCII
// from the first on, as the three letters of ISO 639 are; anything else (a
// CA provider id) as a number.
bool code_is_text(std::uint32_t value) {
  // Bytes are taken lowest first, and once a zero is met only zeros may follow. 0x676E65 is "eng"
  // and counts as text; 0x6500 has a letter after a zero and does not. The value 0 is text too, an
  // empty string.
  bool ended = false;
  for (int i = 0; i < 3; ++i) {
    const unsigned byte = (value >> (8 * i)) & 0xFF;
    if (byte == 0) {
      ended = true;
    } else if (ended || byte < 0x20 || byte > 0x7E) {
      return false;
    }
  }
  return true;
}

json stream_to_json(const CChannelLngStream& s) {
  json out;
  out["type"] = static_cast<std::int32_t>(s.m_StreamType);
  out["sub_type"] = s.m_SubType;
  const std::uint32_t code = s.m_LanguageID.GetAsUInt();
  if (code_is_text(code)) {
    std::string text;
    // Stopping at the first zero byte loses nothing, since code_is_text has made sure that no
    // letter comes after it.
    for (int i = 0; i < 3 && ((code >> (8 * i)) & 0xFF) != 0; ++i) text.push_back(static_cast<char>((code >> (8 * i)) & 0xFF));
    out["language"] = text;
  } else {
    out["language_value"] = code;
  }
  out["page"] = s.m_composition_page_id_PageNumber;
  out["magazine"] = s.m_ancillary_page_id_MagazineNumber;
  out["pid"] = s.m_Pid;
  return out;
}

json channel_to_json(const CChannel& c) {
  json id;
  id["tid"] = c.m_ID.m_TID;
  id["sid"] = c.m_ID.m_SID;
  id["nid"] = c.m_ID.m_NID;
  id["sat_position"] = c.m_ID.m_SatPosition;
  id["lnb"] = c.m_ID.m_LNB;
  id["pcr"] = c.m_ID.m_PCR;
  id["frequency"] = c.m_ID.m_Frequency;
  // Each inner list is a pair that starts with a string, which the JSON library builds into an
  // object rather than an array of arrays.
  id["device"] = {{"type", static_cast<std::int32_t>(c.m_ID.m_DevID.m_Type)},
                  {"sub_id", c.m_ID.m_DevID.m_SubID},
                  {"dll_id", c.m_ID.m_DevID.m_DllID}};
  id["multicast_group"] = utf16_to_utf8(c.m_ID.m_MulticastGroup.IpToString());

  json out;
  out["number"] = c.m_ChannelNumber;
  out["name"] = utf8_text(c.m_Caption);
  out["kind"] = kind_name(c.GetChannelType());
  out["scrambled"] = c.IsScrambled();
  out["service_label"] = utf8_text(c.m_ServiceLabel);
  out["provider"] = utf8_text(c.m_ProviderLabel);
  out["network"] = utf8_text(c.m_NetworkName);
  out["id"] = id;
  out["port"] = c.m_Port;
  out["symbol_rate"] = c.m_SymbolRate;
  out["vertical"] = c.m_IsVertPol;
  out["dvb_s2"] = c.m_bIsDVB_S2;
  out["fec"] = static_cast<std::int32_t>(c.m_FEC);
  out["qam"] = c.m_Qam;
  out["video_pid"] = c.m_VideoPID;
  out["teletext_pid"] = c.m_TeletextPID;
  out["pcr_pid"] = c.m_PCR_PID;
  out["pmt_pid"] = c.m_PMT_PID;
  out["ecm_pid"] = c.m_ECM_PID;
  out["service_status"] = c.m_ServiceStatus;
  out["current_audio"] = c.m_CurrentAudio;
  out["current_subtitle"] = c.m_CurrentSubtitle;
  out["channel_mask"] = c.m_ChannelMask;
  out["quality"] = c.m_Quality;
  out["level"] = c.m_Level;
  out["can_update"] = c.m_IsCanUpdate;
  out["ratio"] = c.m_Ratio;
  out["adult"] = c.m_AdultChannel;
  out["avc_video"] = c.m_bIsAvcVideo;
  // No stream list and an empty one are different states and are written apart, as null and as [].
  // Reading keeps them apart by creating the list only for an array.
  if (c.m_LngStreams) {
    json streams = json::array();
    for (const auto& s : *c.m_LngStreams) streams.push_back(stream_to_json(s));
    out["streams"] = streams;
  } else {
    out["streams"] = nullptr;
  }
  return out;
}

// Reads one member into `field` when it is there; anything the field
// cannot hold is bad input.
class reader {
 public:
  // Keeps a reference to `object`, which must therefore outlive the reader. Checking for an object
  // here lets the other methods look up keys without testing again.
  reader(const json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) fail_input(where_ + ": not an object");
  }

  template <class T>
  void number(const char* key, T& field) const {
    using limits = std::numeric_limits<T>;
    number_in(key, field, limits::min(), limits::max());
  }
  // The same within the bounds of what the field means, narrower than its
  // type's.
  template <class T>
  void number_in(const char* key, T& field, T min, T max) const {
    const json* value = find(key);
    // A missing member leaves `field` untouched, which is how the defaults of a new channel come
    // through.
    if (!value) return;
    // The parser stores whole numbers without a sign as unsigned and negative ones as signed,
    // hence two branches. Both compare in 64 bits before narrowing: for an 8-bit signed field, 200
    // is above 127 and refused, while -5 takes the second branch and fits. A number such as 1.0 is
    // a float, meets neither branch and is refused.
    if (value->is_number_unsigned()) {
      const auto v = value->get<std::uint64_t>();
      // `min` is compared only when it is positive, because a negative one cast to unsigned would
      // become a huge number and refuse everything.
      if (v <= static_cast<std::uint64_t>(max) && (min <= 0 || v >= static_cast<std::uint64_t>(min))) {
        field = static_cast<T>(v);
        return;
      }
    } else if (value->is_number_integer()) {
      const auto v = value->get<std::int64_t>();
      // A negative `v` skips the upper check, since its unsigned form would be larger than any
      // `max`.
      if (v >= static_cast<std::int64_t>(min) &&
          (v < 0 || static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(max))) {
        field = static_cast<T>(v);
        return;
      }
    }
    fail_input(where_ + ": \"" + key + "\" must be a whole number from " + std::to_string(min) + " to " +
               std::to_string(max));
  }
  // PIDs are 13 bits in a transport stream; 8191 is the null packets' PID.
  template <class T>
  void pid(const char* key, T& field) const {
    // 8191 fits a signed 16-bit field, such as a stream's m_Pid, as well as an unsigned one.
    number_in(key, field, T{0}, static_cast<T>(max_pid));
  }
  template <class E>
  void enumeration(const char* key, E& field) const {
    // Starts from the field's own value, so that a missing key writes back what was already there.
    auto value = static_cast<std::int32_t>(field);
    number(key, value);
    field = static_cast<E>(value);
  }
  void flag(const char* key, bool& field) const {
    const json* value = find(key);
    if (!value) return;
    if (!value->is_boolean()) fail_input(where_ + ": \"" + key + "\" must be true or false");
    field = value->get<bool>();
  }
  void text(const char* key, selvane::Text& field) const {
    const json* value = find(key);
    if (!value) return;
    if (!value->is_string()) fail_input(where_ + ": \"" + key + "\" must be a string");
    field = utf8_to_utf16(value->get<std::string>());
  }
  // A null member counts as missing and leaves the default in place. Only "streams" is handed out
  // when null, so its caller has to test for that.
  [[nodiscard]] const json* find(const char* key) const {
    const auto it = object_.find(key);
    return it == object_.end() || (it->is_null() && std::string_view(key) != "streams") ? nullptr : &*it;
  }
  [[nodiscard]] const std::string& where() const { return where_; }

 private:
  const json& object_;
  std::string where_;
};

CChannelLngStream stream_from_json(const json& object, const std::string& where) {
  const reader r(object, where);
  CChannelLngStream s;
  r.enumeration("type", s.m_StreamType);
  r.number("sub_type", s.m_SubType);
  std::uint32_t code = 0;
  // The code may come from either key. "language_value" is read after "language" into the same
  // variable, so it wins where both are present.
  if (const json* language = r.find("language")) {
    // The length is counted in UTF-8 bytes, because each byte takes one of the three places in the
    // code.
    if (!language->is_string() || language->get<std::string>().size() > 3)
      fail_input(where + ": \"language\" must be a code of at most three characters");
    const std::string text = language->get<std::string>();
    // The reverse of stream_to_json: byte i goes to bits 8 * i and up, so "eng" gives 0x65, 0x6E00
    // and 0x670000, together 0x676E65. The cast to unsigned char keeps a byte above 0x7F from
    // spreading its sign over the higher bits.
    for (std::size_t i = 0; i < text.size(); ++i) code |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  }
  r.number("language_value", code);
  if (code > 0xFFFFFF) fail_input(where + ": \"language_value\" must be below 16777216");
  // The fourth byte is a terminating zero, needed when all three places are taken.
  const char bytes[4] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
                         static_cast<char>((code >> 16) & 0xFF), 0};
  s.m_LanguageID.FromPChar(bytes);
  r.number("page", s.m_composition_page_id_PageNumber);
  r.number("magazine", s.m_ancillary_page_id_MagazineNumber);
  r.pid("pid", s.m_Pid);
  return s;
}

// `index` is the channel's position in the array, counted from 0, and serves only to name it in
// messages.
std::shared_ptr<CChannel> channel_from_json(const json& object, std::size_t index) {
  const reader r(object, "channel " + std::to_string(index));
  auto c = std::make_shared<CChannel>();
  r.number("number", c->m_ChannelNumber);
  r.text("name", c->m_Caption);
  r.text("service_label", c->m_ServiceLabel);
  r.text("provider", c->m_ProviderLabel);
  r.text("network", c->m_NetworkName);
  if (const json* id_object = r.find("id")) {
    // This reader has its own prefix, so a bad "sid" in the fourth channel is reported under
    // "channel 3 id".
    const reader id(*id_object, r.where() + " id");
    id.number("tid", c->m_ID.m_TID);
    id.number("sid", c->m_ID.m_SID);
    id.number("nid", c->m_ID.m_NID);
    id.number("sat_position", c->m_ID.m_SatPosition);
    id.number("lnb", c->m_ID.m_LNB);
    id.number("pcr", c->m_ID.m_PCR);
    // 0 is no frequency (IPTV); below it none.
    id.number_in("frequency", c->m_ID.m_Frequency, 0, std::numeric_limits<std::int32_t>::max());
    if (const json* device_object = id.find("device")) {
      const reader device(*device_object, r.where() + " device");
      // Read through an 8-bit integer, which limits the type to -128 to 127 before it is cast to
      // the enumeration. A "device" without a "type" sets it to 0.
      std::int8_t type = 0;
      device.number("type", type);
      c->m_ID.m_DevID.m_Type = static_cast<SelvaneEngine::ETunerTypes>(type);
      device.number("sub_id", c->m_ID.m_DevID.m_SubID);
      device.number("dll_id", c->m_ID.m_DevID.m_DllID);
    }
    if (const json* group = id.find("multicast_group")) {
      // The string test has to come first, as get<std::string>() throws on a value of another
      // kind.
      if (!group->is_string() || !dotted_ipv4(group->get<std::string>(), c->m_ID.m_MulticastGroup))
        fail_input(r.where() + ": \"multicast_group\" must be a dotted address of four numbers from 0 to 255");
    }
  }
  // The local variable fixes the accepted range at 0 to 65535 whatever the type of m_Port; without
  // a "port" the channel gets 0.
  std::uint16_t port = 0;
  r.number("port", port);
  c->m_Port = port;
  r.number("symbol_rate", c->m_SymbolRate);
  r.flag("vertical", c->m_IsVertPol);
  r.flag("dvb_s2", c->m_bIsDVB_S2);
  std::int8_t fec = 0;
  r.number("fec", fec);
  c->m_FEC = static_cast<SelvaneEngine::EFecValues>(fec);
  r.number("qam", c->m_Qam);
  r.pid("video_pid", c->m_VideoPID);
  r.pid("teletext_pid", c->m_TeletextPID);
  r.pid("pcr_pid", c->m_PCR_PID);
  r.pid("pmt_pid", c->m_PMT_PID);
  r.pid("ecm_pid", c->m_ECM_PID);
  r.number("service_status", c->m_ServiceStatus);
  r.number("current_audio", c->m_CurrentAudio);
  r.number("current_subtitle", c->m_CurrentSubtitle);
  r.number("channel_mask", c->m_ChannelMask);
  r.number("quality", c->m_Quality);
  r.number("level", c->m_Level);
  r.flag("can_update", c->m_IsCanUpdate);
  r.number("ratio", c->m_Ratio);
  r.flag("adult", c->m_AdultChannel);
  r.flag("avc_video", c->m_bIsAvcVideo);
  if (const json* streams = r.find("streams"); streams && !streams->is_null()) {
    if (!streams->is_array()) fail_input(r.where() + ": \"streams\" must be an array or null");
    // The collector cuts an overlong list to one more than the slots, so a list of 1000 streams
    // arrives here as 41 and is still refused.
    if (streams->size() > ChListFormat::TChannelInfoStruct::stream_slots)
      fail_input(r.where() + ": a channel holds at most 40 streams");
    c->m_LngStreams = std::make_shared<CChannel::LngStreamArray>();
    for (std::size_t i = 0; i < streams->size(); ++i)
      c->m_LngStreams->push_back(stream_from_json((*streams)[i], r.where() + " stream " + std::to_string(i)));
  }
  return c;
}

// The members a channel is read from, and which of them hold an object
// or an array of their own; any other member is passed over unbuilt.
enum class shape { channel, id, device, streams, stream, tuning };

struct member {
  // Points to a string literal, not to the parser's text. The collector holds on to it after the
  // parser's key event has returned.
  const char* key;
  std::optional<shape> inner;  // the shape of an object or array it holds
};

std::optional<member> member_of(shape container, std::string_view key) {
  static constexpr const char* channel_keys[] = {
      "number", "name", "service_label", "provider", "network", "port", "symbol_rate", "vertical",
      "dvb_s2", "fec", "qam", "video_pid", "teletext_pid", "pcr_pid", "pmt_pid", "ecm_pid",
      "service_status", "current_audio", "current_subtitle", "channel_mask", "quality", "level",
      "can_update", "ratio", "adult", "avc_video"};
  static constexpr const char* id_keys[] = {"tid", "sid", "nid", "sat_position", "lnb", "pcr", "frequency",
                                            "multicast_group"};
  static constexpr const char* device_keys[] = {"type", "sub_id", "dll_id"};
  static constexpr const char* stream_keys[] = {"type", "sub_type", "language", "language_value", "page",
                                                "magazine", "pid"};
  // Returns the list's own pointer `k` rather than `key`, whose characters belong to the caller.
  const auto among = [&](const auto& keys) -> std::optional<member> {
    for (const char* k : keys)
      if (key == k) return member{k, std::nullopt};
    return std::nullopt;
  };
  switch (container) {
    case shape::channel:
      if (key == "id") return member{"id", shape::id};
      if (key == "streams") return member{"streams", shape::streams};
      if (key == "tuning") return member{"tuning", shape::tuning};
      return among(channel_keys);
    case shape::id:
      if (key == "device") return member{"device", shape::device};
      return among(id_keys);
    case shape::device: return among(device_keys);
    case shape::stream: return among(stream_keys);
    case shape::tuning:
      // The tuning's keys are asked of the code that reads them, so they are not listed a second
      // time here.
      if (const char* k = tuning_key(key)) return member{k, std::nullopt};
      return std::nullopt;
    // An array of streams has items and no keys, so there is nothing to look up.
    case shape::streams: break;
  }
  return std::nullopt;
}

// Takes the channels of a JSON array from the parser's events, one object
// at a time, and builds of each only the members a channel is read from:
// a member it does not know, and what a member holds that cannot be its
// value (an array where a number goes), is passed over without being kept,
// so neither time nor memory grows with more than the input. What can not
// be a value is kept as an empty one of its kind, which the channel's
// reader refuses by name.
class channel_collector {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  // The parser stops when a handler returns false. These return true throughout; bad input leaves
  // through fail_input or through the throw in parse_error.
  bool null() { return value(nullptr); }
  bool boolean(bool v) { return value(v); }
  bool number_integer(number_integer_t v) { return value(v); }
  bool number_unsigned(number_unsigned_t v) { return value(v); }
  bool number_float(number_float_t v, const string_t&) { return value(v); }
  bool string(string_t& v) { return value(std::move(v)); }
  // JSON text has no binary values; the handler exists because the parser's interface asks for it.
  bool binary(binary_t&) { return value(nullptr); }

  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& k) {
    if (passing_ > 0) return true;
    // With nothing being passed over, a key can only belong to the object on top of open_, so
    // back() is there to be read.
    const auto known = member_of(open_.back().form, k);
    next_ = known ? target{known->key, known->inner} : target{};
    // For an unknown key next_.key is null, and this flag is what keeps slot() from being called
    // with it.
    passing_next_ = !known;
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

  ChFormat::ChannelList take() { return std::move(channels_); }
  // One for each channel, or none where no channel had a "tuning".
  std::vector<dvb_tuning> take_tuning() {
    // Channels after the last one with a "tuning" still need an entry, so the list is filled up to
    // the number of channels. It has to run before take(), which moves the channels away.
    if (!tuning_.empty()) tuning_.resize(channels_.size(), unstated());
    return std::move(tuning_);
  }

 private:
  // Where the next value goes: a member of the innermost object, or the
  // next item of the innermost array.
  struct target {
    const char* key = nullptr;
    std::optional<shape> inner;
  };
  struct level {
    // Points into channel_ or into a container inside it. It stays valid because a container gets
    // no further member or item until the one opened inside it has closed; adding one could move
    // its contents in memory.
    json* value;
    shape form;
  };
  static constexpr std::size_t streams_kept = ChListFormat::TChannelInfoStruct::stream_slots + 1;

  [[noreturn]] static void not_an_array() { fail_input("the JSON is not an array of channels"); }

  // The slot of the next value, or null when it is to be passed over.
  json* slot() {
    const level& in = open_.back();
    if (in.form == shape::streams) {
      // One more than a channel holds is enough for the reader to refuse them.
      if (in.value->size() >= streams_kept) return nullptr;
      // Adds a null placeholder and returns its address; the caller then puts the real value
      // there.
      in.value->push_back(nullptr);
      return &in.value->back();
    }
    // Creates the member, or finds it when the key came before in the same object, so the last of
    // several equal keys wins.
    return &(*in.value)[next_.key];
  }

  bool value(json v) {
    if (passing_ > 0) return true;
    if (!top_) not_an_array();
    if (open_.empty()) {  // an item of the list that is not an object
      // channel_from_json refuses whatever is not an object, so the call is made for its message,
      // which names the item's position.
      channels_.push_back(channel_from_json(v, channels_.size()));
      return true;
    }
    // The flag holds for one value and must be cleared here. Left set after a stream whose last
    // member is unknown, it would make the next stream in the array be passed over, as no key
    // comes before an array item to reset it.
    if (std::exchange(passing_next_, false)) return true;
    if (json* at = slot()) *at = std::move(v);
    return true;
  }

  // `empty` is a new container of the kind that has just begun. It is stored at once, and its
  // members are added in place as their events arrive.
  bool open(json empty) {
    if (passing_ > 0) {
      // Containers nested in a passed value are only counted, so that close() can tell which end
      // belongs to the outermost one.
      ++passing_;
      return true;
    }
    if (!top_) {
      if (!empty.is_array()) not_an_array();
      top_ = true;
      return true;
    }
    if (open_.empty()) {
      if (!empty.is_object()) channel_from_json(empty, channels_.size());  // refused, named
      channel_ = json::object();
      open_.push_back({&channel_, shape::channel});
      return true;
    }
    const bool passed = std::exchange(passing_next_, false);
    // Items of "streams" have no key of their own, so their shape follows from the array; anywhere
    // else it was looked up by key().
    const std::optional<shape> inner =
        open_.back().form == shape::streams ? std::optional<shape>(shape::stream) : next_.inner;
    json* at = passed ? nullptr : slot();
    // A container where the reader wants one of another kind, or none, is
    // kept empty; its contents are passed over.
    const bool wanted = at != nullptr && inner && empty.is_array() == (*inner == shape::streams);
    if (at != nullptr) *at = std::move(empty);
    if (!wanted) {
      // Counts this container itself, so its own end brings the depth back to 0.
      passing_ = 1;
      return true;
    }
    open_.push_back({at, *inner});
    return true;
  }

  bool close() {
    if (passing_ > 0) {
      --passing_;
      return true;
    }
    if (open_.empty()) return true;  // the end of the list
    open_.pop_back();
    if (open_.empty()) {
      // Taking the object out leaves channel_ empty, and the built tree is freed at the end of
      // this block. Nothing points into it any more, since open_ is empty.
      const json channel = std::exchange(channel_, json());
      const std::size_t index = channels_.size();
      channels_.push_back(channel_from_json(channel, index));
      if (const auto it = channel.find("tuning"); it != channel.end() && !it->is_null()) {
        // Gives the earlier channels without a "tuning" a placeholder, so that positions match. If
        // the first one appears at channel 3, the list grows from 0 to 3 entries and the new one
        // lands at index 3.
        tuning_.resize(index, unstated());
        tuning_.push_back(tuning_from_json(*it, "channel " + std::to_string(index) + " tuning"));
      }
    }
    return true;
  }

  // The placeholder for a channel without a "tuning"; stated = false tells it from a tuning that
  // was given but is empty.
  static dvb_tuning unstated() {
    dvb_tuning none;
    none.stated = false;
    return none;
  }

  ChFormat::ChannelList channels_;
  std::vector<dvb_tuning> tuning_;
  json channel_;
  std::vector<level> open_;  // the channel's object and what is open inside it
  // Set by key() for the value that follows. Inside an array of streams it is left over from an
  // earlier key, and both slot() and open() go by the container's form instead.
  target next_;
  bool passing_next_ = false;  // the next value is a member the reader does not know
  std::size_t passing_ = 0;    // depth inside a value being passed over
  bool top_ = false;           // the list's array has begun
};

ChFormat::ChannelList read_json(const std::string& file, conversion& how) {
  const std::string text = read_input(file);
  try {
    return channels_from_json_text(text, &how.tuning);
  } catch (const json::exception& error) {
    // A number beyond a double (1e999) is one of these too.
    fail_input((is_standard_stream(file) ? std::string("standard input") : file) + ": not JSON: " + error.what());
  }
}

void write_json(const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
  report_rtp_schemes(channels, how.losses);
  how.written = channels.size();
  write_channels_json(channels, out, how.tuning);
}

}  // namespace

const char* kind_name(SelvaneEngine::EChannelType kind) {
  switch (kind) {
    case SelvaneEngine::EChannelType::Tv: return "tv";
    case SelvaneEngine::EChannelType::Radio: return "radio";
    default: return "other";
  }
}

std::optional<std::size_t> first_byte_not_carried(const CChannel& c) {
  using record = ChListFormat::TChannelInfoStruct;
  const std::pair<const selvane::Text*, std::size_t> texts[] = {{&c.m_Caption, offsetof(record, Caption)},
                                                                {&c.m_ServiceLabel, offsetof(record, ServiceLabel)},
                                                                {&c.m_ProviderLabel, offsetof(record, ProviderLabel)},
                                                                {&c.m_NetworkName, offsetof(record, NetworkName)}};
  for (const auto& [text, offset] : texts) {
    // A text that is not set has no units that could be lost.
    if (!*text) continue;
    const std::u16string& units = **text;
    const auto high = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto low = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    for (std::size_t i = 0; i < units.size(); ++i) {
      // A high surrogate followed by a low one is a proper pair, which UTF-8 can carry, so both
      // units are skipped together.
      if (high(units[i]) && i + 1 < units.size() && low(units[i + 1])) {
        ++i;
      } else if (high(units[i]) || low(units[i])) {
        // A unit takes two bytes in the record. A lone surrogate as the second unit of the caption
        // has i = 1 and so lies 2 bytes after the start of Caption.
        return offset + 2 * i;
      }
    }
  }
  return std::nullopt;
}

// Repeats the bounds that channel_from_json sets through pid() and number_in(), and has to change
// along with them.
std::string refused_value(const CChannel& c) {
  const std::pair<const char*, std::uint16_t> pids[] = {{"video_pid", c.m_VideoPID},
                                                        {"teletext_pid", c.m_TeletextPID},
                                                        {"pcr_pid", c.m_PCR_PID},
                                                        {"pmt_pid", c.m_PMT_PID},
                                                        {"ecm_pid", c.m_ECM_PID}};
  for (const auto& [key, value] : pids)
    if (value > max_pid) return std::string(key).append(" ").append(std::to_string(value));
  if (c.m_LngStreams)
    for (std::size_t i = 0; i < c.m_LngStreams->size(); ++i)
      if (const std::int16_t pid = (*c.m_LngStreams)[i].m_Pid; pid < 0 || pid > max_pid)
        return std::string("stream ").append(std::to_string(i)).append(" pid ").append(std::to_string(pid));
  if (c.m_ID.m_Frequency < 0) return std::string("id.frequency ").append(std::to_string(c.m_ID.m_Frequency));
  return {};
}

void write_channels_json(const ChFormat::ChannelList& channels, text_sink& text,
                         const std::vector<dvb_tuning>& tuning) {
  // An empty array is laid out on one line, which the loop's opening and closing lines would not
  // give.
  if (channels.empty()) {
    text.append("[]\n");
    return;
  }
  text.append("[\n");
  for (std::size_t i = 0; i < channels.size(); ++i) {
    // Each object as the array's dump indents it, two spaces deeper; a
    // string's line breaks are escaped, so every break is the layout's.
    json channel = channel_to_json(*channels[i]);
    if (const dvb_tuning* said = tuning_at(tuning, i)) channel["tuning"] = tuning_to_json(*said);
    const std::string object = channel.dump(2);
    text.append("  ");
    // The dump does not end in a line break, so the indent added after each break always has text
    // to follow it, and the comma can be put directly after the closing brace.
    for (const char c : object) {
      text.push_back(c);
      if (c == '\n') text.append("  ");
    }
    text.append(i + 1 < channels.size() ? ",\n" : "\n");
  }
  text.append("]\n");
}

ChFormat::ChannelList channels_from_json_text(std::string_view text, std::vector<dvb_tuning>* tuning) {
  channel_collector collector;
  // The result can be ignored because the collector throws on a syntax error instead of letting
  // the parser return false.
  json::sax_parse(text, &collector);
  // Has to come before take(): the tuning list is sized by the number of channels, and take()
  // moves them out.
  if (tuning) *tuning = collector.take_tuning();
  return collector.take();
}

// The extern declaration in the header gives this row external linkage; a const at namespace scope
// would otherwise be private to its source file.
const channel_format json_format = {"json", "every field of every channel as a JSON array", {".json"}, read_json,
                                    write_json};

}  // namespace selvane::tool
