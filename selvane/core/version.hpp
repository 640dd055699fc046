// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The library's version.

#include <string_view>

namespace selvane {

/// The version of this build of the library, "major.minor.patch": the same
/// as its CMake package (`find_package(Selvane 0.1)`) and its pkg-config
/// file (`pkg-config --modversion selvane`), so a program can print which
/// library it was linked with.
[[nodiscard]] std::string_view version() noexcept;

}  // namespace selvane
