// SPDX-License-Identifier: MIT
// The EPG stream: events as the engine delivers them through the stream
// callback, one in ten a repeat of a start time already seen, beside
// copying the same events into a reserved vector. The same stream at 10,000
// and 1,000,000 events shows that the cost per event stays.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/floors.hpp"
#include "selvane/plugins/epg_stream.hpp"

namespace selvane::bench {
namespace {

using SelvaneEngine::CEPGEvent;
using SelvaneEngine::EPGEventEngine;

// One record whose start time changes from event to event: the engine's
// records are as large as 4.6 KB each, and only their times differ here.
std::unique_ptr<EPGEventEngine> make_record() {
  auto record = std::make_unique<EPGEventEngine>();
  std::memset(static_cast<void*>(record.get()), 0, sizeof(EPGEventEngine));
  record->Size = EPGEventEngine::record_size;
  record->Duration = 30LL * 60 * 10'000'000;
  record->Caption.write(u"Evening news");
  record->Text.write(u"The news of the day, the weather and the sport results of the evening.");
  return record;
}

// The start time of event `i`: every tenth repeats the one five events
// before it.
std::int64_t start_of(std::size_t i) {
  constexpr std::int64_t base = 133'000'000'000'000'000;  // about 2022, as a FILETIME count
  constexpr std::int64_t step = 5LL * 60 * 10'000'000;
  const std::size_t slot = (i % 10 == 9) ? i - 5 : i;
  return base + static_cast<std::int64_t>(slot) * step;
}

// Both sizes start every repetition from the same state: the collection
// empty and its memory given back, and no cache holding what the last pass
// left, so the small size does not run in a cache the large one overflows.
// Writing a buffer larger than the last-level cache evicts it.
void start_cold() {
  constexpr std::size_t eviction_bytes = 64u << 20;
  static const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(eviction_bytes);
  static unsigned char pass = 0;
  std::memset(buffer.get(), ++pass, eviction_bytes);
  benchmark::ClobberMemory();
}

void BM_EpgStream(benchmark::State& state) {
  const auto events = static_cast<std::size_t>(state.range(0));
  const auto record = make_record();
  for (auto _ : state) {
    state.PauseTiming();
    SelvaneEngine::EPGStreamManager::Disable();  // an empty collection
    start_cold();
    state.ResumeTiming();
    for (std::size_t i = 0; i < events; ++i) {
      record->Time = start_of(i);
      SelvaneEngine::EPGStreamManager_StreamCallback(record.get());
    }
    benchmark::DoNotOptimize(SelvaneEngine::EPGStreamManager::GetCount());
  }
  SelvaneEngine::EPGStreamManager::Disable();
}

// The copy floor: the event's fields and texts copied into a vector
// reserved for all of them, no check, no repeat dropped.
struct CopiedEvent {
  std::int64_t time = 0;
  std::int64_t duration = 0;
  std::u16string caption;
  std::u16string text;
};

void BM_CopyEventsToReservedVector(benchmark::State& state) {
  const auto events = static_cast<std::size_t>(state.range(0));
  const auto record = make_record();
  std::vector<CopiedEvent> copied;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<CopiedEvent>().swap(copied);
    start_cold();
    state.ResumeTiming();
    copied.reserve(events);
    for (std::size_t i = 0; i < events; ++i) {
      record->Time = start_of(i);
      copied.push_back({record->Time, record->Duration, floor_text(record->Caption), floor_text(record->Text)});
    }
    benchmark::DoNotOptimize(copied.data());
  }
}

}  // namespace

// Every pass is preceded by an untimed eviction of the caches; a short
// minimum time keeps the many passes of the small size affordable.
BENCHMARK(BM_EpgStream)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2);
BENCHMARK(BM_CopyEventsToReservedVector)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2);

}  // namespace selvane::bench
