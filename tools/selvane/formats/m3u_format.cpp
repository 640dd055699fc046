/*
 * Reads an M3U playlist into channels and writes channels as one. The reader goes line by line and
 * gathers directives in a pending_entry until a URL line arrives; parse_url and channel_of then
 * make a channel of the two, and the entry is reset for the next. What the channel cannot hold
 * goes to the loss report with its line number, and an entry that cannot be used is skipped while
 * reading goes on. The writer makes two lines for each channel that has a multicast group and
 * counts the others as left out. It quotes and cleans text so that parse_attributes can take it
 * apart again.
 */
#include "formats/m3u_format.hpp"

#include <charconv>
#include <optional>

#include "formats/format_table.hpp"
#include "formats/ipv4.hpp"
#include "formats/unwritten.hpp"
#include "selvane/core/utf.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::CChannel;

// A PID that names no stream (the null packets'): M3U does not carry PIDs,
// but the channel's kind depends on a video PID or an audio stream, and the
// engine finds the real ones in the stream when it plays the channel.
constexpr std::uint16_t unknown_pid = 0x1FFF;

// Attribute values are quoted and cannot quote a quote; the title after the
// comma is free text to the end of the line.
std::string attribute(std::string value) {
  // Without this a title such as Film "X" would end its own value at the inner quote when read
  // back; it is written as Film 'X'.
  for (char& c : value)
    if (c == '"') c = '\'';
  return value;
}

// A break inside a name would split the entry, and the reader would take the second half for a
// line of its own, even for a URL. A CR LF pair becomes two spaces.
std::string one_line(std::string value) {
  for (char& c : value)
    if (c == '\n' || c == '\r') c = ' ';
  return value;
}

bool is_radio(const CChannel& c) { return c.GetChannelType() == SelvaneEngine::EChannelType::Radio; }

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 text pass through
// unharmed.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

std::string at_line(std::size_t line_number) { return std::string("line ").append(std::to_string(line_number)); }

using attribute_list = std::vector<std::pair<std::string, std::string>>;

struct extinf {
  std::string duration;
  attribute_list attributes;  // keys in lower case
  std::string title;
  // Returns the first match when a key is repeated. The key has to be given in lower case. An
  // attribute with an empty value yields an empty string, not nullopt, and channel_of relies on
  // the difference.
  [[nodiscard]] std::optional<std::string> get(std::string_view key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return v;
    return std::nullopt;
  }
};

// ` key="value" key=value ...` from `i` up to the end or to the first comma
// outside a value, where `i` is left; false when a value's quote is not
// closed.
bool parse_attributes(std::string_view line, std::size_t& i, attribute_list& out) {
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == ',') return true;
    const std::size_t equals = line.find('=', i);
    // A word with no = anywhere after it cannot be an attribute, and the whole line counts as
    // malformed.
    if (equals == std::string_view::npos) return false;
    std::string key = lowered(line.substr(i, equals - i));
    if (equals + 1 < line.size() && line[equals + 1] == '"') {
      const std::size_t close = line.find('"', equals + 2);
      if (close == std::string_view::npos) return false;
      // In a="bc" the = is at 1 and the closing quote at 5, so the value is the 5 - 1 - 2 = 2
      // characters from 3 on. Commas and spaces between the quotes belong to the value.
      out.emplace_back(std::move(key), std::string(line.substr(equals + 2, close - equals - 2)));
      i = close + 1;
    } else {
      // Some playlists leave simple values unquoted: tvg-chno=5.
      std::size_t end = equals + 1;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',') ++end;
      // The space, tab or comma that ended the value is not consumed; the top of the loop needs to
      // see the comma to stop there.
      out.emplace_back(std::move(key), std::string(line.substr(equals + 1, end - equals - 1)));
      i = end;
    }
  }
}

// "#EXTINF:<duration> key="value" ...,<title>"; the title begins at the
// first comma after the last attribute's closing quote, so it keeps its
// own commas.
std::optional<extinf> parse_extinf(std::string_view line) {
  // The caller has already matched these 8 characters; on a shorter line this call would be
  // undefined.
  line.remove_prefix(8);  // "#EXTINF:"
  extinf out;
  std::size_t i = 0;
  while (i < line.size() && line[i] != ' ' && line[i] != ',') ++i;
  out.duration = std::string(line.substr(0, i));
  // Reaching the end without a comma means there is no title part, which is malformed as well. An
  // empty title after the comma is accepted, and channel_of finds another name.
  if (!parse_attributes(line, i, out.attributes) || i >= line.size()) return std::nullopt;
  // For -1 tvg-chno="5",News, late the scan stops at the comma after the quote, so the title is
  // "News, late".
  out.title = std::string(line.substr(i + 1));
  return out;
}

struct endpoint {
  SelvaneEngine::CIP group;
  std::uint16_t port = 0;
  std::string source;
  bool rtp = false;
};

// Takes digits only, over the whole text: from_chars reads no sign or leading space into an
// unsigned type, "80x" stops early, and a number too large for 32 bits sets the error. With max
// 65535, "65536" is refused by the last test.
std::optional<std::uint32_t> whole_number(std::string_view text, std::uint32_t max) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > max) return std::nullopt;
  return value;
}

// udp://[source@]group:port or rtp://..., the scheme in any case; an error
// message otherwise.
std::optional<endpoint> parse_url(std::string_view url, std::string& why) {
  const std::size_t scheme_end = url.find("://");
  // A URL without "://" gets an empty scheme and fails the next test, so the position is not used
  // further down unless it was found.
  const std::string scheme = scheme_end == std::string_view::npos ? "" : lowered(url.substr(0, scheme_end));
  if (scheme != "udp" && scheme != "rtp") {
    why = "the channel record holds only udp:// or rtp:// multicast addresses";
    return std::nullopt;
  }
  std::string_view rest = url.substr(scheme_end + 3);
  endpoint out;
  out.rtp = scheme == "rtp";
  if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
    out.source = std::string(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  const std::size_t colon = rest.rfind(':');
  const auto port = colon == std::string_view::npos ? std::nullopt : whole_number(rest.substr(colon + 1), 65535);
  // The order of the tests matters: a missing colon leaves `port` empty, which ends the condition
  // before the port is dereferenced or the text is cut at the colon. Text after the port, such as
  // a path, fails too, because whole_number wants digits to the end.
  if (!port || *port == 0 || !dotted_ipv4(rest.substr(0, colon), out.group)) {
    why = "not group:port with a dotted IPv4 group (octets 0 to 255) and a port (1 to 65535)";
    return std::nullopt;
  }
  out.port = static_cast<std::uint16_t>(*port);
  return out;
}

std::string address_of(const endpoint& where) {
  return utf16_to_utf8(where.group.IpToString()).append(":").append(std::to_string(where.port));
}

// What lies between an entry's URL and the one before it.
struct pending_entry {
  std::optional<extinf> info;
  // Counted from 1; it has a meaning only while `info` is set.
  std::size_t info_line = 0;
  bool broken = false;  // a malformed #EXTINF: its URL goes with it
  std::vector<std::pair<std::size_t, std::string>> groups;   // #EXTGRP, by line
  std::vector<std::pair<std::size_t, std::string>> options;  // #EXTVLCOPT, by line
  std::vector<std::pair<std::size_t, std::string>> unknown;  // other directives, by line
};

constexpr std::string_view no_place = ", the channel record has no place for them";

// The kind of loss of an attribute the record has no field for; the known
// ones each name their own.
std::string attribute_loss(std::string_view key) {
  // The kind is a fixed text without the attribute's value, which the caller puts in the place
  // instead. catchup-days and catchup-source thus come under one kind.
  std::string kind;
  if (key == "tvg-id" || key == "tvg-logo") {
    kind.append(key).append(" values not kept");
  } else if (key.starts_with("catchup")) {
    kind.append("catchup attributes not kept");
  } else if (key == "url-tvg" || key == "x-tvg-url") {
    kind.append("url-tvg guide addresses not kept");
  } else {
    return "attributes the tool does not know not kept";
  }
  return kind.append(no_place);
}

// Expects the provider that channel_of settled on, so that a group which did become the provider
// is not reported as lost.
void report_unkept(const pending_entry& entry, const std::string& provider_source, loss_report& losses) {
  const std::size_t line = entry.info ? entry.info_line : 0;
  if (entry.info) {
    const extinf& info = *entry.info;
    for (const auto& [key, value] : info.attributes) {
      // These four keys are the ones channel_of uses. A key it starts to read has to be added
      // here, or its value would be reported as lost although it was kept.
      if (key == "tvg-chno" || key == "tvg-name" || key == "group-title" || key == "radio") continue;
      losses.add(attribute_loss(key), at_line(line).append(" ").append(key).append("=").append(value));
    }
    // Compared as text: -1, which the writer itself puts out, and 0 pass without a report, while
    // 120 is reported.
    if (info.duration != "-1" && info.duration != "0")
      losses.add(std::string("#EXTINF durations not kept").append(no_place),
                 at_line(line).append(" ").append(info.duration));
  }
  // With group-title="News", a line #EXTGRP:Sport is reported and #EXTGRP:News is not.
  for (const auto& [group_line, group] : entry.groups)
    if (group != provider_source)
      losses.add("#EXTGRP groups not kept, the record has one provider (group-title, else the first #EXTGRP)",
                 at_line(group_line).append(" ").append(group));
  for (const auto& [option_line, option] : entry.options)
    losses.add(std::string("#EXTVLCOPT options not kept").append(no_place),
               at_line(option_line).append(" ").append(option));
  for (const auto& [unknown_line, text] : entry.unknown)
    losses.add("directives the tool does not know not kept", at_line(unknown_line).append(" ").append(text));
}

std::shared_ptr<CChannel> channel_of(const pending_entry& entry, const endpoint& where, std::size_t url_line,
                                     loss_report& losses) {
  // A URL without #EXTINF gets an empty one, so the lookups below need no special case. Messages
  // then name the URL's line instead.
  const extinf info = entry.info.value_or(extinf{});
  const std::size_t line_number = entry.info ? entry.info_line : url_line;
  auto c = std::make_shared<CChannel>();
  c->m_ID.m_DevID.m_Type = SelvaneEngine::ETunerTypes::IPTV;
  c->m_ID.m_MulticastGroup = where.group;
  c->m_Port = where.port;
  if (where.rtp) c->m_Tag = rtp_tag;
  std::string name = info.title;
  if (name.empty()) name = info.get("tvg-name").value_or("");
  // A bare URL is still a channel the user has to find in a list.
  if (name.empty()) name = address_of(where);
  c->m_Caption = utf8_to_utf16(name);
  c->m_ServiceLabel = utf8_to_utf16(info.get("tvg-name").value_or(name));
  std::string provider = info.get("group-title").value_or("");
  // Tests whether group-title is present, not whether it has text: group-title="" still wins over
  // #EXTGRP and leaves the provider empty.
  if (!info.get("group-title") && !entry.groups.empty()) provider = entry.groups.front().second;
  c->m_ProviderLabel = utf8_to_utf16(provider);
  report_unkept(entry, provider, losses);
  if (const auto number = info.get("tvg-chno")) {
    // The sign is taken off first because whole_number reads none. A magnitude of at most
    // 2147483647 can be negated without overflowing 32 bits. For "-12" the digits give 12 and the
    // number becomes -12; "--5" is refused at its second sign.
    const bool negative = !number->empty() && (*number)[0] == '-';
    const auto value =
        whole_number(negative ? std::string_view(*number).substr(1) : std::string_view(*number), 0x7FFFFFFF);
    if (value) {
      c->m_ChannelNumber = negative ? -static_cast<std::int32_t>(*value) : static_cast<std::int32_t>(*value);
    } else {
      losses.add("tvg-chno values that are not a number left at 0", at_line(line_number).append(" ").append(*number));
    }
  }
  // A stream array with one audio stream: without one the channel would
  // count as neither TV nor radio.
  SelvaneEngine::CChannelLngStream audio;
  audio.m_StreamType = SelvaneEngine::EStreamTypes::EST_AUDIO;
  audio.m_Pid = static_cast<std::int16_t>(unknown_pid);
  c->m_LngStreams = std::make_shared<CChannel::LngStreamArray>(1, audio);
  c->m_CurrentAudio = 0;
  // The value has to be exactly "true", as write_m3u_entries writes it; with any other value, or
  // none, the channel gets the placeholder video PID and counts as TV.
  if (info.get("radio") != "true") c->m_VideoPID = unknown_pid;
  return c;
}

// The #EXTM3U line's attributes are the playlist's, none of them a field
// of a channel.
void report_playlist_attributes(std::string_view line, std::size_t line_number, loss_report& losses) {
  attribute_list attributes;
  // Starts behind the tag the caller has matched. Unlike #EXTINF, this line needs no comma, so
  // reaching the end is a success.
  std::size_t i = 7;  // "#EXTM3U"
  if (!parse_attributes(line, i, attributes)) {
    losses.add("#EXTM3U attributes not read, a malformed #EXTM3U line", at_line(line_number));
    return;
  }
  for (const auto& [key, value] : attributes)
    losses.add(attribute_loss(key), at_line(line_number).append(" ").append(key).append("=").append(value));
}

ChFormat::ChannelList read_m3u(const std::string& file, conversion& how) {
  const std::string input = read_input(file);
  std::string_view text = input;
  // With the byte order mark left in place the first line would not begin with # and would be
  // taken for a URL.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  ChFormat::ChannelList channels;
  pending_entry entry;
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before empty lines and comments are passed over, so the numbers match the file as an
    // editor shows it.
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (line.starts_with("#EXTINF:")) {
        // A second #EXTINF before any URL replaces the first and also clears or sets `broken`
        // anew; the groups and options gathered so far stay.
        entry.info = parse_extinf(line);
        entry.info_line = line_number;
        entry.broken = !entry.info;
        if (entry.broken) how.losses.add("entries skipped, a malformed #EXTINF line", at_line(line_number));
      } else if (line.starts_with("#EXTM3U")) {
        report_playlist_attributes(line, line_number, how.losses);
      } else if (line.starts_with("#EXTGRP:")) {
        entry.groups.emplace_back(line_number, std::string(line.substr(8)));
      } else if (line.starts_with("#EXTVLCOPT:")) {
        entry.options.emplace_back(line_number, std::string(line.substr(11)));
      } else if (line.starts_with("#EXT") || line.starts_with("#KODIPROP:")) {
        entry.unknown.emplace_back(line_number, std::string(line));
      }
      continue;  // anything else after a # is a comment
    }
    // The loss was reported at the #EXTINF line, so the URL is dropped without a second report,
    // together with what was gathered for it.
    if (entry.broken) {
      entry = pending_entry{};
      continue;
    }
    std::string why;
    const auto where = parse_url(line, why);
    if (!where) {
      how.losses.add("entries skipped, " + why, at_line(line_number).append(" ").append(line));
    } else {
      if (!where->source.empty())
        how.losses.add("source addresses not kept, the channel record has no place for them",
                       at_line(line_number).append(" ").append(where->source));
      channels.push_back(channel_of(entry, *where, line_number, how.losses));
    }
    // Done after a refused URL too; otherwise its name and groups would pass to the next channel.
    entry = pending_entry{};
  }
  return channels;
}

void write_m3u(const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
  std::vector<m3u_entry> entries;
  // The entries hold plain pointers into `channels`, which keeps the objects alive for the whole
  // call.
  for (const auto& c : channels) entries.push_back({c.get(), utf8_text(c->m_ProviderLabel)});
  std::size_t left_out = 0;
  write_m3u_entries(entries, how.rtp, left_out, out);
  namespace field = unwritten;
  for (const auto& c : channels) {
    // The same test by which write_m3u_entries skips a channel, so the report agrees with
    // `left_out`. Such a channel gets this one loss and none for its single fields.
    if (c->m_ID.m_MulticastGroup.m_Value == 0) {
      how.losses.add("channels without a multicast group have no M3U entry", channel_place(c->m_Caption));
      continue;
    }
    report_unwritten(*c,
                     {field::service_labels, field::network_names, field::ids, field::video_pids, field::audio_streams,
                      field::other_streams, field::service_pids, field::avc_flags, field::scrambled_flags},
                     "a playlist", how.losses);
  }
  how.written = channels.size() - left_out;
}

}  // namespace

void write_m3u_entries(const std::vector<m3u_entry>& entries, bool rtp, std::size_t& left_out, text_sink& out) {
  out.append("#EXTM3U\n");
  // Set here rather than added to, so the caller gets the count of this call alone.
  left_out = 0;
  for (const auto& [channel, group] : entries) {
    if (channel->m_ID.m_MulticastGroup.m_Value == 0) {
      ++left_out;
      continue;
    }
    // Line breaks go first, for both uses of the name. The title after the comma keeps its double
    // quotes, since it is read to the end of the line; only the attribute values have them
    // replaced.
    const std::string name = one_line(utf8_text(channel->m_Caption));
    out += "#EXTINF:-1 tvg-chno=\"" + std::to_string(channel->m_ChannelNumber) + "\" tvg-name=\"" + attribute(name) +
           "\" group-title=\"" + attribute(one_line(group)) + "\"";
    if (is_radio(*channel)) out += " radio=\"true\"";
    out += "," + name + "\n";
    out += std::string(rtp || read_from_rtp(*channel) ? "rtp" : "udp") + "://@" +
           utf16_to_utf8(channel->m_ID.m_MulticastGroup.IpToString()) + ":" + std::to_string(channel->m_Port & 0xFFFF) +
           "\n";
  }
}

// For formats that store no scheme; write_m3u does not call it, as it writes the scheme with each
// URL. The index counts from 0, like the "channel N" in the JSON reader's messages.
void report_rtp_schemes(const ChFormat::ChannelList& channels, loss_report& losses) {
  for (std::size_t i = 0; i < channels.size(); ++i)
    if (read_from_rtp(*channels[i]))
      losses.add("rtp:// schemes not kept, the channel record cannot tell rtp:// from udp://",
                 std::string("channel ")
                     .append(std::to_string(i))
                     .append(" [")
                     .append(utf8_text(channels[i]->m_Caption))
                     .append("]"));
}

// Both extensions share one reader, which takes the text as UTF-8 in either case.
const channel_format m3u_format = {"m3u", "extended M3U playlist of the IPTV channels", {".m3u", ".m3u8"}, read_m3u,
                                   write_m3u};

}  // namespace selvane::tool
