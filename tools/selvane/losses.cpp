// SPDX-License-Identifier: MIT
#include "losses.hpp"

#include <algorithm>

#include "selvane/core/utf.hpp"

namespace selvane::tool {

// Losses are tallied by their wording: add() folds each into one entry per wording, and the totals
// and printed lines are worked out from those entries on demand. A missing caption and an empty
// one both give "[]".
std::string channel_place(const std::optional<std::u16string>& caption) {
  std::string place = "[";
  if (caption) place.append(utf16_to_utf8(*caption));
  place.push_back(']');
  return place;
}

void loss_report::add(std::string_view words, std::string place, outcome result) {
  if (result == outcome::implied) return;
  // Kinds are few (a handful per format), so a search beats a map here.
  auto found = std::find_if(kinds_.begin(), kinds_.end(), [&](const kind& k) { return k.words == words; });
  if (found == kinds_.end()) {
    // The first loss with these words fixes the outcome that count() files all later ones under.
    kinds_.push_back(kind{std::string(words), result, 0, {}});
    // push_back may reallocate, which leaves the old iterator invalid.
    found = kinds_.end() - 1;
  }
  ++found->count;
  // A loss without a place is still counted, so count can exceed the places kept even below the
  // limit.
  if (found->places.size() < places_shown && !place.empty()) found->places.push_back(std::move(place));
}

std::uint64_t loss_report::total() const {
  std::uint64_t sum = 0;
  for (const kind& k : kinds_) sum += k.count;
  return sum;
}

std::uint64_t loss_report::count(outcome result) const {
  std::uint64_t sum = 0;
  for (const kind& k : kinds_)
    if (k.result == result) sum += k.count;
  return sum;
}

std::vector<std::string> loss_report::lines() const {
  std::vector<std::string> out;
  for (const kind& k : kinds_) {
    std::string line = k.words;
    line.append(" (").append(std::to_string(k.count));
    // Five losses with three places kept give "words (5, first 3): a; b; c"; two with both kept
    // give "words (2): a; b".
    if (k.count > k.places.size() && !k.places.empty()) line.append(", first ").append(std::to_string(k.places.size()));
    line.append(")");
    for (std::size_t i = 0; i < k.places.size(); ++i) line.append(i == 0 ? ": " : "; ").append(k.places[i]);
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace selvane::tool
