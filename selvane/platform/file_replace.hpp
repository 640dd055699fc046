// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Replacing a file whole, as every saver of the library and its tool does.

#include <functional>
#include <string>

#include "selvane/core/handles.hpp"

namespace selvane::platform {

/// Writes a new file in the place of `target`, whole or not at all.
///
/// `write` fills a temporary file: a new name in the target's own folder,
/// created exclusively (`CREATE_NEW`, and on posix never through a link), so
/// no other saver, no file left by a crashed save and no link planted at any
/// name is ever written to. When `write` succeeds the file is flushed and
/// moved over the target in one step; readers see the old file or the new
/// one, never a part. Savers racing each other each move a whole file, and
/// the last one stays.
///
/// Where `target` is a symbolic link, the file it names is replaced and the
/// link stays. On posix the new file keeps the old one's permissions, and
/// its owner and group where the process may set them.
///
/// Fails before writing anything when the target is read-only
/// (`FILE_ATTRIBUTE_READONLY`: on posix, a file without write permission)
/// or a folder, with `ERROR_ACCESS_DENIED`. A reader that holds the target
/// open without sharing deletion keeps the move off; it is tried again for
/// about two seconds, then the save fails with `ERROR_SHARING_VIOLATION`.
/// On every failure the old file stands, the temporary file is gone, the
/// answer is false and GetLastError() tells why.
bool replace_file(const std::u16string& target, const std::function<bool(file_handle file)>& write);

/// The same with the new file's bytes at hand.
bool replace_file(const std::u16string& target, std::string_view bytes);

/// Writes exactly `count` bytes at the file pointer of `file`, in as many
/// WriteFile calls as it takes; false on any failure.
bool write_all(file_handle file, const void* buffer, std::size_t count);

/// The name a save of `target` writes: the file a symbolic link there names,
/// through any chain of links (posix); on Windows `target` itself.
[[nodiscard]] std::u16string final_name(const std::u16string& target);

/// Whether `name` is one of the temporary files of replace_file(): what a
/// crashed save left behind, never anybody's data.
///
/// A temporary file's name is its target's, a dot, the writing process's id
/// and start time and 64 random bits in hexadecimal, and ".selvane-tmp".
/// Each save first removes the temporary files of its target whose writer
/// has ended (a save that was killed or lost its power), and leaves those of
/// a live writer.
[[nodiscard]] bool is_temporary_name(std::u16string_view name);

/// A name a save of `target` in this process would give its temporary file.
[[nodiscard]] std::u16string temporary_name(const std::u16string& target);

}  // namespace selvane::platform
