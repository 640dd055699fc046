// SPDX-License-Identifier: MIT
#pragma once

// The demo's output: readable lines for a person, or one JSON object per
// line (`--json`) with the same content.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvane::tool {

// One JSON value, already written out.
struct json_value {
  std::string text;
};
[[nodiscard]] json_value json(std::string_view s);
[[nodiscard]] json_value json(const std::u16string& s);
[[nodiscard]] json_value json(const char* s);
[[nodiscard]] json_value json(std::int64_t n);
[[nodiscard]] json_value json(bool b);
[[nodiscard]] json_value json(const std::vector<std::u16string>& list);

using json_fields = std::vector<std::pair<std::string, json_value>>;
[[nodiscard]] json_value json(const json_fields& object);
[[nodiscard]] json_value json(const std::vector<json_value>& list);

class demo_output {
 public:
  explicit demo_output(bool as_json) : as_json_(as_json) {}

  [[nodiscard]] bool json_mode() const { return as_json_; }

  // Nothing is printed while set: a replay runs the tour for its calls.
  static inline bool silent = false;

  // A heading for the next step: "== Devices".
  void step(std::string_view title);
  // One record: `text` for a person, {"kind": kind, fields...} in JSON.
  void record(std::string_view kind, std::string_view text, const json_fields& fields);
  // A line for a person only (layout, bars); nothing in JSON.
  void text(std::string_view line);

 private:
  bool as_json_;
};

// "[#######.......]" for done of total.
[[nodiscard]] std::string progress_bar(std::size_t done, std::size_t total, std::size_t width);

}  // namespace selvane::tool
