// SPDX-License-Identifier: MIT
#include "xmltv.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>

#include "selvane/core/utf.hpp"
#include "selvane/model/channel.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::ETunerTypes;

// A tick is 100 ns. The last second of year 9999 is about 3.2e11, so seconds times this factor
// stay near 3.2e18 and fit in 64 bits.
constexpr std::int64_t ticks_per_second = 10'000'000;

// Text as XML 1.0 holds it, escaped for an element's content or an
// attribute's value. What XML cannot hold is left out and counted: C0
// controls other than tab, line feed and carriage return, unpaired
// surrogates and U+FFFE/U+FFFF; DEL and the C1 controls too, which XML
// admits but tv_validate_file takes for mis-decoded windows-1252. DVB's
// own line break, U+008A, is a line feed.
struct xml_text {
  std::string text;
  std::size_t removed = 0;
};

// Goes through the UTF-16 units once and decides on whole code points. `attribute` changes only
// the double quote, the tab and the line feed, which may stand as they are in an element's
// content.
xml_text escaped(std::u16string_view text, bool attribute) {
  xml_text out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600. The extra step of `i` keeps the second half from being read again as an unpaired
      // surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      ++out.removed;
      continue;
    }
    // Has to come before the test for controls: 0x8A lies between 0x7F and 0x9F and would be
    // removed there.
    if (c == 0x8A) c = u'\n';
    const bool control = (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7F && c <= 0x9F);
    if (control || c == 0xFFFE || c == 0xFFFF) {
      ++out.removed;
      continue;
    }
    switch (c) {
      case u'&': out.text.append("&amp;"); break;
      case u'<': out.text.append("&lt;"); break;
      case u'>': out.text.append("&gt;"); break;
      // A parser turns a carriage return into a line feed, and in an
      // attribute every blank into a space, unless it stands as a reference.
      case u'\r': out.text.append("&#13;"); break;
      case u'"':
        out.text.append(attribute ? "&quot;" : "\"");
        break;
      case u'\t':
        out.text.append(attribute ? "&#9;" : "\t");
        break;
      case u'\n':
        out.text.append(attribute ? "&#10;" : "\n");
        break;
      default: append_utf8(out.text, c);
    }
  }
  return out;
}

// True for empty text as well, so callers need no separate test for it.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Seconds since 0001-01-01 00:00 of a timestamp, cut toward its past.
std::int64_t whole_seconds(const selvane::DateTime& t) {
  const std::int64_t ticks = t.ticks().count();
  // Quotient and remainder, never a negation: the lowest count has no
  // positive counterpart.
  return ticks / ticks_per_second - (ticks % ticks_per_second < 0 ? 1 : 0);
}

// A clock's offset within a day each way: the first and last day of the
// years written leave room for it, and +hhmm holds it.
constexpr std::int32_t most_offset_minutes = 24 * 60 - 1;
std::int32_t clock_offset(std::int32_t minutes) {
  return std::clamp(minutes, -most_offset_minutes, most_offset_minutes);
}

// The first second a programme may start in and the last it may end in: a
// day after the start of year 1 and a day before the end of year 9999, so
// every wall clock still reads a four-digit year.
constexpr std::int64_t first_second = 86'400;
std::int64_t last_second() {
  return whole_seconds(
      selvane::DateTime::from_civil(selvane::CivilTime{9999, 12, 31, 0, 0, 0, 0}, selvane::DateTimeKind::Utc));
}

std::string time_of_seconds(std::int64_t seconds, std::int32_t offset_minutes) {
  offset_minutes = clock_offset(offset_minutes);
  // Any second of any timestamp, on any clock: the calendar repeats every
  // 400 years, so the fields come from the second's place in its cycle and
  // the cycles count in the year, where the ticks of the second itself
  // might not fit in 64 bits.
  constexpr std::int64_t cycle = 146'097LL * 86'400;
  const std::int64_t wall = seconds + std::int64_t{offset_minutes} * 60;
  const std::int64_t cycles = wall / cycle - (wall % cycle < 0 ? 1 : 0);
  selvane::CivilTime c =
      selvane::DateTime(selvane::Ticks{(wall - cycles * cycle) * ticks_per_second}, selvane::DateTimeKind::Utc).civil();
  c.year += static_cast<std::int32_t>(cycles * 400);
  const std::int32_t off = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d %c%02d%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second, offset_minutes < 0 ? '-' : '+', off / 60 % 100, off % 60);
  return text;
}

// "[name] 2026-12-22 06:00:00 UTC": where in the guide an event is.
std::string event_place(const std::u16string& channel, std::int64_t start) {
  std::string place = channel_place(channel);
  const std::string utc = time_of_seconds(start, 0);
  // The year is what comes before the ten digits of the rest: four digits
  // in the years written, more or a sign outside them.
  const std::size_t year = utc.find(' ') - 10;
  place.append(" ")
      .append(utc.substr(0, year))
      .append("-")
      .append(utc.substr(year, 2))
      .append("-")
      .append(utc.substr(year + 2, 2))
      .append(" ")
      .append(utc.substr(year + 4, 2))
      .append(":")
      .append(utc.substr(year + 6, 2))
      .append(":")
      .append(utc.substr(year + 8, 2))
      .append(" UTC");
  return place;
}

// Once programmes_of() returns, `stop` is later than `start`, and no programme reaches past the
// start of the next one in its channel.
struct programme {
  std::int64_t start;  // whole seconds since 0001-01-01, UTC
  std::int64_t stop;
  std::string title;  // escaped
  std::string description;
};

// `source` points into the guide handed to write_xmltv(), so that guide must stay unchanged until
// the writing is done.
struct written_channel {
  const guide_channel* source;
  std::string name;  // escaped
  std::vector<programme> programmes;
};

// Works in three passes: one event per start second, then the checks on each event, then the
// cutting of overlaps. The last pass relies on the first, because distinct ascending starts are
// what leave a cut programme at least one second long.
std::vector<programme> programmes_of(const guide_channel& channel, loss_report& losses) {
  const std::int64_t last = last_second();
  // One event per start second, the first that came: the stream sends
  // events again as broadcasters repeat their tables. A stable sort keeps
  // the events of one second in the order they came.
  std::vector<const guide_event*> sorted;
  sorted.reserve(channel.events.size());
  for (const guide_event& event : channel.events) sorted.push_back(&event);
  std::stable_sort(sorted.begin(), sorted.end(), [](const guide_event* a, const guide_event* b) {
    return whole_seconds(a->start) < whole_seconds(b->start);
  });
  std::vector<const guide_event*> events;
  for (const guide_event* event : sorted) {
    // Sorting has put equal start seconds side by side, so comparing with the last event kept is
    // enough. Starts at 06:00:00.2 and 06:00:00.7 count as the same. An exact repeat is dropped
    // without an entry in the losses; only one that differs from the kept event is reported.
    const guide_event* first = events.empty() ? nullptr : events.back();
    if (first == nullptr || whole_seconds(first->start) != whole_seconds(event->start)) {
      events.push_back(event);
    } else if (first->title != event->title || first->description != event->description ||
               first->duration != event->duration) {
      losses.add("events sent again for a start time with another title, text or length: the first kept",
                 event_place(channel.name, whole_seconds(event->start)));
    }
  }

  std::vector<programme> kept;
  for (const guide_event* event : events) {
    const std::int64_t start = whole_seconds(event->start);
    // Cuts to whole seconds, so a length of 1.5 s becomes 1, and one under a second becomes 0 and
    // counts as no length.
    const std::int64_t seconds = event->duration.count() / ticks_per_second;
    if (seconds <= 0) {
      losses.add("events of no length: not written", event_place(channel.name, start));
      continue;
    }
    // Compares the length with the room left instead of adding it to the start, so a huge duration
    // cannot overflow. `start` is known to be no later than `last` by the time of the subtraction.
    if (start < first_second || start > last || seconds > last - start) {
      losses.add("events outside the years 1 to 9999: not written", event_place(channel.name, start));
      continue;
    }
    if (event->start.ticks().count() % ticks_per_second != 0)
      losses.add("start times with a fraction of a second: written to the second", event_place(channel.name, start));
    xml_text title = escaped(event->title, false);
    xml_text description = escaped(event->description, false);
    if (title.removed + description.removed != 0)
      losses.add("control characters XML cannot hold: removed from titles and descriptions",
                 event_place(channel.name, start));
    // Tested after escaping, so a title made up only of removed controls is caught here too.
    if (blank(title.text)) {
      losses.add("events without a title: not written (XMLTV needs one)", event_place(channel.name, start));
      continue;
    }
    // An empty description makes write_xmltv() leave out the desc element.
    if (blank(description.text)) description.text.clear();
    kept.push_back({start, start + seconds, std::move(title.text), std::move(description.text)});
  }
  // A guide shows one programme at a time: where the next one starts, the
  // one before it ends.
  for (std::size_t i = 1; i < kept.size(); ++i) {
    // Only events that passed the checks are compared, so a rejected one never shortens its
    // neighbour. With 20:00 to 21:00 followed by 20:45 to 21:30, the first ends at 20:45; a gap
    // between two programmes stays as it is.
    if (kept[i - 1].stop <= kept[i].start) continue;
    kept[i - 1].stop = kept[i].start;
    losses.add("programmes that overlap the next one: cut to end where it starts",
               event_place(channel.name, kept[i - 1].start));
  }
  return kept;
}

const char* kind_name(ETunerTypes type) {
  switch (type) {
    case ETunerTypes::DVB_S: return "dvb-s";
    case ETunerTypes::DVB_C: return "dvb-c";
    case ETunerTypes::DVB_T: return "dvb-t";
    case ETunerTypes::IPTV: return "iptv";
    case ETunerTypes::MPEG2: return "mpeg2";
    default: return "other";
  }
}

// ISO 639-2 codes, bibliographic and terminological, of the languages with
// a two-letter code that broadcasts are most often in.
struct language_code {
  const char* three;
  const char* two;
};
// Languages with two ISO 639-2 codes have a row for each, such as "ger" and "deu". The codes must
// be in lower case, as the lookup compares them exactly; it is linear, so the order of the rows
// does not matter.
constexpr language_code two_letter_codes[] = {
    {"alb", "sq"}, {"ara", "ar"}, {"baq", "eu"}, {"ben", "bn"}, {"bos", "bs"}, {"bul", "bg"}, {"cat", "ca"},
    {"ces", "cs"}, {"chi", "zh"}, {"cym", "cy"}, {"cze", "cs"}, {"dan", "da"}, {"deu", "de"}, {"dut", "nl"},
    {"ell", "el"}, {"eng", "en"}, {"est", "et"}, {"eus", "eu"}, {"fas", "fa"}, {"fin", "fi"}, {"fra", "fr"},
    {"fre", "fr"}, {"ger", "de"}, {"gle", "ga"}, {"glg", "gl"}, {"gre", "el"}, {"guj", "gu"}, {"heb", "he"},
    {"hin", "hi"}, {"hrv", "hr"}, {"hun", "hu"}, {"ice", "is"}, {"ind", "id"}, {"isl", "is"}, {"ita", "it"},
    {"jpn", "ja"}, {"kor", "ko"}, {"kur", "ku"}, {"lat", "la"}, {"lav", "lv"}, {"lit", "lt"}, {"ltz", "lb"},
    {"mac", "mk"}, {"mar", "mr"}, {"may", "ms"}, {"mkd", "mk"}, {"mlt", "mt"}, {"msa", "ms"}, {"nld", "nl"},
    {"nno", "nn"}, {"nob", "nb"}, {"nor", "no"}, {"pan", "pa"}, {"per", "fa"}, {"pol", "pl"}, {"por", "pt"},
    {"ron", "ro"}, {"rum", "ro"}, {"rus", "ru"}, {"slk", "sk"}, {"slo", "sk"}, {"slv", "sl"}, {"spa", "es"},
    {"sqi", "sq"}, {"srp", "sr"}, {"swe", "sv"}, {"tam", "ta"}, {"tel", "te"}, {"tha", "th"}, {"tur", "tr"},
    {"ukr", "uk"}, {"urd", "ur"}, {"vie", "vi"}, {"wel", "cy"}, {"zho", "zh"},
};

}  // namespace

std::string xmltv_time(const selvane::DateTime& utc, std::int32_t offset_minutes) {
  return time_of_seconds(whole_seconds(utc), offset_minutes);
}

std::string xmltv_channel_id(const SelvaneEngine::CChannel& channel) {
  const SelvaneEngine::CChannelID& id = channel.m_ID;
  std::string text = std::to_string(id.m_SID) + "-" + std::to_string(id.m_TID) + "-" + std::to_string(id.m_NID);
  const ETunerTypes type = id.m_DevID.m_Type;
  if (type == ETunerTypes::DVB_S) {
    const bool west = id.m_SatPosition > 1800;
    // 192 gives "19-2E", and 2985 gives 3600 - 2985 = 615, so "61-5W". The remainder keeps the
    // unsigned subtraction from wrapping for a position above 3600. Exactly 1800 counts as east.
    const unsigned tenths = west ? 3600u - (id.m_SatPosition % 3600u) : id.m_SatPosition;
    text.append(".")
        .append(std::to_string(tenths / 10))
        .append("-")
        .append(std::to_string(tenths % 10))
        .append(west ? "W" : "E");
  } else if (type == ETunerTypes::IPTV) {
    std::uint8_t group[4];
    id.m_MulticastGroup.ToBytes(group);
    text.append(".");
    for (const std::uint8_t octet : group) text.append(std::to_string(octet)).append("-");
    // The cast prints the port as a number from 0 to 65535, even if the field holds it as
    // negative.
    text.append(std::to_string(static_cast<std::uint16_t>(channel.m_Port)));
  }
  return text.append(".").append(kind_name(type));
}

// Any character other than an ASCII letter, a space included, makes the result empty. The range of
// local codes is compared as text, which works because the length is already known to be 3: "qab"
// is refused, while "que" passes and, having no row in the table, comes back as it is.
std::string xmltv_language_of_code(std::u16string_view iso639) {
  std::string code;
  for (const char16_t c : iso639) {
    if (c >= u'A' && c <= u'Z') {
      code.push_back(static_cast<char>(c - u'A' + 'a'));
    } else if (c >= u'a' && c <= u'z') {
      code.push_back(static_cast<char>(c));
    } else {
      return {};
    }
  }
  if (code.size() != 3) return {};
  // Undetermined, several, none and the codes for local use say nothing.
  if (code == "und" || code == "mul" || code == "zxx" || code == "mis" || (code >= "qaa" && code <= "qtz")) return {};
  for (const language_code& known : two_letter_codes)
    if (code == known.three) return known.two;
  return code;
}

std::string xmltv_language(const SelvaneEngine::CChannel& channel) {
  if (!channel.m_LngStreams) return {};
  // The first audio stream decides alone. If its code says nothing, the result is empty and later
  // streams are not asked.
  for (const SelvaneEngine::CChannelLngStream& stream : *channel.m_LngStreams)
    if (stream.IsAudioStream()) return xmltv_language_of_code(stream.m_LanguageID.GetLanguageID());
  return {};
}

// Collects all channels before writing anything, because a channel is listed only if
// programmes_of() leaves it a programme. Ids and languages go out unescaped, so they must hold
// only characters that need no escaping, as those from xmltv_channel_id() and xmltv_language() do.
xmltv_counts write_xmltv(const std::vector<guide_channel>& guide, const utc_offset_at& offset,
                         std::string_view generator, loss_report& losses, text_sink& out) {
  xmltv_counts counts;
  std::set<std::string> ids;
  std::vector<written_channel> written;
  for (const guide_channel& channel : guide) {
    // insert() reports false in `second` when the id is already in the set, so the earlier channel
    // in the guide wins.
    if (!ids.insert(channel.id).second) {
      losses.add("channels whose id an earlier channel has (the same service twice): written once",
                 channel_place(channel.name));
      continue;
    }
    std::vector<programme> programmes = programmes_of(channel, losses);
    if (programmes.empty()) {
      ++counts.silent;
      continue;
    }
    xml_text name = escaped(channel.name, false);
    if (name.removed != 0)
      losses.add("control characters XML cannot hold: removed from channel names", channel_place(channel.name));
    if (blank(name.text)) {
      losses.add("channels without a name: named by their id", channel_place(channel.name));
      name.text = channel.id;
    }
    // `channel` is a reference, so the address taken is that of the element in `guide`, not of a
    // loop copy.
    written.push_back({&channel, std::move(name.text), std::move(programmes)});
  }

  // Widens each char to one UTF-16 unit, which is right for ASCII names.
  const std::string generator_name = escaped(std::u16string(generator.begin(), generator.end()), true).text;
  out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n");
  out.append("<tv generator-info-name=\"").append(generator_name).append("\">\n");
  // The XMLTV DTD wants all channel elements ahead of the first programme, hence two loops over
  // the same list.
  for (const written_channel& channel : written) {
    out.append("  <channel id=\"").append(channel.source->id).append("\">\n");
    out.append("    <display-name>").append(channel.name).append("</display-name>\n");
    out.append("  </channel>\n");
  }
  // Asks for the offset at each instant, so a programme that runs across a clock change gets two.
  // On a Central European clock, 00:30 to 01:30 UTC on 25 October 2026 is written as 02:30 +0200
  // to 02:30 +0100. Without an offset function the times are in UTC.
  const auto at = [&](std::int64_t seconds) {
    const selvane::DateTime utc(selvane::Ticks{seconds * ticks_per_second}, selvane::DateTimeKind::Utc);
    return time_of_seconds(seconds, offset ? offset(utc) : 0);
  };
  for (const written_channel& channel : written) {
    std::string lang;
    if (!channel.source->language.empty()) lang.append(" lang=\"").append(channel.source->language).append("\"");
    for (const programme& p : channel.programmes) {
      out.append("  <programme start=\"").append(at(p.start)).append("\" stop=\"").append(at(p.stop));
      out.append("\" channel=\"").append(channel.source->id).append("\">\n");
      out.append("    <title").append(lang).append(">").append(p.title).append("</title>\n");
      if (!p.description.empty())
        out.append("    <desc").append(lang).append(">").append(p.description).append("</desc>\n");
      out.append("  </programme>\n");
      ++counts.programmes;
    }
    // Counts each collected channel; none is here without a programme, as the silent ones were set
    // aside above.
    ++counts.channels;
  }
  out.append("</tv>\n");
  return counts;
}

}  // namespace selvane::tool
