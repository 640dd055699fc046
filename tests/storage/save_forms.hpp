// SPDX-License-Identifier: MIT
#pragma once

// The two forms the racing-saver tests save of each channel file, a small
// and a large one, and the check that what stands on disk is one of them,
// whole. Shared by the tests and by their helper process.

#include <optional>
#include <string>
#include <string_view>

namespace selvane::testing {

enum class save_kind { dat, tree, index };

[[nodiscard]] std::optional<save_kind> save_kind_named(std::string_view name);
// The file of `kind` in a folder.
[[nodiscard]] const char* file_of(save_kind kind);
// Saves the small or the large form into the folder `prefix` (ending in a
// separator); the save's answer.
bool save_form(save_kind kind, const std::u16string& prefix, bool large);
// Which form loads from the folder: false small, true large; none when what
// loads is neither, whole.
[[nodiscard]] std::optional<bool> loaded_form(save_kind kind, const std::u16string& prefix);

}  // namespace selvane::testing
