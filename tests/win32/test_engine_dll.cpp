// SPDX-License-Identifier: MIT
// An engine DLL for the loader's tests. Every function of the list is here;
// each one notes its own name as the last call and answers zero, so a test
// that calls through the loaded table can tell which export it reached.

#include <type_traits>

#include "selvane/boundary/function_list.hpp"

namespace {

const char* last_call = "";

template <class Result>
Result zero() {
  if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace

// The rows name the types of namespace selvane::engine unqualified.
using namespace selvane::engine;

// The rows name their parameters, and these bodies use none of them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  extern "C" Result SELVANE_STDCALL Name Params {     \
    last_call = #Name;                                \
    return zero<Result>();                            \
  }
#include "selvane/boundary/engine_functions.def"

// Name of the engine function called last, "" before any call.
extern "C" const char* selvane_test_engine_last_call() { return last_call; }
