// SPDX-License-Identifier: MIT
#pragma once

// What a conversion cannot carry from its input to its output: every kind
// of loss once, with how often it happened and the first places, so that
// 50,000 cut names make one line and not 50,000.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/outcomes.hpp"

namespace selvane::tool {

// "[name]": where in a list a channel is, by its name.
[[nodiscard]] std::string channel_place(const std::optional<std::u16string>& caption);

class loss_report {
 public:
  // One loss of `kind` (the same words for every instance, e.g. "names
  // cut to 63 characters") at `place` (e.g. "line 12 [ZDF]"), of the
  // outcome `result` (a value the target has no place for, or one lost or
  // changed). An implied value is not a loss and is not kept.
  void add(std::string_view kind, std::string place, outcome result = outcome::lost);

  [[nodiscard]] bool empty() const { return kinds_.empty(); }
  // How many values were lost, of every kind.
  [[nodiscard]] std::uint64_t total() const;
  // How many values had the outcome `result`.
  [[nodiscard]] std::uint64_t count(outcome result) const;
  // One line per kind, in the order the kinds first came:
  // "<kind> (<count>, first 3): <place>; <place>; <place>".
  [[nodiscard]] std::vector<std::string> lines() const;

 private:
  static constexpr std::size_t places_shown = 3;
  struct kind {
    std::string words;
    outcome result = outcome::lost;
    std::uint64_t count = 0;
    std::vector<std::string> places;
  };
  std::vector<kind> kinds_;
};

}  // namespace selvane::tool
