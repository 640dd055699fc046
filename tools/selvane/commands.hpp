// SPDX-License-Identifier: MIT
#pragma once

// The command groups of the tool. Each adds its subcommands to the tool's
// application; a command's callback leaves its exit code in `exit_status`
// or throws tool_error.

namespace CLI {
class App;
}

namespace selvane::tool {

extern int exit_status;

// engine-info and demo.
void add_engine_commands(CLI::App& app);
void add_channels_list_command(CLI::App& channels);
void add_check_commands(CLI::App& channels, CLI::App& tree);
void add_channels_edit_commands(CLI::App& channels);
void add_tree_commands(CLI::App& tree);
void add_convert_command(CLI::App& app);
void add_epg_command(CLI::App& app);
void add_trace_commands(CLI::App& app);

}  // namespace selvane::tool
