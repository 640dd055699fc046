// SPDX-License-Identifier: MIT
#pragma once

// The files GetPrivateProfileStringW and the other profile reads look at,
// each parsed once and kept, as Windows keeps it, until its name leads to
// another file or the file changes: any process's write shows at the next
// call. The kernel tells of such changes as they are made (file_watch), so
// a call costs one system call; where it cannot, each call compares the
// file's device, inode, size and times of change and modification to the
// nanosecond.

#include <memory>
#include <string>
#include <string_view>

#include "selvane/platform/posix/profile_parse.hpp"

namespace selvane::platform::posix {

// The bytes of the regular file at `path` as they stand now; empty when
// there is none or it cannot be read.
[[nodiscard]] std::string read_profile_bytes(const std::string& path);

// The file named `name` (as the callers give it) as it stands now: the kept
// parse while the file is unchanged, else a new one; an empty file for no
// name or no file.
[[nodiscard]] std::shared_ptr<const parsed_profile> current_profile(std::u16string_view name);

}  // namespace selvane::platform::posix
