// SPDX-License-Identifier: MIT
// The trace's cost: an engine call while no trace runs beside the same call
// through a table that tracing never touches, reached as the facades reach
// theirs (one accessor, one indirect call); and the same call while a trace
// records it.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "selvane/boundary/binding.hpp"
#include "selvane/trace/trace.hpp"
#include "tests/support/temporary_directory.hpp"

namespace selvane::bench {

// plain_table.cpp
engine::EngineApi& plain_table();
const engine::EngineApi& plain_api();

namespace {

using engine::bool8;

bool8 SELVANE_STDCALL signal_state(std::int32_t* level, std::int32_t* quality, bool8* locked) {
  *level = 71;
  *quality = 62;
  *locked = 1;
  return 1;
}

engine::EngineApi signal_table() {
  engine::EngineApi table;
  table.Device_GetSignalState = &signal_state;
  return table;
}


template <class Api>
void call_signal_state(benchmark::State& state, Api&& api) {
  std::int32_t level = 0;
  std::int32_t quality = 0;
  bool8 locked = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(api().Device_GetSignalState(&level, &quality, &locked));
    benchmark::DoNotOptimize(level);
  }
}

void BM_CallUntraced(benchmark::State& state) {
  engine::bind(signal_table());
  call_signal_state(state, []() -> const engine::EngineApi& { return engine::api(); });
  engine::unbind();
}

void BM_CallThroughPlainTable(benchmark::State& state) {
  plain_table() = signal_table();
  call_signal_state(state, plain_api);
}

void BM_CallTraced(benchmark::State& state) {
  testing::TemporaryDirectory dir;
  engine::bind(signal_table());
  if (!engine::trace::start((dir.path() / "bench.trace").u16string())) {
    state.SkipWithError("the trace could not start");
    return;
  }
  call_signal_state(state, []() -> const engine::EngineApi& { return engine::api(); });
  state.counters["dropped"] = static_cast<double>(engine::trace::dropped_frames());
  (void)engine::trace::stop();
  engine::unbind();
}

}  // namespace

BENCHMARK(BM_CallUntraced)->UseRealTime();
BENCHMARK(BM_CallThroughPlainTable)->UseRealTime();
BENCHMARK(BM_CallTraced)->UseRealTime();

}  // namespace selvane::bench
