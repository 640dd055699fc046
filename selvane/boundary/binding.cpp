// SPDX-License-Identifier: MIT
#include "selvane/boundary/binding.hpp"

#include <type_traits>

#include "selvane/boundary/trace_hooks.hpp"

namespace selvane::engine {
namespace {

template <class Function>
struct stub;

template <class R, class... A>
struct stub<R(SELVANE_STDCALL*)(A...)> {
  static R SELVANE_STDCALL call(A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

constexpr EngineApi make_stub_table() {
  EngineApi table;
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) table.Name = &stub<decltype(table.Name)>::call;
#include "selvane/boundary/engine_functions.def"
  return table;
}

constexpr EngineApi stubs = make_stub_table();

// Constant-initialised, so a facade called during static initialisation
// already finds stubs. `bound` is the engine's table; `current` is the one
// the facades call: `bound` itself, or the trace's wrappers of it while a
// trace runs.
EngineApi bound = stubs;
EngineApi current = stubs;
const EngineApi* trace_wrappers = nullptr;

void install() { current = trace_wrappers != nullptr ? *trace_wrappers : bound; }

}  // namespace

static_assert(engine_functions.size() == 118);
static_assert(sizeof(EngineApi) == 118 * sizeof(void (*)()));

void bind(const EngineApi& table) {
  EngineApi next = table;
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  if (next.Name == nullptr) next.Name = stubs.Name;
#include "selvane/boundary/engine_functions.def"
  bound = next;
  install();
  trace::detail::start_from_environment();
}

void unbind() {
  bound = stubs;
  install();
}

const EngineApi& api() { return current; }

const EngineApi& stub_table() { return stubs; }

std::vector<std::string> missing_functions() {
  std::vector<std::string> missing;
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  if (bound.Name == stubs.Name) missing.emplace_back(#Name);
#include "selvane/boundary/engine_functions.def"
  return missing;
}

namespace detail {

const EngineApi& bound_table() { return bound; }

void install_trace_wrappers(const EngineApi* wrappers) {
  trace_wrappers = wrappers;
  install();
}

}  // namespace detail
}  // namespace selvane::engine
