// SPDX-License-Identifier: MIT
// The selvane command-line tool: engine information, the tour of the
// library against the simulated engine, the channel tools and the
// programme guide as XMLTV.
// Data goes to stdout, messages to stderr; exit 0 when all went well, 1 for
// bad input, 2 for wrong usage. Output is UTF-8 and never coloured.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.hpp"
#include "selvane/core/version.hpp"
#include "tool_support.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "selvane/core/utf.hpp"
#endif

namespace selvane::tool {
int exit_status = exit_ok;
}

namespace {

// The arguments as UTF-8. Windows hands main() the ANSI code page's idea of
// them, which loses every character outside it; the wide command line has
// them all.
std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> out;
#if defined(_WIN32)
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) {
      const std::wstring arg(wide[i]);
      out.push_back(selvane::utf16_to_utf8(std::u16string(arg.begin(), arg.end())));
    }
    LocalFree(wide);
    return out;
  }
#endif
  out.assign(argv, argv + argc);
  return out;
}

// The command words of `args` as far as they name commands: an unknown
// word where a command must come gets a message that names it and the
// commands there are, instead of CLI11's "A subcommand is required".
void check_command_words(CLI::App& app, const std::vector<std::string>& args) {
  const auto said = [](const std::string& words) {
    return words.empty() ? words : words.substr(0, words.size() - 1) + ": ";
  };
  CLI::App* level = &app;
  std::string path;  // the command words so far, each followed by a blank
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word.empty() || word[0] == '-') return;  // options and help are CLI11's
    const auto commands = level->get_subcommands([](const CLI::App*) { return true; });
    if (commands.empty()) return;
    CLI::App* next = nullptr;
    std::string names;
    for (CLI::App* command : commands) {
      if (command->get_name() == word) next = command;
      names.append(names.empty() ? "" : ", ").append(command->get_name());
    }
    if (next == nullptr)
      throw selvane::tool::tool_error(selvane::tool::exit_usage,
                                      said(path) + "unknown command '" + word + "'; the commands are " + names);
    level = next;
    path.append(word).append(" ");
  }
  const auto commands = level->get_subcommands([](const CLI::App*) { return true; });
  if (commands.empty()) return;
  std::string names;
  for (const CLI::App* command : commands) names.append(names.empty() ? "" : ", ").append(command->get_name());
  throw selvane::tool::tool_error(selvane::tool::exit_usage,
                                  said(path) + "name a command: " + names + " (selvane " + path + "--help tells more)");
}

// Parses the command line and runs the command it names; the exit status.
int run(CLI::App& app, const std::vector<std::string>& args, std::vector<std::string>& reversed) {
  using namespace selvane::tool;
  try {
    check_command_words(app, args);
    app.parse(reversed);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    app.exit(error);
    return exit_usage;
  } catch (const tool_error& error) {
    note(error.what());
    return error.code;
  } catch (const std::exception& error) {
    note(error.what());
    return exit_bad_input;
  }
  return exit_status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace selvane::tool;
#if defined(_WIN32)
  // The same bytes on both targets: no CR before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  CLI::App app("selvane: tools for the player's engine and channel files", "selvane");
  // "/dir/Channels.dat" is a file name on every target, never an option;
  // set before the subcommands are made so they inherit it.
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  app.set_version_flag("-V,--version", "selvane " + std::string(selvane::version()),
                       "Print the version and exit");
  app.footer(
      "Data goes to stdout, messages to stderr. Exit status: 0 ok, 1 bad input, 2 wrong usage.\n\n"
      "Example:\n  selvane demo\n  selvane channels list ~/player/\n  selvane convert ~/player/Channels.dat channels.json");

  auto* channels = app.add_subcommand("channels", "list, check and edit a channel database (Channels.dat)");
  channels->require_subcommand(1);
  channels->footer("Example:\n  selvane channels list ~/player/\n  selvane channels check ~/player/Channels.dat");
  auto* tree = app.add_subcommand("tree", "list, check, show and export channel trees");
  tree->require_subcommand(1);
  tree->footer("Example:\n  selvane tree list ~/player/\n  selvane tree show ~/player/Favourites.tree --channels ~/player/");
  add_engine_commands(app);
  add_channels_list_command(*channels);
  add_check_commands(*channels, *tree);
  add_channels_edit_commands(*channels);
  add_tree_commands(*tree);
  add_convert_command(app);
  add_epg_command(app);
  add_trace_commands(app);

  std::vector<std::string> args = arguments(argc, argv);
  if (args.size() > 1 && args[1] == "help") args[1] = "--help";
  std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);
  int status = run(app, args, reversed);
  // Here for every command: what it printed has reached standard output,
  // or the command fails.
  if (const auto failure = output_failure_at_exit()) {
    if (!failure->empty()) note(*failure);
    if (status == exit_ok) status = exit_bad_input;
  }
  return status;
}
