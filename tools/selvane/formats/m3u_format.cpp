#include "formats/m3u_format.hpp"

#include <charconv>
#include <optional>

#include "formats/format_table.hpp"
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
  for (char& c : value)
    if (c == '"') c = '\'';
  return value;
}

std::string one_line(std::string value) {
  for (char& c : value)
    if (c == '\n' || c == '\r') c = ' ';
  return value;
}

bool is_radio(const CChannel& c) { return c.GetChannelType() == SelvaneEngine::EChannelType::Radio; }

struct extinf {
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string title;
  [[nodiscard]] std::optional<std::string> get(std::string_view key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return v;
    return std::nullopt;
  }
};

// "#EXTINF:<duration> key="value" ...,<title>"; the title begins at the
// first comma after the last attribute's closing quote, so it keeps its
// own commas.
std::optional<extinf> parse_extinf(std::string_view line) {
  line.remove_prefix(8);  // "#EXTINF:"
  extinf out;
  std::size_t i = 0;
  while (i < line.size() && line[i] != ' ' && line[i] != ',') ++i;  // duration
  for (;;) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) return std::nullopt;
    if (line[i] == ',') {
      out.title = std::string(line.substr(i + 1));
      return out;
    }
    const std::size_t equals = line.find('=', i);
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string key(line.substr(i, equals - i));
    if (equals + 1 < line.size() && line[equals + 1] == '"') {
      const std::size_t close = line.find('"', equals + 2);
      if (close == std::string_view::npos) return std::nullopt;
      out.attributes.emplace_back(key, std::string(line.substr(equals + 2, close - equals - 2)));
      i = close + 1;
    } else {
      // Some playlists leave simple values unquoted: tvg-chno=5.
      std::size_t end = equals + 1;
      while (end < line.size() && line[end] != ' ' && line[end] != ',') ++end;
      out.attributes.emplace_back(key, std::string(line.substr(equals + 1, end - equals - 1)));
      i = end;
    }
  }
}

struct endpoint {
  SelvaneEngine::CIP group;
  std::uint16_t port = 0;
  std::string source;
};

std::optional<std::uint32_t> whole_number(std::string_view text, std::uint32_t max) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > max) return std::nullopt;
  return value;
}

bool dotted_quad(std::string_view text, SelvaneEngine::CIP& ip) {
  std::uint8_t octets[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = i < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return false;
    const auto octet = whole_number(text.substr(0, dot), 255);
    if (!octet) return false;
    octets[i] = static_cast<std::uint8_t>(*octet);
    text.remove_prefix(i < 3 ? dot + 1 : dot);
  }
  ip.FromBytes(octets);
  return true;
}

// udp://[source@]group:port or rtp://...; an error message otherwise.
std::optional<endpoint> parse_url(std::string_view url, std::string& why) {
  const std::size_t scheme_end = url.find("://");
  const std::string scheme = scheme_end == std::string_view::npos ? "" : std::string(url.substr(0, scheme_end));
  if (scheme != "udp" && scheme != "rtp") {
    why = "the channel record holds only udp:// or rtp:// multicast addresses";
    return std::nullopt;
  }
  std::string_view rest = url.substr(scheme_end + 3);
  endpoint out;
  if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
    out.source = std::string(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  const std::size_t colon = rest.rfind(':');
  const auto port = colon == std::string_view::npos ? std::nullopt : whole_number(rest.substr(colon + 1), 65535);
  if (!port || *port == 0 || !dotted_quad(rest.substr(0, colon), out.group)) {
    why = "not group:port with a dotted IPv4 group and a port";
    return std::nullopt;
  }
  out.port = static_cast<std::uint16_t>(*port);
  return out;
}

std::shared_ptr<CChannel> channel_of(const extinf& info, const endpoint& where, std::size_t line_number,
                                     loss_report& losses) {
  auto c = std::make_shared<CChannel>();
  c->m_ID.m_DevID.m_Type = SelvaneEngine::ETunerTypes::IPTV;
  c->m_ID.m_MulticastGroup = where.group;
  c->m_Port = where.port;
  std::string name = info.title;
  if (name.empty()) name = info.get("tvg-name").value_or("");
  c->m_Caption = utf8_to_utf16(name);
  c->m_ServiceLabel = utf8_to_utf16(info.get("tvg-name").value_or(name));
  c->m_ProviderLabel = utf8_to_utf16(info.get("group-title").value_or(""));
  if (const auto number = info.get("tvg-chno")) {
    const bool negative = !number->empty() && (*number)[0] == '-';
    const auto value = whole_number(negative ? std::string_view(*number).substr(1) : std::string_view(*number), 0x7FFFFFFF);
    if (value) {
      c->m_ChannelNumber = negative ? -static_cast<std::int32_t>(*value) : static_cast<std::int32_t>(*value);
    } else {
      losses.add("tvg-chno values that are not a number left at 0", "line " + std::to_string(line_number) + " " + *number);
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

ChFormat::ChannelList read_m3u(const std::string& file, conversion& how) {
  std::string text = read_input(file);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  ChFormat::ChannelList channels;
  std::optional<extinf> pending;
  std::size_t pending_line = 0;
  bool broken_entry = false;  // the URL of a malformed entry goes with it
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.starts_with("#EXTINF:")) {
      pending = parse_extinf(line);
      pending_line = line_number;
      broken_entry = !pending;
      if (broken_entry) how.losses.add("entries skipped, a malformed #EXTINF line", "line " + std::to_string(line_number));
      continue;
    }
    if (line[0] == '#') continue;
    if (broken_entry) {
      broken_entry = false;
      continue;
    }
    std::string why;
    const auto where = parse_url(line, why);
    if (!where) {
      how.losses.add("entries skipped, " + why, "line " + std::to_string(line_number) + " " + line);
    } else {
      const extinf info = pending.value_or(extinf{});
      if (!where->source.empty())
        how.losses.add("source addresses not kept, the channel record has no place for them",
                       "line " + std::to_string(line_number) + " " + where->source);
      channels.push_back(channel_of(info, *where, pending ? pending_line : line_number, how.losses));
    }
    pending.reset();
  }
  return channels;
}

std::string write_m3u(const ChFormat::ChannelList& channels, conversion& how) {
  std::vector<m3u_entry> entries;
  for (const auto& c : channels) entries.push_back({c.get(), utf8_text(c->m_ProviderLabel)});
  std::size_t left_out = 0;
  std::string text = m3u_text(entries, how.rtp, left_out);
  for (const auto& c : channels)
    if (c->m_ID.m_MulticastGroup.m_Value == 0)
      how.losses.add("channels without a multicast group have no M3U entry", channel_place(c->m_Caption));
  how.written = channels.size() - left_out;
  return text;
}

}  // namespace

std::string m3u_text(const std::vector<m3u_entry>& entries, bool rtp, std::size_t& left_out) {
  std::string out = "#EXTM3U\n";
  left_out = 0;
  for (const auto& [channel, group] : entries) {
    if (channel->m_ID.m_MulticastGroup.m_Value == 0) {
      ++left_out;
      continue;
    }
    const std::string name = one_line(utf8_text(channel->m_Caption));
    out += "#EXTINF:-1 tvg-chno=\"" + std::to_string(channel->m_ChannelNumber) + "\" tvg-name=\"" + attribute(name) +
           "\" group-title=\"" + attribute(one_line(group)) + "\"";
    if (is_radio(*channel)) out += " radio=\"true\"";
    out += "," + name + "\n";
    out += std::string(rtp ? "rtp" : "udp") + "://@" + utf16_to_utf8(channel->m_ID.m_MulticastGroup.IpToString()) +
           ":" + std::to_string(channel->m_Port & 0xFFFF) + "\n";
  }
  return out;
}

const channel_format m3u_format = {"m3u", "extended M3U playlist of the IPTV channels", {".m3u", ".m3u8"}, read_m3u,
                                   write_m3u};

}  // namespace selvane::tool
