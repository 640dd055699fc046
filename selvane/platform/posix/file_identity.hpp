// SPDX-License-Identifier: MIT
#pragma once

// What a save keeps of the file it replaces, on posix: where a link points
// and who owns the file with which permissions. Windows has no such thing to
// keep through a rename (its read-only attribute stops a save first).

#include <string>

#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {

// `name` with every symbolic link of its last component followed, however
// many there are (at most 40, as the kernel allows); a relative link counts
// from the link's own folder. A name that is no link comes back unchanged.
[[nodiscard]] std::u16string resolve_links(const std::u16string& name);

// Gives the open file `to` the permission bits of the file `from`, and its
// owner and group where the process may; true also when `from` does not
// exist (a new file keeps what it was made with).
bool take_identity(HANDLE to, const std::u16string& from);

}  // namespace selvane::platform::posix
