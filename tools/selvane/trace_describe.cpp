// SPDX-License-Identifier: MIT
// The words for a trace's frames. Records are read with the library's own
// readers (CChannel, CIMenu, CEPGEvent, CChannelID), so a dump shows what
// the library made of the bytes.

#include "tools/selvane/trace_describe.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "selvane/boundary/binding.hpp"
#include "selvane/boundary/notification_codes.hpp"
#include "selvane/boundary/notification_records.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/channel_id.hpp"
#include "selvane/model/tuning.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "selvane/trace/trace_capture.hpp"

namespace selvane::tool {
namespace {

using engine::trace::Frame;
using engine::trace::frame_kind;
using engine::trace::Memory;
using engine::trace::scalar_type;
using engine::trace::Value;

// A copy of the record in `bytes`, zero where they fall short.
template <class Record>
Record record_from(const std::vector<std::uint8_t>& bytes, std::size_t offset = 0) {
  // Starting from zeros makes short input well defined: for a record of 8 bytes at offset 8 in 10
  // bytes, 2 bytes are copied and 6 stay zero. An offset at or past the end gives an all-zero
  // record. Copying also spares the callers any concern about the alignment of the bytes.
  Record record{};
  if (offset < bytes.size())
    std::memcpy(static_cast<void*>(&record), bytes.data() + offset, std::min(sizeof record, bytes.size() - offset));
  return record;
}

// Keeps a text on one line and its end visible. Quotes and backslashes get a backslash in front,
// and control characters become \x and two digits: a line feed (10) has the halves 0 and 10 and is
// written \x0a.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would be
    // negative there, count as below 0x20 and be escaped.
    if (static_cast<unsigned char>(c) < 0x20) {
      out.append("\\x").append(1, "0123456789abcdef"[(c >> 4) & 15]).append(1, "0123456789abcdef"[c & 15]);
      continue;
    }
    out.push_back(c);
  }
  return out + "\"";
}

std::string utf16_bytes_text(const std::vector<std::uint8_t>& bytes) {
  std::u16string text;
  // Units are put together low byte first, up to a zero unit or the end: 41 00 42 00 00 00 gives
  // "AB". An odd last byte is left out. Testing `i + 1 < size` rather than subtracting from the
  // size keeps an empty vector from wrapping around.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return quoted(utf16_to_utf8(text));
}

// A missing text prints as a bare none, an empty one as a pair of quotes, so a dump tells the two
// apart.
std::string text_or_none(const selvane::Text& text) { return text ? quoted(utf16_to_utf8(*text)) : "none"; }

std::string hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string channel_text(const ChListFormat::TChannelInfoStruct& record) {
  const SelvaneEngine::CChannel channel(&record);
  return text_or_none(channel.m_Caption) + " [" + utf16_to_utf8(channel.m_ID.GetAsString()) + "]";
}

// Counts whole records only; bytes left over at the end are not shown. A single record is shown
// without a count. Of a longer list the first four are named, so five give "5 channels: " with
// four of them and ", ...".
std::string channels_text(const std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t size = sizeof(ChListFormat::TChannelInfoStruct);
  const std::size_t count = bytes.size() / size;
  if (count == 1) return "channel " + channel_text(record_from<ChListFormat::TChannelInfoStruct>(bytes));
  std::string out = std::to_string(count) + (count == 1 ? " channel" : " channels");
  for (std::size_t i = 0; i < count && i < 4; ++i)
    out.append(i == 0 ? ": " : ", ").append(channel_text(record_from<ChListFormat::TChannelInfoStruct>(bytes, i * size)));
  if (count > 4) out.append(", ...");
  return out;
}

std::string transponder_text(const SelvaneEngine::TTransponderInfo4& t) {
  std::string out = "transponder " + quoted(utf16_to_utf8(t.ChName.read_to_terminator()));
  out.append(" frequency ").append(std::to_string(t.Frequency));
  out.append(" symbol rate ").append(std::to_string(t.SymbolRate));
  out.append(t.IsVertPol != 0 ? " vertical" : " horizontal");
  // Only DVB-S2 is named; for any other value nothing is added.
  out.append(t.bDVB_S2 != 0 ? " DVB-S2" : "");
  out.append(" FEC ").append(std::to_string(t.FEC)).append(" Qam ").append(std::to_string(t.Qam));
  return out;
}

template <class Element>
std::string number_text(Element value) {
  // The double is set apart because std::to_string would always write six decimals, 0.5 as
  // 0.500000, where %g writes 0.5.
  if constexpr (std::is_same_v<Element, double>) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  } else {
    return std::to_string(value);
  }
}

// The trace keeps every scalar as 64 bits, and the recorded type decides how they are read. Types
// without a case of their own are shown as signed numbers.
std::string scalar_text(const Value& v) {
  switch (v.type) {
    case scalar_type::handle: return v.bits == 0 ? "null" : "handle " + hex(v.bits);
    case scalar_type::address: return v.bits == 0 ? "null" : hex(v.bits);
    case scalar_type::float64: {
      double d;
      // The bits are the double's own representation, so they are copied over; a conversion would
      // turn them into a different number.
      std::memcpy(&d, &v.bits, sizeof d);
      return number_text(d);
    }
    // Narrowed to its own width and kept unsigned: 0xFFFFFFFF is shown as 4294967295, not as -1.
    case scalar_type::uint32: return std::to_string(static_cast<std::uint32_t>(v.bits));
    case scalar_type::uint8: return std::to_string(static_cast<std::uint8_t>(v.bits));
    default: return std::to_string(v.as_signed());
  }
}

// An argument or answer of C++ type T.
template <class T>
std::string value_text(const Value& v) {
  // The empty string stands for "nothing to say": call_text() and frame_json() leave the answer
  // out when they get it.
  if (v.kind == Value::Kind::none) return "";
  // Comes before the branches on T, since a scalar carries its own type. That is why
  // value_text<void> can still show arguments the signature does not know.
  if (v.kind == Value::Kind::scalar) return scalar_text(v);
  const Memory& m = v.memory;
  if (m.is_null()) return "null";
  if constexpr (std::is_same_v<T, HMENU>) {
    // Taken from the memory as it was after the call, so the menu is shown as the call left it.
    const auto entries = engine::trace::detail::menu_entries(m.after);
    std::string out = "menu of " + std::to_string(entries.size()) + (entries.size() == 1 ? " entry" : " entries");
    for (std::size_t i = 0; i < entries.size(); ++i) {
      out.append(i == 0 ? ": " : ", ");
      if ((entries[i].type & MFT_SEPARATOR) != 0) {
        out.append("---");
        continue;
      }
      out.append(quoted(utf16_to_utf8(entries[i].caption))).append(" ").append(std::to_string(entries[i].id));
      // Submenus are not opened out; only the number of their direct entries is given.
      if (!entries[i].entries.empty()) out.append(" (").append(std::to_string(entries[i].entries.size())).append(" more)");
    }
    return out;
  } else if constexpr (std::is_pointer_v<T>) {
    using Element = std::remove_cv_t<std::remove_pointer_t<T>>;
    const std::vector<std::uint8_t>& bytes = m.final_bytes();
    // Has to stand before the branches that decode, or the masked bytes would be printed as if
    // they were the text. The length is counted in 16-bit units less the terminator: 12 bytes are
    // 6 units, so 5 characters. Fewer than 2 bytes give 0, which keeps the unsigned subtraction
    // from wrapping.
    if (m.is_masked()) {
      return "(masked: " + std::to_string(bytes.size() / 2 == 0 ? 0 : bytes.size() / 2 - 1) +
             " characters; SELVANE_TRACE_SECRETS=1 keeps them)";
    }
    if constexpr (std::is_same_v<Element, char16_t>) {
      return utf16_bytes_text(bytes);
    } else if constexpr (std::is_same_v<Element, char>) {
      // Stops at the first zero byte, or takes all the bytes when there is none.
      return quoted(std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0)));
    } else if constexpr (std::is_same_v<Element, ChListFormat::TChannelInfoStruct> ||
                         std::is_same_v<Element, ChListFormat::TChannelInfoStruct*>) {
      return channels_text(bytes);
    } else if constexpr (std::is_same_v<Element, SelvaneEngine::TTransponderInfo4>) {
      return transponder_text(record_from<SelvaneEngine::TTransponderInfo4>(bytes));
    } else if constexpr (std::is_same_v<Element, SelvaneEngine::TAboutEngine>) {
      // Without bytes from after the call the fields would be the caller's own and say nothing
      // about the engine.
      if (!m.has_after()) return "about record, not filled";
      const auto about = record_from<SelvaneEngine::TAboutEngine>(bytes);
      std::string out = "engine version " + std::to_string(about.EngineVerion) + ", device " +
                        quoted(utf16_to_utf8(about.CurDevice.read_to_terminator()));
      // The extension, when there is one, follows directly behind the base record. It is
      // recognised by the length of the bytes alone.
      if (bytes.size() > sizeof about) {
        const auto ext = record_from<SelvaneEngine::TAboutEngine::TExt>(bytes, sizeof about);
        out.append(", extension ").append(quoted(utf16_to_utf8(ext.ExtName.read_to_terminator())));
        out.append(" interface ").append(std::to_string(ext.EngineApiVersion));
      }
      return out;
    } else if constexpr (std::is_arithmetic_v<Element>) {
      // Both sides are read even where one is missing, which then reads as zero. The tests below
      // decide what is shown: "-> 7" for a value only written, "5" for one only passed in, "5 ->
      // 7" for both.
      const auto before = record_from<Element>(m.before);
      const auto after = record_from<Element>(m.after);
      if (!m.has_before()) return "-> " + number_text(after);
      if (!m.has_after()) return number_text(before);
      return number_text(before) + " -> " + number_text(after);
    } else {
      // Records without words of their own are told by size only. The bytes from before the call
      // give that size when they are there.
      std::string out = "record, " + std::to_string(m.has_before() ? m.before.size() : m.after.size()) + " bytes";
      // sizeof(Element) is usable only for a class whose definition is known, so the division is
      // compiled for those types alone. With elements of 16 bytes, 48 bytes read "3 records of 16
      // bytes".
      if constexpr (std::is_class_v<Element> && engine::trace::detail::is_record_pointer_v<T>) {
        if (bytes.size() > sizeof(Element))
          out = std::to_string(bytes.size() / sizeof(Element)) + " records of " + std::to_string(sizeof(Element)) +
                " bytes";
      }
      if (m.has_before() && m.has_after()) out.append(", changed by the engine");
      else if (m.has_after()) out.append(", filled by the engine");
      return out;
    }
  } else {
    return "";
  }
}

// Left undefined on purpose of the specialisation below: a table entry that is not a function
// pointer of the expected shape fails to compile.
template <class Function>
struct call_words;

template <class R, class... A>
struct call_words<R(SELVANE_STDCALL*)(A...)> {
  static std::vector<std::string> arguments(const Frame& f) {
    std::vector<std::string> out;
    // The fold over the comma operator runs from left to right, so `i` moves in step with the
    // parameter types and each argument is read as the type at its own position. A trace with
    // fewer arguments than the signature gets "?" for the missing ones.
    std::size_t i = 0;
    ((out.push_back(i < f.arguments.size() ? value_text<A>(f.arguments[i]) : "?"), ++i), ...);
    (void)i;
    // Arguments the trace has past the signature of this build's list.
    for (std::size_t k = sizeof...(A); k < f.arguments.size(); ++k) out.push_back(value_text<void>(f.arguments[k]));
    return out;
  }
  static std::string result(const Frame& f) {
    if constexpr (std::is_void_v<R>) {
      (void)f;
      return "";
    } else {
      return value_text<R>(f.result);
    }
  }
};

// Plain function pointers hide the differing signatures, so that functions of every type fit into
// one table.
struct call_describer {
  std::vector<std::string> (*arguments)(const Frame&);
  std::string (*result)(const Frame&);
};

// Indexed by the function number in a frame, so the order of the entries in the .def file decides
// which signature a recorded call is decoded with. Numbers past the end have to be caught before
// the table is used, as call_text() and frame_json() do.
constexpr call_describer describers[] = {
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  {&call_words<decltype(engine::EngineApi::Name)>::arguments, &call_words<decltype(engine::EngineApi::Name)>::result},
#include "selvane/boundary/engine_functions.def"
};

const char* message_name(std::uint32_t message) {
  using namespace engine::notification_codes;
  switch (message) {
    case CMD_EPG_LINE_UPDATE: return "CMD_EPG_LINE_UPDATE";
    case CMD_EPG_CURRENT_LINE_UPDATE: return "CMD_EPG_CURRENT_LINE_UPDATE";
    case CMD_AFTER_CHANNEL_CHANGE: return "CMD_AFTER_CHANNEL_CHANGE";
    case CMD_AFTER_RENDER_INIT: return "CMD_AFTER_RENDER_INIT";
    case CMD_RECEIVE_CHANNEL_LIST: return "CMD_RECEIVE_CHANNEL_LIST";
    case CMD_CHANNEL_CHANGE: return "CMD_CHANNEL_CHANGE";
    case CMD_RECORD_STATUS_UPDATE: return "CMD_RECORD_STATUS_UPDATE";
    case CMD_ACTION_LIST: return "CMD_ACTION_LIST";
    case CMD_GET_CHANNEL_LIST: return "CMD_GET_CHANNEL_LIST";
    case CMD_UPDATE_MUTE_AND_VOLUME: return "CMD_UPDATE_MUTE_AND_VOLUME";
    case CMD_OSD_WINDOW_HIDE: return "CMD_OSD_WINDOW_HIDE";
    case CMD_AFTER_GRAPH_CREATE: return "CMD_AFTER_GRAPH_CREATE";
    case CMD_BITMAP_SUBTITLE: return "CMD_BITMAP_SUBTITLE";
    case CMD_STRING_SUBTITLE: return "CMD_STRING_SUBTITLE";
    case CMD_HIDE_SUBTITLE: return "CMD_HIDE_SUBTITLE";
    case CMD_TELETEXT_PAGE_UPDATED: return "CMD_TELETEXT_PAGE_UPDATED";
    case CMD_CI_MENU: return "CMD_CI_MENU";
    case CMD_CI_STATUS_TEXT: return "CMD_CI_STATUS_TEXT";
    case CMD_CI_REQUEST_INPUT: return "CMD_CI_REQUEST_INPUT";
    case CMD_PMT_PARSER_CHANNEL_UPDATE: return "CMD_PMT_PARSER_CHANNEL_UPDATE";
    // Null leaves the wording to frame_name(), which falls back to the bare number.
    default: return nullptr;
  }
}

// Looks at the low 32 bits only: 0x100000000 counts as false.
std::string flag(std::uint64_t value) { return static_cast<std::uint32_t>(value) != 0 ? "true" : "false"; }

// The event a notification is, with what its payload says.
std::string notification_event(const Frame& f) {
  using namespace engine::notification_codes;
  // What was sent along with the message. What the receiver wrote into it is in `payload.after`,
  // which the cases below read where an answer is expected.
  const std::vector<std::uint8_t>& bytes = f.payload.before;
  // The low 32 bits, used where the parameter is a number or a selector.
  const auto w = static_cast<std::uint32_t>(f.wparam);
  switch (f.message) {
    case CMD_EPG_LINE_UPDATE: return "OnEpgLineUpdate(" + flag(f.wparam) + ", " + flag(f.lparam) + ")";
    // The second argument is fixed here; this message has no use for its second parameter.
    case CMD_EPG_CURRENT_LINE_UPDATE: return "OnEpgLineUpdate(" + flag(f.wparam) + ", true)";
    case CMD_AFTER_CHANNEL_CHANGE:
      return "OnAfterChannelChange(" +
             (f.payload.is_null() ? std::string("none")
                                  : channel_text(record_from<ChListFormat::TChannelInfoStruct>(bytes))) +
             ")";
    case CMD_AFTER_RENDER_INIT: return "OnAfterRenderInit()";
    case CMD_RECEIVE_CHANNEL_LIST: return "OnReceiveChannelList(" + channels_text(bytes) + ")";
    case CMD_CHANNEL_CHANGE: {
      if (f.payload.is_null()) return "OnChannelChange(no record)";
      const auto id = record_from<ChListFormat::TChannelIdEx2>(bytes);
      return "OnChannelChange(" + utf16_to_utf8(SelvaneEngine::CChannelID(&id).GetAsString()) + ")";
    }
    case CMD_RECORD_STATUS_UPDATE: return "OnRecordStatusUpdate(" + flag(f.wparam) + ")";
    case CMD_ACTION_LIST: {
      // The first parameter picks the request: 0 asks for the count, 1 for an entry, 2 runs an
      // action and 3 passes a key. Anything above is shown as a bare sub-code, without reading the
      // payload as its text.
      if (w == 0) return "action list: how many entries";
      if (w == 1) {
        const auto asked = record_from<SelvaneEngine::TActionListItem>(bytes);
        std::string out = "action list: entry " + std::to_string(asked.Index);
        // The caption is added only when the record came back and is marked valid; otherwise the
        // line names just the index that was asked for.
        if (f.payload.has_after()) {
          const auto given = record_from<SelvaneEngine::TActionListItem>(f.payload.after);
          if (given.bValid != 0) {
            const auto* caption = reinterpret_cast<const char*>(given.Caption.bytes);
            // Bounded by the size of the field, as a caption that fills it completely has no
            // terminator.
            out.append(", given ").append(quoted(std::string(caption, strnlen(caption, sizeof given.Caption.bytes))));
          }
        }
        return out;
      }
      const std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
      return std::string(w == 2 ? "action list: run " : w == 3 ? "action list: key " : "action list: sub-code ") +
             (w <= 3 ? quoted(text) : std::to_string(w));
    }
    case CMD_GET_CHANNEL_LIST:
      // The kind of channel changes its place: when the count is asked for it is in the second
      // parameter, otherwise in the first. So a first parameter of 0 cannot name a kind.
      if (w == 0) return "OnGetChannelList: how many channels of kind " + std::to_string(f.lparam);
      return "OnGetChannelList: the channels of kind " + std::to_string(w) +
             (f.payload.has_after() ? ", given " + channels_text(f.payload.after) : std::string());
    case CMD_UPDATE_MUTE_AND_VOLUME: return "OnUpdateMuteAndVolume()";
    case CMD_OSD_WINDOW_HIDE:
      return static_cast<std::uint32_t>(f.lparam) == 0 ? "OSD::OnHideWindow(" + std::to_string(w) + ")"
                                                        : "OSD window " + std::to_string(w) + " hidden by the library";
    case CMD_AFTER_GRAPH_CREATE: return "OnAfterGraphCreate()";
    case CMD_BITMAP_SUBTITLE: {
      const auto s = record_from<SelvaneEngine::TBitmapSubtitle>(bytes);
      const RECT r = s.Rect;
      return "OnReceiveBitmapSubtitle(bitmap " + hex(s.hBitmap) + ", " + std::to_string(r.left) + "," +
             std::to_string(r.top) + "-" + std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
    }
    case CMD_STRING_SUBTITLE: {
      const auto s = record_from<SelvaneEngine::TStringSubtitle>(bytes);
      return "OnReceiveStringSubtitle(" + quoted(utf16_to_utf8(s.Line1.read_to_terminator())) + ", " +
             quoted(utf16_to_utf8(s.Line2.read_to_terminator())) + ", " +
             quoted(utf16_to_utf8(s.Line3.read_to_terminator())) + ")";
    }
    case CMD_HIDE_SUBTITLE: return "OnHideSubtitle()";
    case CMD_TELETEXT_PAGE_UPDATED:
      // Two numbers are packed into the first parameter: 10023 is taken apart as 100 and 23.
      return "Modules::OnTeletextPageUpdated(" + std::to_string(w / 100) + ", " + std::to_string(w % 100) + ", " +
             std::to_string(static_cast<std::uint32_t>(f.lparam)) + ")";
    case CMD_CI_MENU: {
      if (f.payload.is_null()) return "CI::OnUpdateMenu(no record)";
      std::vector<std::uint8_t> whole = bytes;
      // Filled up with zeros to at least the size of the struct, so that the cast below never
      // reads past the end of a short payload. A longer payload keeps its tail, which
      // record_from() would cut off.
      whole.resize(std::max(whole.size(), sizeof(SelvaneEngine::SCIMenu)), 0);
      const SelvaneEngine::CIMenu menu(reinterpret_cast<const SelvaneEngine::SCIMenu*>(whole.data()));
      std::string out = "CI::OnUpdateMenu(" + std::string(menu.m_bIsMenu ? "menu " : "list ") +
                        text_or_none(menu.m_Header);
      for (const auto& item : menu.m_Items) out.append(", ").append(quoted(utf16_to_utf8(item)));
      return out + ")";
    }
    case CMD_CI_STATUS_TEXT: {
      if (f.payload.is_null()) return "CI::OnStatusText(no record)";
      std::vector<std::uint8_t> whole = bytes;
      // The same padding as for the menu: a short record reads as zeros where it ends early, and
      // bytes past the struct are kept.
      whole.resize(std::max(whole.size(), sizeof(SelvaneEngine::TCIStatus)), 0);
      const auto* s = reinterpret_cast<const SelvaneEngine::TCIStatus*>(whole.data());
      return "CI::OnStatusText(slot " + std::to_string(s->Slot) + ", state " + std::to_string(s->State) + ", " +
             quoted(utf16_to_utf8(s->Text.read_to_terminator())) + ")";
    }
    case CMD_CI_REQUEST_INPUT: {
      const auto s = record_from<SelvaneEngine::TCIStatus>(bytes);
      return "CI::OnRequestInput(slot " + std::to_string(s.Slot) + ", blind " + flag(s.Blind) + ", length " +
             std::to_string(s.Length) + ")";
    }
    case CMD_PMT_PARSER_CHANNEL_UPDATE: return "OnPlayTimePmtParserChannelUpdate()";
    default: return "no event (" + std::to_string(f.wparam) + ", " + std::to_string(f.lparam) + ")";
  }
}

const char* window_message_name(std::uint32_t message) {
  switch (message) {
    case 0x0100: return "WM_KEYDOWN";
    case 0x0101: return "WM_KEYUP";
    case 0x0201: return "WM_LBUTTONDOWN";
    case 0x0202: return "WM_LBUTTONUP";
    case 0x0203: return "WM_LBUTTONDBLCLK";
    case 0x0204: return "WM_RBUTTONDOWN";
    case 0x0205: return "WM_RBUTTONUP";
    case 0x0206: return "WM_RBUTTONDBLCLK";
    case 0x0207: return "WM_MBUTTONDOWN";
    case 0x0208: return "WM_MBUTTONUP";
    case 0x0209: return "WM_MBUTTONDBLCLK";
    case 0x020A: return "WM_MOUSEWHEEL";
    case 0x020B: return "WM_XBUTTONDOWN";
    case 0x020C: return "WM_XBUTTONUP";
    case 0x020D: return "WM_XBUTTONDBLCLK";
    // Null again leaves the fallback to frame_name(), which shows the number in hexadecimal.
    default: return nullptr;
  }
}

std::string epg_text(const Memory& payload) {
  if (payload.is_null()) return "no record";
  std::vector<std::uint8_t> whole = payload.before;
  // Padded before the length is tested, because even the message about a short record reads its
  // Size field.
  whole.resize(std::max(whole.size(), sizeof(SelvaneEngine::EPGEventEngine)), 0);
  const auto* record = reinterpret_cast<const SelvaneEngine::EPGEventEngine*>(whole.data());
  // Tests the payload as recorded, not the padded copy, which is always long enough. Such a record
  // is not handed to CEPGEvent.
  if (payload.before.size() < sizeof(SelvaneEngine::EPGEventEngine))
    return "a record of size " + std::to_string(record->Size) + ", dropped";
  const SelvaneEngine::CEPGEvent event(record);
  // The duration counts units of 100 ns, 10,000,000 to the second: 36,000,000,000 gives 3600 s. A
  // part of a second is dropped.
  return text_or_none(event.m_Caption) + " for " + std::to_string(event.m_Duration.count() / 10'000'000) + " s";
}

std::string call_text(const Frame& f, bool with_names) {
  // Has to come first: the number comes from the file and may lie past the end of the table.
  if (f.function >= std::size(describers)) return "function " + std::to_string(f.function) + " (not in this build's list)";
  const auto words = describers[f.function].arguments(f);
  std::string out(engine::trace::function_text(f.function).name);
  out.append("(");
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i != 0) out.append(", ");
    if (with_names) out.append(engine::trace::parameter_name(f.function, i)).append("=");
    out.append(words[i]);
  }
  out.append(")");
  const std::string result = describers[f.function].result(f);
  // A function without a result has an empty text here and gets no arrow.
  if (!result.empty()) out.append(" -> ").append(result);
  return out;
}

}  // namespace

// Also the key stats() tallies by, so frames that get the same name here are counted in one row.
// Functions and messages without a known name keep their number in it and so stay apart from each
// other.
std::string frame_name(const Frame& f) {
  switch (f.kind) {
    case frame_kind::call: {
      const auto name = engine::trace::function_text(f.function).name;
      return name.empty() ? "function " + std::to_string(f.function) : std::string(name);
    }
    case frame_kind::notification: {
      const char* name = message_name(f.message);
      return name != nullptr ? std::string(name) : "message " + std::to_string(f.message);
    }
    case frame_kind::epg_event: return "EPG event";
    case frame_kind::video_window: {
      const char* name = window_message_name(f.message);
      return name != nullptr ? std::string(name) : "window message " + hex(f.message);
    }
    case frame_kind::dropped: return "dropped";
  }
  // Reached only by a kind outside the enumeration's cases; the switch has no default.
  return "?";
}

std::string describe_frame(const Frame& f) {
  switch (f.kind) {
    case frame_kind::call: return call_text(f, true);
    case frame_kind::notification:
      return "<- " + std::to_string(f.message) + " " + frame_name(f) + ": " + notification_event(f) +
             ", answered " + std::to_string(f.answer);
    case frame_kind::epg_event: return "<- EPG event: " + epg_text(f.payload);
    case frame_kind::video_window:
      return "<- video window " + frame_name(f) + " (" + hex(f.wparam) + ", " + hex(f.lparam) + "), answered " +
             std::to_string(f.answer);
    case frame_kind::dropped: return std::to_string(f.dropped) + " frames lost: the writer fell behind";
  }
  return "?";
}

nlohmann::ordered_json frame_json(const Frame& f) {
  nlohmann::ordered_json out;
  out["frame"] = f.number;
  // Indexed by the numeric value of the kind, with an unused place for 0. The order must follow
  // the enumeration, and a new kind needs its entry here as well as a case below.
  static constexpr const char* kinds[] = {"", "call", "notification", "epg_event", "video_window", "dropped"};
  out["kind"] = kinds[static_cast<int>(f.kind)];
  out["thread"] = f.thread;
  out["time_ns"] = f.time_ns;
  out["duration_ns"] = f.duration_ns;
  out["name"] = frame_name(f);
  switch (f.kind) {
    case frame_kind::call: {
      nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
      // A function this build does not list keeps its frame: the name gives its number,
      // "arguments" is an empty object and there is no "answer".
      if (f.function < std::size(describers)) {
        const auto words = describers[f.function].arguments(f);
        for (std::size_t i = 0; i < words.size(); ++i)
          arguments[engine::trace::parameter_name(f.function, i)] = words[i];
        const std::string result = describers[f.function].result(f);
        // The key is left out when there is no answer to show, rather than set to an empty string.
        if (!result.empty()) out["answer"] = result;
      }
      out["arguments"] = arguments;
      break;
    }
    case frame_kind::notification:
      out["message"] = f.message;
      out["wparam"] = f.wparam;
      out["lparam"] = f.lparam;
      out["event"] = notification_event(f);
      out["answer"] = f.answer;
      break;
    case frame_kind::epg_event: out["event"] = epg_text(f.payload); break;
    case frame_kind::video_window:
      out["message"] = f.message;
      out["wparam"] = f.wparam;
      out["lparam"] = f.lparam;
      out["answer"] = f.answer;
      break;
    case frame_kind::dropped: out["dropped"] = f.dropped; break;
  }
  return out;
}

}  // namespace selvane::tool
