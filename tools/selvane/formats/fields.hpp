#pragma once

// Reading a line-based channel list: its lines, whole numbers that are
// nothing but digits, and lines cut at a separator.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace selvane::tool {

// `text` as a number of type T when it is one whole and nothing else (no
// blanks, no sign where T has none), or none.
template <class T>
[[nodiscard]] std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The parts of `text` between separators, empty ones included.
[[nodiscard]] inline std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Calls `line(number, text)` for each line of `text`, numbered from 1,
// without its line break (LF or CR LF).
template <class Line>
void for_each_line(std::string_view text, Line line) {
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view current = text.substr(start, end - start);
    start = end + 1;
    if (!current.empty() && current.back() == '\r') current.remove_suffix(1);
    line(++number, current);
  }
}

}  // namespace selvane::tool
