// SPDX-License-Identifier: MIT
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

// Calls `each(key, value)` for the attributes ` key="value" key=value ...`
// of `line` from `i` up to the end or to the first comma outside a value,
// where `i` is left, keys in lower case; false when a value's quote is not
// closed. Attributes are read where they stand each time they are needed,
// so a line of many is never held twice.
template <class Each>
bool each_attribute(std::string_view line, std::size_t& i, Each each) {
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == ',') return true;
    const std::size_t equals = line.find('=', i);
    if (equals == std::string_view::npos) return false;
    const std::string key = lowered(line.substr(i, equals - i));
    if (equals + 1 < line.size() && line[equals + 1] == '"') {
      const std::size_t close = line.find('"', equals + 2);
      if (close == std::string_view::npos) return false;
      each(key, line.substr(equals + 2, close - equals - 2));
      i = close + 1;
    } else {
      // Some playlists leave simple values unquoted: tvg-chno=5.
      std::size_t end = equals + 1;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',') ++end;
      each(key, line.substr(equals + 1, end - equals - 1));
      i = end;
    }
  }
}

constexpr auto no_attribute = [](const std::string&, std::string_view) {};

// "#EXTINF:<duration> key="value" ...,<title>"; the title begins at the
// first comma after the last attribute's closing quote, so it keeps its
// own commas. Its parts are views of the line, which the playlist's text
// holds.
struct extinf {
  std::string_view line;  // after "#EXTINF:"
  std::string_view duration;
  std::size_t attributes = 0;  // where they begin in `line`
  std::string_view title;

  template <class Each>
  void each(Each e) const {
    std::size_t i = attributes;
    each_attribute(line, i, e);
  }
  [[nodiscard]] std::optional<std::string> get(std::string_view key) const {
    std::optional<std::string> found;
    each([&](const std::string& k, std::string_view v) {
      if (!found && k == key) found = std::string(v);
    });
    return found;
  }
};

std::optional<extinf> parse_extinf(std::string_view line) {
  line.remove_prefix(8);  // "#EXTINF:"
  extinf out;
  out.line = line;
  std::size_t i = 0;
  while (i < line.size() && line[i] != ' ' && line[i] != ',') ++i;
  out.duration = line.substr(0, i);
  out.attributes = i;
  if (!each_attribute(line, i, no_attribute) || i >= line.size()) return std::nullopt;
  out.title = line.substr(i + 1);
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

// An attribute the tool knows has no field; one it does not know may
// say anything.
outcome attribute_outcome(std::string_view key) {
  return attribute_loss(key) == "attributes the tool does not know not kept" ? outcome::lost : outcome::no_place;
}

// What a line of a playlist is.
enum class line_kind { blank, info, playlist, group, option, directive, comment, url };

line_kind kind_of(std::string_view line) {
  if (line.empty()) return line_kind::blank;
  if (line[0] != '#') return line_kind::url;
  if (line.starts_with("#EXTINF:")) return line_kind::info;
  if (line.starts_with("#EXTM3U")) return line_kind::playlist;
  if (line.starts_with("#EXTGRP:")) return line_kind::group;
  if (line.starts_with("#EXTVLCOPT:")) return line_kind::option;
  if (line.starts_with("#EXT") || line.starts_with("#KODIPROP:")) return line_kind::directive;
  return line_kind::comment;  // anything else after a # is a comment
}

// Calls `each(number, line)` for the lines of `text` from `start` to `end`,
// numbered from `number`, without their line breaks.
template <class Each>
void each_line(std::string_view text, std::size_t start, std::size_t end, std::size_t number, Each each) {
  while (start < end) {
    std::size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos || stop > end) stop = end;
    std::string_view line = text.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(number++, line);
    start = stop + 1;
  }
}

// What lies between an entry's URL and the one before it: the lines
// themselves stay in the playlist's text and are read from there again
// when the URL comes, so a thousand directives before one URL hold nothing.
struct pending_entry {
  std::optional<extinf> info;
  std::size_t info_line = 0;
  bool broken = false;       // a malformed #EXTINF: its URL goes with it
  std::size_t start = 0;     // where its first line begins in the text
  std::size_t end = 0;       // where its URL begins
  std::size_t first_line = 1;
  std::string_view text;

  // Calls `each(number, text)` for the lines of the kind, in order, with
  // what follows the directive's name (the whole line for the directives
  // the tool does not know).
  template <class Each>
  void each_of(line_kind kind, Each each) const {
    each_line(text, start, end, first_line, [&](std::size_t number, std::string_view line) {
      if (kind_of(line) != kind) return;
      if (kind == line_kind::group) line.remove_prefix(8);
      if (kind == line_kind::option) line.remove_prefix(11);
      each(number, line);
    });
  }
  [[nodiscard]] std::optional<std::string> first_group() const {
    std::optional<std::string> first;
    each_of(line_kind::group, [&](std::size_t, std::string_view group) {
      if (!first) first = std::string(group);
    });
    return first;
  }
};

void report_unkept(const pending_entry& entry, const std::string& provider_source, loss_report& losses) {
  const std::size_t line = entry.info ? entry.info_line : 0;
  if (entry.info) {
    const extinf& info = *entry.info;
    info.each([&](const std::string& key, std::string_view value) {
      if (key == "tvg-chno" || key == "tvg-name" || key == "group-title" || key == "radio") return;
      losses.add(attribute_loss(key), at_line(line).append(" ").append(key).append("=").append(value),
                 attribute_outcome(key));
    });
    if (info.duration != "-1" && info.duration != "0")
      losses.add(std::string("#EXTINF durations not kept").append(no_place),
                 at_line(line).append(" ").append(info.duration), outcome::no_place);
  }
  entry.each_of(line_kind::group, [&](std::size_t group_line, std::string_view group) {
    if (group != provider_source)
      losses.add("#EXTGRP groups not kept, the record has one provider (group-title, else the first #EXTGRP)",
                 at_line(group_line).append(" ").append(group), outcome::no_place);
  });
  entry.each_of(line_kind::option, [&](std::size_t option_line, std::string_view option) {
    losses.add(std::string("#EXTVLCOPT options not kept").append(no_place),
               at_line(option_line).append(" ").append(option), outcome::no_place);
  });
  entry.each_of(line_kind::directive, [&](std::size_t unknown_line, std::string_view text) {
    losses.add("directives the tool does not know not kept", at_line(unknown_line).append(" ").append(text));
  });
}

std::shared_ptr<CChannel> channel_of(const pending_entry& entry, const endpoint& where, std::size_t url_line,
                                     loss_report& losses) {
  const extinf info = entry.info.value_or(extinf{});
  const std::size_t line_number = entry.info ? entry.info_line : url_line;
  auto c = std::make_shared<CChannel>();
  c->m_ID.m_DevID.m_Type = SelvaneEngine::ETunerTypes::IPTV;
  c->m_ID.m_MulticastGroup = where.group;
  c->m_Port = where.port;
  if (where.rtp) c->m_Tag = rtp_tag;
  std::string name(info.title);
  if (name.empty()) name = info.get("tvg-name").value_or("");
  // A bare URL is still a channel the user has to find in a list.
  if (name.empty()) name = address_of(where);
  c->m_Caption = utf8_to_utf16(name);
  c->m_ServiceLabel = utf8_to_utf16(info.get("tvg-name").value_or(name));
  const std::optional<std::string> group_title = info.get("group-title");
  const std::string provider = group_title ? *group_title : entry.first_group().value_or("");
  c->m_ProviderLabel = utf8_to_utf16(provider);
  report_unkept(entry, provider, losses);
  if (const auto number = info.get("tvg-chno")) {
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
  if (info.get("radio") != "true") c->m_VideoPID = unknown_pid;
  return c;
}

// The #EXTM3U line's attributes are the playlist's, none of them a field
// of a channel.
void report_playlist_attributes(std::string_view line, std::size_t line_number, loss_report& losses) {
  std::size_t i = 7;  // "#EXTM3U"
  if (!each_attribute(line, i, no_attribute)) {
    losses.add("#EXTM3U attributes not read, a malformed #EXTM3U line", at_line(line_number));
    return;
  }
  i = 7;
  each_attribute(line, i, [&](const std::string& key, std::string_view value) {
    losses.add(attribute_loss(key), at_line(line_number).append(" ").append(key).append("=").append(value),
               attribute_outcome(key));
  });
}

ChFormat::ChannelList read_m3u(const std::string& file, conversion& how) {
  const std::string input = read_input(file);
  std::string_view text = input;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  ChFormat::ChannelList channels;
  const auto next_entry = [&](std::size_t start, std::size_t first_line) {
    pending_entry entry;
    entry.text = text;
    entry.start = start;
    entry.first_line = first_line;
    return entry;
  };
  pending_entry entry = next_entry(0, 1);
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t line_start = start;
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const line_kind kind = kind_of(line);
    if (kind == line_kind::info) {
      entry.info = parse_extinf(line);
      entry.info_line = line_number;
      entry.broken = !entry.info;
      if (entry.broken) how.losses.add("entries skipped, a malformed #EXTINF line", at_line(line_number));
    } else if (kind == line_kind::playlist) {
      report_playlist_attributes(line, line_number, how.losses);
    }
    if (kind != line_kind::url) continue;
    if (entry.broken) {
      entry = next_entry(start, line_number + 1);
      continue;
    }
    entry.end = line_start;
    std::string why;
    const auto where = parse_url(line, why);
    if (!where) {
      how.losses.add("entries skipped, " + why, at_line(line_number).append(" ").append(line));
    } else {
      if (!where->source.empty())
        how.losses.add("source addresses not kept, the channel record has no place for them",
                       at_line(line_number).append(" ").append(where->source), outcome::no_place);
      channels.push_back(channel_of(entry, *where, line_number, how.losses));
    }
    entry = next_entry(start, line_number + 1);
  }
  return channels;
}

void write_m3u(const ChFormat::ChannelList& channels, conversion& how, text_sink& out) {
  std::vector<m3u_entry> entries;
  for (const auto& c : channels) entries.push_back({c.get(), utf8_text(c->m_ProviderLabel)});
  std::size_t left_out = 0;
  write_m3u_entries(entries, how.rtp, left_out, out);
  namespace field = unwritten;
  for (const auto& c : channels) {
    if (c->m_ID.m_MulticastGroup.m_Value == 0) {
      how.losses.add("channels without a multicast group have no M3U entry", channel_place(c->m_Caption));
      continue;
    }
    if (utf8_text(c->m_Caption).find('"') != std::string::npos ||
        utf8_text(c->m_ProviderLabel).find('"') != std::string::npos)
      how.losses.add("names and groups with '\"' written with ' in tvg-name and group-title, an attribute cannot "
                     "hold '\"'",
                     channel_place(c->m_Caption));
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
  left_out = 0;
  for (const auto& [channel, group] : entries) {
    if (channel->m_ID.m_MulticastGroup.m_Value == 0) {
      ++left_out;
      continue;
    }
    const std::string name = one_line(utf8_text(channel->m_Caption));
    // 0 is no number: a playlist entry without one says nothing.
    out += "#EXTINF:-1";
    if (channel->m_ChannelNumber != 0) out += " tvg-chno=\"" + std::to_string(channel->m_ChannelNumber) + "\"";
    out += " tvg-name=\"" + attribute(name) + "\" group-title=\"" + attribute(one_line(group)) + "\"";
    if (is_radio(*channel)) out += " radio=\"true\"";
    out += "," + name + "\n";
    out += std::string(rtp || read_from_rtp(*channel) ? "rtp" : "udp") + "://@" +
           utf16_to_utf8(channel->m_ID.m_MulticastGroup.IpToString()) + ":" + std::to_string(channel->m_Port & 0xFFFF) +
           "\n";
  }
}

void report_rtp_schemes(const ChFormat::ChannelList& channels, loss_report& losses) {
  for (std::size_t i = 0; i < channels.size(); ++i)
    if (read_from_rtp(*channels[i]))
      losses.add("rtp:// schemes not kept, the channel record cannot tell rtp:// from udp://",
                 std::string("channel ")
                     .append(std::to_string(i))
                     .append(" [")
                     .append(utf8_text(channels[i]->m_Caption))
                     .append("]"),
                 outcome::no_place);
}

// Both extensions share one reader, which takes the text as UTF-8 in either case.
const channel_format m3u_format = {"m3u", "extended M3U playlist of the IPTV channels", {".m3u", ".m3u8"}, read_m3u,
                                   write_m3u};

}  // namespace selvane::tool
