// SPDX-License-Identifier: MIT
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

// The parts of `text` between separators, empty ones included, one at a
// time: a list of a million items is never a vector of them.
class parts {
 public:
  class iterator {
   public:
    iterator() = default;  // past the last part
    iterator(std::string_view text, char separator) : rest_(text), separator_(separator), done_(false) { take(); }
    std::string_view operator*() const { return current_; }
    iterator& operator++() {
      if (last_) {
        done_ = true;
      } else {
        take();
      }
      return *this;
    }
    bool operator==(const iterator& other) const { return done_ == other.done_; }

   private:
    void take() {
      const std::size_t end = rest_.find(separator_);
      current_ = rest_.substr(0, end);
      last_ = end == std::string_view::npos;
      if (!last_) rest_.remove_prefix(end + 1);
    }
    std::string_view rest_;
    std::string_view current_;
    char separator_ = 0;
    bool done_ = true;
    bool last_ = false;
  };

  parts(std::string_view text, char separator) : text_(text), separator_(separator) {}
  [[nodiscard]] iterator begin() const { return iterator(text_, separator_); }
  [[nodiscard]] iterator end() const { return iterator(); }

 private:
  std::string_view text_;
  char separator_;
};

// The first `most` parts of `text` between separators, empty ones
// included: a line of a million separators where a format has a dozen
// fields is told by its dozen and one.
[[nodiscard]] inline std::vector<std::string_view> split(std::string_view text, char separator, std::size_t most) {
  std::vector<std::string_view> out;
  for (const std::string_view part : parts(text, separator)) {
    if (out.size() == most) break;
    out.push_back(part);
  }
  return out;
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
