// The selvane command-line tool.

#include <cstdio>
#include <cstring>
#include <string>

#include "selvane/core/utf.hpp"
#include "selvane/engine/binding.hpp"
#include "selvane/engine/engine.hpp"
#include "tools/selvane/demo.hpp"

namespace {

void print_usage(std::FILE* out) {
  std::fputs(
      "usage: selvane <command>\n"
      "\n"
      "commands:\n"
      "  demo [--dir DIR] [--json]\n"
      "                the library's tour against the simulated engine: devices, a\n"
      "                satellite scan, the channel files, tuning, signal and CI\n"
      "  engine-info   bind the engine library, if one is available, and print its\n"
      "                about record and the functions it lacks\n"
      "  help          print this text\n",
      out);
}

std::string text(const selvane::Text& t) { return t ? selvane::utf16_to_utf8(*t) : "(none)"; }

// Binds whatever engine this build can reach; false when there is none.
bool bind_available_engine() { return selvane::tool::bind_engine(); }

int engine_info() {
  if (!bind_available_engine()) {
    std::puts("No engine library: SelvaneEngine.dll was not found beside this program.");
    return 0;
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
  const auto missing = selvane::engine::missing_functions();
  if (missing.empty()) {
    std::printf("missing functions   none of %zu\n", selvane::engine::engine_function_count);
  } else {
    std::printf("missing functions   %zu of %zu:\n", missing.size(), selvane::engine::engine_function_count);
    for (const auto& name : missing) std::printf("  %s\n", name.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    print_usage(stderr);
    return 2;
  }
  const std::string command = argv[1];
  if (command == "engine-info") return engine_info();
  if (command == "demo") return selvane::tool::demo(argc - 1, argv + 1);
  if (command == "help" || command == "--help" || command == "-h") {
    print_usage(stdout);
    return 0;
  }
  std::fprintf(stderr, "selvane: unknown command '%s'\n\n", command.c_str());
  print_usage(stderr);
  return 2;
}
