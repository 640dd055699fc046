// SPDX-License-Identifier: MIT
#pragma once

// The selvane tool's channel list readers as the fuzz targets drive them:
// a file a user downloaded, read by one format, and what was read written
// by every format.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace selvane::fuzzing {

// Reads the bytes as a file of the format called `format` and hands what
// it read to every writer. A file the reader refuses ends the run there, as
// it ends the tool's command; anything else the reader or a writer does
// wrong is left to the sanitizers, or traps.
void read_then_write_every_format(std::string_view format, const std::uint8_t* data, std::size_t size);

}  // namespace selvane::fuzzing
