// SPDX-License-Identifier: MIT
#pragma once

// The benchmark executable as a helper process of its own (main.cpp).

#include <filesystem>
#include <string>

namespace selvane::bench {

// The full path of this executable.
[[nodiscard]] std::filesystem::path own_executable();

// Runs `command` through the shell and keeps its standard output in
// `output`; false when it could not run or failed.
[[nodiscard]] bool run_command(const std::string& command, std::string& output);

}  // namespace selvane::bench
