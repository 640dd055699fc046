// SPDX-License-Identifier: MIT
// Build tool: writes the module-definition file of a DLL that exports the
// engine's functions under the engine's decorated names.
//
//   engine_exports --library NAME [--omit Name,Name,...] [--export Symbol]... OUTPUT
//
// mingw calls a stdcall function Name@N in a .def file, while the engine's
// clients look for _Name@N, so every row is an alias: _Name@N = Name@N.
// --omit leaves functions out, to build engines that lack some of them;
// --export adds a plain (cdecl) symbol of the DLL's own under its C name.
//
// Runs on the build machine, so it is compiled by the host compiler from the
// same header-only list the library uses; a row added there shows up here.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "selvane/boundary/function_list.hpp"

namespace {

struct Options {
  std::string library;
  std::set<std::string, std::less<>> omitted;
  std::vector<std::string> extra_exports;
  std::string output;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "engine_exports: " << message << '\n'
            << "usage: engine_exports --library NAME [--omit Name,Name,...] "
               "[--export Symbol]... OUTPUT\n";
  std::exit(1);
}

bool is_engine_function(std::string_view name) {
  for (const auto& function : selvane::engine::engine_functions) {
    if (function.name == name) return true;
  }
  return false;
}

// A .def token must not be split or read as an alias by the linker.
bool is_plain_token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '=' || c == ';' || c == '"')
      return false;
  }
  return true;
}

bool is_c_identifier(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (const char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_';
    if (!ok) return false;
  }
  return true;
}

void add_omitted(Options& options, std::string_view list) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::size_t length = comma == std::string_view::npos ? comma : comma - start;
    const std::string_view name = list.substr(start, length);
    if (!is_engine_function(name)) {
      fail("--omit: no engine function is named '" + std::string(name) + "'");
    }
    options.omitted.emplace(name);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) fail(std::string(argument) + " needs a value");
      return argv[++i];
    };
    if (argument == "--library") {
      options.library = value();
      if (!is_plain_token(options.library)) fail("--library: not a usable library name");
    } else if (argument == "--omit") {
      add_omitted(options, value());
    } else if (argument == "--export") {
      const std::string_view symbol = value();
      if (!is_c_identifier(symbol)) {
        fail("--export: '" + std::string(symbol) + "' is not a C identifier");
      }
      options.extra_exports.emplace_back(symbol);
    } else if (argument.starts_with("--")) {
      fail("unknown option " + std::string(argument));
    } else if (options.output.empty()) {
      options.output = argument;
    } else {
      fail("more than one output file");
    }
  }
  if (options.library.empty()) fail("--library is required");
  if (options.output.empty()) fail("no output file");
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);

  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  if (!out) fail("cannot write " + options.output);
  out << "LIBRARY " << options.library << "\nEXPORTS\n";
  for (const auto& function : selvane::engine::engine_functions) {
    if (options.omitted.contains(function.name)) continue;
    out << "  " << selvane::engine::decorated_name(function) << " = " << function.name << '@'
        << function.argument_bytes << '\n';
  }
  for (const auto& symbol : options.extra_exports) out << "  " << symbol << '\n';
  out.close();
  if (!out) {
    // A truncated list must not pass for an up-to-date one.
    std::remove(options.output.c_str());
    fail("cannot write " + options.output);
  }
  return 0;
}
