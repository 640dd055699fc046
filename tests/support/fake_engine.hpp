// SPDX-License-Identifier: MIT
#pragma once

// An engine for tests: every engine function is a std::function member that a
// test sets as it needs; an unset one answers zero, false or null. Every call
// is logged with the function's name and a copy of each record passed.
//
// Constructing a FakeEngine binds it; destroying it unbinds. One at a time.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "selvane/boundary/binding.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::testing {

using engine::bool8;
using engine::epg_stream_callback;
using engine::scan_environment;

struct FakeCall {
  std::string function;
  // One entry per record argument, in argument order; empty for a null
  // pointer. Scalars, texts and buffers are not copied.
  std::vector<std::vector<std::uint8_t>> records;
};

class FakeEngine {
 public:
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) std::function<Result Params> Name;
#include "selvane/boundary/engine_functions.def"

  [[nodiscard]] const std::vector<FakeCall>& calls() const { return calls_; }
  // The calls of one function, in order.
  [[nodiscard]] std::vector<FakeCall> calls_to(std::string_view function) const;
  // Names of all calls, in order.
  [[nodiscard]] std::vector<std::string> call_names() const;
  void clear_calls() { calls_.clear(); }

  // Calls the notification callback whose address the library handed over in
  // its last start record, as the engine would. Answers 0 when none was.
  std::int32_t notify(std::uint32_t message, WPARAM wparam, LPARAM lparam);

  // The engine table of this fake; bound by the constructor.
  [[nodiscard]] static engine::EngineApi table();

  // The fake in use, for the thunks.
  static FakeEngine* active;
  std::vector<FakeCall> calls_;
};

}  // namespace selvane::testing
