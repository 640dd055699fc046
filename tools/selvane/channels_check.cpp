// SPDX-License-Identifier: MIT
// selvane channels check / selvane tree check: whether a file loads and, if
// not, why. Read-only: a missing file stays missing.

#include <CLI/CLI.hpp>

#include "channel_files.hpp"
#include "commands.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

// `what` is both the noun in the printed line and the choice of description: "folders" selects the
// tree wording, anything else the database wording.
void report(const std::string& file, const file_check& check, const char* what) {
  if (check.ok()) {
    print(file + ": loads: " + std::to_string(check.count) + " " + what + ", format version " +
          std::to_string(check.version) + "\n");
  } else {
    // The string_view makes this compare the characters; two const char* would compare addresses.
    const bool tree = std::string_view(what) == "folders";
    print(file + ": does not load: " + (tree ? describe_tree_file(file, check) : describe_database_file(file, check)) +
          "\n");
    // Set instead of failing through fail_input, because a file that does not load is still an
    // answer this command has printed.
    exit_status = exit_bad_input;
  }
}

}  // namespace

void add_check_commands(CLI::App& channels, CLI::App& tree) {
  // The parser fills this string and the callback reads it after this function has returned, so
  // the callback's copy of the shared_ptr has to keep it alive.
  auto database = std::make_shared<std::string>();
  auto* command = channels.add_subcommand("check", "say whether Channels.dat loads and, when it does not, why");
  command->add_option("DIR|FILE", *database, "a directory with Channels.dat, or a channel database file")->required();
  command->footer(
      "Exit status 0 when the file loads, 1 when it does not. Nothing is written, and a missing file is not created.\n"
      "Example:\n  selvane channels check ~/player/\n"
      "  ~/player/Channels.dat: does not load: file size mismatch: the header says 2672 bytes, the file has 2671");
  command->callback([database] {
    // Resolved first, so the printed line names the Channels.dat that was checked and not the
    // directory given.
    const std::string file = database_file(*database);
    report(file, check_channel_database(wide_name(file)), "channels");
  });

  auto tree_file = std::make_shared<std::string>();
  auto* tree_command = tree.add_subcommand("check", "say whether a channel tree file loads and, when it does not, why");
  tree_command->add_option("FILE", *tree_file, "a channel tree file")->required();
  tree_command->footer(
      "Exit status 0 when the file loads, 1 when it does not. Nothing is written, and a missing file is not created.\n"
      "Example:\n  selvane tree check ~/player/Favourites.tree\n  ~/player/Favourites.tree: loads: 3 folders, format version 107");
  // The tree path is passed on unresolved, as no default file name stands for a directory here.
  tree_command->callback([tree_file] { report(*tree_file, check_tree_file(wide_name(*tree_file)), "folders"); });
}

}  // namespace selvane::tool
