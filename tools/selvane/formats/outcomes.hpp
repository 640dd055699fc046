// SPDX-License-Identifier: MIT
#pragma once

// The three outcomes of a value on its way from one channel list to
// another, the one rule every format's reader and writer follow. A value
// either arrives as the target implies it anyway (nothing to say), or the
// target has no place for it at all (it is left out and said, and the
// conversion goes on), or something the target could hold is lost or
// changed (nothing is written unless the user accepts it).

#include <cstddef>
#include <string_view>

namespace selvane::tool {

enum class outcome : unsigned char {
  // The default of its key, or what the target's reader assumes without
  // it: AUTO, NONE where it means none, roll-off 0.35 on DVB-S, pilot
  // automatic, no stream id.
  implied,
  // A field the target cannot hold at all: tuning values the player's
  // record lacks because its engine finds them when it tunes, the player's
  // own fields in a text format, DVB ids in a playlist.
  no_place,
  // A channel not written, a text cut, a number out of range or rounded,
  // a value the target's reader could not take.
  lost,
};

struct outcome_row {
  outcome kind;
  std::string_view counted;  // how the closing line counts it, after "3 values"
  std::string_view rule;     // what --help and the README say of it
};

inline constexpr outcome_row outcomes[] = {
    {outcome::implied, "", "a value the target implies (the default of its key, what its reader assumes without it) "
                           "is written as the target has it, and nothing is said"},
    {outcome::no_place, "left out (no place for them in the output)",
     "a value the target has no place for at all is left out, said once per kind, and the conversion succeeds"},
    {outcome::lost, "lost or changed",
     "a value the target could hold but loses or changes (a channel not written, a text cut, a number rounded or out "
     "of range, a value its reader cannot take) is said once per kind, and nothing is written (exit 1) unless "
     "--accept-loss"},
};

[[nodiscard]] constexpr const outcome_row& outcome_of(outcome kind) {
  return outcomes[static_cast<std::size_t>(kind)];
}

static_assert(outcomes[0].kind == outcome::implied && outcomes[1].kind == outcome::no_place &&
              outcomes[2].kind == outcome::lost);

}  // namespace selvane::tool
