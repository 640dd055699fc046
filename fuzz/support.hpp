// SPDX-License-Identifier: MIT
#pragma once

// Shared pieces of the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <string>

namespace selvane::fuzzing {

// A directory of this process for the files a target writes, with a
// trailing separator. It also holds the run's own runtime directory
// (XDG_RUNTIME_DIR), so the windows of a target meet no other program's.
const std::string& scratch_directory();

// Writes `size` bytes to `name` in the scratch directory and answers the
// file's full name as UTF-16.
std::u16string write_scratch(const std::string& name, const std::uint8_t* data, std::size_t size);

// The bytes as UTF-16 code units (pairs, little-endian; an odd byte is
// dropped).
std::u16string as_utf16(const std::uint8_t* data, std::size_t size);

}  // namespace selvane::fuzzing
