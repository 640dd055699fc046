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
struct JsonValue {
  std::string text;
};
[[nodiscard]] JsonValue json(std::string_view s);
[[nodiscard]] JsonValue json(const std::u16string& s);
[[nodiscard]] JsonValue json(const char* s);
[[nodiscard]] JsonValue json(std::int64_t n);
[[nodiscard]] JsonValue json(bool b);
[[nodiscard]] JsonValue json(const std::vector<std::u16string>& list);

using JsonFields = std::vector<std::pair<std::string, JsonValue>>;
[[nodiscard]] JsonValue json(const JsonFields& object);
[[nodiscard]] JsonValue json(const std::vector<JsonValue>& list);

class DemoOutput {
 public:
  explicit DemoOutput(bool as_json) : as_json_(as_json) {}

  [[nodiscard]] bool json_mode() const { return as_json_; }

  // Nothing is printed while set: a replay runs the tour for its calls.
  static inline bool silent = false;

  // A heading for the next step: "== Devices".
  void step(std::string_view title);
  // One record: `text` for a person, {"kind": kind, fields...} in JSON.
  void record(std::string_view kind, std::string_view text, const JsonFields& fields);
  // A line for a person only (layout, bars); nothing in JSON.
  void text(std::string_view line);

 private:
  bool as_json_;
};

// "[#######.......]" for done of total.
[[nodiscard]] std::string progress_bar(std::size_t done, std::size_t total, std::size_t width);

}  // namespace selvane::tool
