// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Texts that may be absent.

#include <optional>
#include <string>

namespace selvane {

/// A text that may be absent. The engine and the files distinguish "no text"
/// (nullopt) from the empty text, so the two are kept apart everywhere.
using Text = std::optional<std::u16string>;

}  // namespace selvane
