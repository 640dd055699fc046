// SPDX-License-Identifier: MIT
#include "tools/selvane/demo_output.hpp"

#include <cstdio>

#include "selvane/core/utf.hpp"
#include "tools/selvane/tool_support.hpp"

namespace selvane::tool {

// Adds the quotes and escapes what JSON does not allow raw in a string. Line breaks become
// escapes, so a value cannot split a record that must stay on one line.
json_value json(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20,
    // which would escape every UTF-8 sequence.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
          out += escaped;
        } else {
          out += c;  // UTF-8 passes as it is
        }
    }
  }
  return {out + "\""};
}

json_value json(const std::u16string& s) { return json(std::string_view(utf16_to_utf8(s))); }
// Without this overload a string literal would pick the bool one, since pointer to bool is a
// standard conversion and string_view a user-defined one.
json_value json(const char* s) { return json(std::string_view(s)); }
json_value json(std::int64_t n) { return {std::to_string(n)}; }
json_value json(bool b) { return {b ? "true" : "false"}; }

json_value json(const std::vector<std::u16string>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != 0) out += ",";
    out += json(list[i]).text;
  }
  return {out + "]"};
}

// Names are escaped here; values are already JSON and go in unchanged. Fields keep their order,
// and duplicate names are not merged.
json_value json(const json_fields& object) {
  std::string out = "{";
  for (std::size_t i = 0; i < object.size(); ++i) {
    if (i != 0) out += ",";
    out.append(json(object[i].first).text).append(":").append(object[i].second.text);
  }
  return {out + "}"};
}

json_value json(const std::vector<json_value>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != 0) out += ",";
    out += list[i].text;
  }
  return {out + "]"};
}

// Once standard output has failed, the tour goes on without printing; the
// tool says so when it ends.
void demo_output::step(std::string_view title) {
  if (silent || !output_intact()) return;
  if (as_json_) {
    std::printf("{\"kind\":\"step\",\"title\":%s}\n", json(title).text.c_str());
  } else {
    std::printf("\n== %.*s\n", static_cast<int>(title.size()), title.data());
  }
  // Flushing shows progress at once when output is piped, and makes a write error surface before
  // the check that follows.
  std::fflush(stdout);
  (void)output_intact();
}

void demo_output::record(std::string_view kind, std::string_view text, const json_fields& fields) {
  if (silent || !output_intact()) return;
  if (as_json_) {
    // The kind comes first, then the fields in the order given. The readable text is left out.
    std::string line = "{\"kind\":" + json(kind).text;
    for (const auto& [name, value] : fields) line.append(",").append(json(name).text).append(":").append(value.text);
    std::printf("%s}\n", line.c_str());
  } else {
    std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
  }
  std::fflush(stdout);
  (void)output_intact();
}

void demo_output::text(std::string_view line) {
  if (as_json_ || silent || !output_intact()) return;
  std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stdout);
  (void)output_intact();
}

std::string progress_bar(std::size_t done, std::size_t total, std::size_t width) {
  // Rounds down: 1 of 50 at width 24 fills nothing, 7 of 12 fills 14. A zero total counts as full.
  // `done` must not exceed `total`, or width - filled would wrap.
  const std::size_t filled = total == 0 ? width : done * width / total;
  std::string bar = "[";
  bar.append(filled, '#').append(width - filled, '.').append("]");
  return bar;
}

}  // namespace selvane::tool
