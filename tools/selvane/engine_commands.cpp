// SPDX-License-Identifier: MIT
// selvane engine-info and selvane demo: the engine this build reaches.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.hpp"
#include "selvane/boundary/binding.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/engine/engine.hpp"
#include "tools/selvane/demo.hpp"

namespace selvane::tool {
namespace {

// Registers the subcommands engine-info and demo; their work runs in callbacks once the command
// line is parsed. The first binds the engine library and prints its about record and the functions
// it lacks. The second packs its parsed options back into an argument vector, calls demo() with it
// and keeps the result in exit_status. A text the engine left unset prints as "(none)".
std::string text(const selvane::Text& t) { return t ? selvane::utf16_to_utf8(*t) : "(none)"; }

void engine_info() {
  // Binding comes before any call into the engine. Without a library the command says so on
  // standard output and returns, leaving exit_status as it was.
  if (!bind_engine()) {
    std::puts("No engine library: SelvaneEngine.dll was not found beside this program.");
    return;
  }
  SelvaneEngine::CAboutEngine about;
  // Has to run before the fields are printed.
  about.Get();
  const auto version = [](std::int32_t v) {
    return selvane::utf16_to_utf8(SelvaneEngine::Engine::VersionAsString(v));
  };
  std::printf("engine version      %s (%d)\n", version(about.m_EngineVerion).c_str(), about.m_EngineVerion);
  std::printf("engine interface    %d\n", about.m_EngineApiVersion);
  std::printf("module interface    %d\n", about.m_ModuleApiVersion);
  std::printf("plug-in interface   %d\n", about.m_PluginApiVersion);
  std::printf("release build       %s\n", about.m_bRelease ? "yes" : "no");
  std::printf("extension           %s\n", text(about.m_ExtName).c_str());
  std::printf("current device      %s (id %d)\n", text(about.m_CurDevice).c_str(), about.m_CurDeviceID);
  std::printf("current device file %s\n", text(about.m_CurDeviceFile).c_str());
  const auto missing = selvane::engine::missing_functions();
  if (missing.empty()) {
    std::printf("missing functions   none of %zu\n", selvane::engine::engine_function_count);
  } else {
    std::printf("missing functions   %zu of %zu:\n", missing.size(), selvane::engine::engine_function_count);
    for (const auto& name : missing) std::printf("  %s\n", name.c_str());
  }
}

}  // namespace

void add_engine_commands(CLI::App& app) {
  auto* command = app.add_subcommand(
      "engine-info", "bind the engine library, if one is available, and print its about record and the functions it lacks");
  command->footer("Example:\n  selvane engine-info");
  command->callback(engine_info);

  // The tour reads its own arguments; they are declared here for --help and
  // handed on as given.
  struct demo_options {
    std::string dir;
    bool json = false;
    std::string plans;
    std::string trace;
  };
  // Shared because CLI11 keeps references to the members and fills them after this function has
  // returned; the callback's copy of the pointer keeps them alive.
  auto options = std::make_shared<demo_options>();
  auto* tour = app.add_subcommand(
      "demo", "the library's tour against the simulated engine: devices, a satellite scan, the channel files, "
              "tuning, signal and CI");
  tour->add_option("--dir", options->dir, "where the tour keeps its channel files");
  tour->add_flag("--json", options->json, "the tour's report as JSON");
  // The folder is optional, so an empty string can mean either no --plans or a bare one. The
  // option itself is kept so that the callback can ask its count().
  auto* plans = tour->add_option("--plans", options->plans,
                                 "scan the real transponder plans of dtv-scan-tables from this folder "
                                 "(without one: /usr/share/dvb, on Windows Z:\\usr\\share\\dvb)")
                    ->expected(0, 1);
  tour->add_option("--trace", options->trace,
                   "record everything that crosses the engine boundary during the tour into this trace file "
                   "(read it with selvane trace dump)");
  tour->footer("Example:\n  selvane demo --dir /tmp/tour\n  selvane demo --plans\n  selvane demo --trace tour.trace");
  tour->callback([options, plans] {
    // The first entry stands where main() has the program's name. For "selvane demo --dir
    // /tmp/tour --plans" the list is demo, --dir, /tmp/tour, --plans: a count of 4, and 5 pointers
    // with the closing null.
    std::vector<std::string> args = {"demo"};
    if (!options->dir.empty()) args.insert(args.end(), {"--dir", options->dir});
    if (options->json) args.emplace_back("--json");
    if (!options->trace.empty()) args.insert(args.end(), {"--trace", options->trace});
    // Added last, so a bare --plans has no argument after it that could be read as its folder.
    if (plans->count() > 0) {
      args.emplace_back("--plans");
      if (!options->plans.empty()) args.push_back(options->plans);
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so they are taken only once the list is
    // complete; adding to it later could move the strings.
    for (auto& arg : args) argv.push_back(arg.data());
    // Ends the vector as main()'s argv ends; the count passed on comes from args and leaves it
    // out.
    argv.push_back(nullptr);
    exit_status = demo(static_cast<int>(args.size()), argv.data());
  });
}

}  // namespace selvane::tool
