/*
 * Registers the engine-info command, which binds the engine library and prints its about record
 * and the functions it lacks. On Windows the command depends on whether the library loads; on
 * other platforms binding is always refused and only a message appears. The report is made after a
 * successful binding, as its values come from the engine.
 */
#include <CLI/CLI.hpp>
#include <cstdio>

#include "commands.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/engine/binding.hpp"
#include "selvane/engine/engine.hpp"

namespace selvane::tool {
namespace {

// Separates a text that is absent, shown as (none), from one that is merely empty.
std::string text(const selvane::Text& t) { return t ? selvane::utf16_to_utf8(*t) : "(none)"; }

// Binds whatever engine this build can reach; false when there is none.
bool bind_available_engine() {
#if defined(_WIN32)
  return selvane::engine::load();
#else
  return false;
#endif
}

// Either message ends the command with a plain return; exit status is not touched here.
void engine_info() {
  if (!bind_available_engine()) {
#if defined(_WIN32)
    std::puts("No engine library: SelvaneEngine.dll was not found beside this program.");
#else
    std::puts("No engine library: this build has no engine to bind yet.");
#endif
    return;
  }
  SelvaneEngine::CAboutEngine about;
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
  // Asked after binding, so the list describes the library just bound. An empty list gets a
  // one-line summary, otherwise each name follows on a line of its own.
  const auto missing = selvane::engine::missing_functions();
  if (missing.empty()) {
    std::printf("missing functions   none of %zu\n", selvane::engine::engine_function_count);
  } else {
    std::printf("missing functions   %zu of %zu:\n", missing.size(), selvane::engine::engine_function_count);
    for (const auto& name : missing) std::printf("  %s\n", name.c_str());
  }
}

}  // namespace

void add_engine_info_command(CLI::App& app) {
  auto* command = app.add_subcommand(
      "engine-info", "bind the engine library, if one is available, and print its about record and the functions it lacks");
  command->footer("Example:\n  selvane engine-info");
  // Runs only when the user chose this subcommand, so registering it does not bind the engine.
  command->callback(engine_info);
}

}  // namespace selvane::tool
