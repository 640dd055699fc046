/*
 * Holds the one table of engine function pointers that callers reach through api. It starts out
 * filled with stubs, which ignore their arguments and return a zero value or nothing. bind
 * installs a copy of the given table with stubs in place of its null entries, and unbind restores
 * the stubs, so an entry can be called without a null check.
 */
#include "selvane/engine/binding.hpp"

#include <type_traits>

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
#include "selvane/engine/engine_functions.def"
  return table;
}

constexpr EngineApi stubs = make_stub_table();

// Constant-initialised, so a facade called during static initialisation
// already finds stubs.
EngineApi current = stubs;

}  // namespace

static_assert(engine_functions.size() == 118);
static_assert(sizeof(EngineApi) == 118 * sizeof(void (*)()));

void bind(const EngineApi& table) {
  EngineApi next = table;
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  if (next.Name == nullptr) next.Name = stubs.Name;
#include "selvane/engine/engine_functions.def"
  current = next;
}

void unbind() { current = stubs; }

const EngineApi& api() { return current; }

const EngineApi& stub_table() { return stubs; }

std::vector<std::string> missing_functions() {
  std::vector<std::string> missing;
// Compares with the stub, not with null, because bind has already replaced null entries.
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  if (current.Name == stubs.Name) missing.emplace_back(#Name);
#include "selvane/engine/engine_functions.def"
  return missing;
}

}  // namespace selvane::engine
