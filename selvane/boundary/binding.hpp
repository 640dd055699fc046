// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The table of engine functions through which every facade calls the engine,
/// and its binding: to a table built in-process (the simulated engine, the
/// fake engine of the tests) or, on Windows, to the functions exported by the
/// engine library.
///
/// Before anything is bound, and for every function an engine lacks, the
/// table holds a stub that ignores its arguments and answers zero, false or
/// null. Nothing ever calls a null pointer.

#include <string>
#include <vector>

#include "selvane/boundary/function_list.hpp"

namespace selvane::engine {

/// One member per engine function, named as the function.
struct EngineApi {
/// Makes one line of engine_functions.def a member of EngineApi: a pointer to
/// the stdcall function `Name`, null until the table is bound.
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) Result(SELVANE_STDCALL* Name) Params = nullptr;
#include "selvane/boundary/engine_functions.def"
};

/// Installs `table`; its null members become stubs and are listed by
/// missing_functions(). A module loaded by load() stays loaded until the next
/// load() or unload().
void bind(const EngineApi& table);

/// Goes back to the state before any binding: every function a stub.
void unbind();

/// The table in use. Facades call `engine::api().Name(...)`.
[[nodiscard]] const EngineApi& api();

/// Names of the functions that the current binding lacks, in list order.
[[nodiscard]] std::vector<std::string> missing_functions();

/// The table with every function a stub, as unbind() leaves it.
[[nodiscard]] const EngineApi& stub_table();

#if defined(_WIN32) || defined(SELVANE_DOXYGEN)
/// Windows only. Loads the engine library and binds its functions by their decorated
/// names. A bare file name is looked up in the application's own directory
/// (and, for the libraries it needs, in the system directory) only: never in
/// the current directory or on PATH, so a library planted there is never
/// picked up. A relative path with folders is taken relative to the
/// application's directory; an absolute path is used as it is.
///
/// Returns false, with the binding unchanged, when the library cannot be
/// loaded. Returns true once it is bound, also when functions are missing.
bool load(const std::u16string& path = u"SelvaneEngine.dll");

/// Windows only. Unbinds and releases a module loaded by load().
void unload();
#endif

}  // namespace selvane::engine
