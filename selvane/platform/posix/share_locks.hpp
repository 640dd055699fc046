// SPDX-License-Identifier: MIT
#pragma once

// The user's lock table: one file in a folder only the user may enter, on
// whose bytes the file layer keeps its share modes and the profile writers
// take their turns. Locks on the bytes of a file itself would bind anybody
// who may read the file, another user's process too, and let it keep the
// player from loading or saving its own files; the table binds only the
// processes of this user.

#include <sys/stat.h>
#include <sys/types.h>

namespace selvane::platform::posix {

// The bytes each file has in the table, from its place on.
enum lock_byte : off_t {
  has_read = 1,
  has_write = 2,
  denies_read = 3,
  denies_write = 4,
  denies_delete = 5,
  profile_writer = 6,  // held by the one writer of a private-profile file
};

// A new open of the effective user's lock table, to hold one open's
// open-file-description locks (for writing when it is to hold a write
// lock); -1 when there is no table, as when another user took its folder's
// name first: nothing is then locked.
[[nodiscard]] int open_lock_table(bool for_writing);

// Where the bytes of the file `info` describes start in the table: a place
// from its device and inode, mixed so that two files meet with a chance of
// 2^-56.
[[nodiscard]] off_t lock_place(const struct stat& info);

}  // namespace selvane::platform::posix
