// SPDX-License-Identifier: MIT
// Channel records: one record to a channel and back, and a channel list
// handed over by the engine (message 1156). Each beside its floor: copying
// the bytes and making the texts and the stream array, which every
// conversion must allocate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "bench/fixtures.hpp"
#include "bench/floors.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification.hpp"

namespace selvane::bench {
namespace {

using ChListFormat::TChannelInfoStruct;
using SelvaneEngine::CChannel;

// Records and channels cycled through, so no one record stays hot alone.
constexpr std::size_t sample_count = 1024;
constexpr std::size_t received_count = 10'000;

const std::vector<TChannelInfoStruct>& sample_records() {
  static const auto records = make_records(sample_count);
  return records;
}

const ChFormat::ChannelList& sample_channels() {
  static const auto channels = make_channels(sample_count);
  return channels;
}

void BM_ChannelFromRecord(benchmark::State& state) {
  const auto& records = sample_records();
  std::size_t i = 0;
  for (auto _ : state) {
    CChannel channel(&records[i++ % sample_count]);
    benchmark::DoNotOptimize(&channel);
  }
}

void BM_CopyRecordAndTexts(benchmark::State& state) {
  const auto& records = sample_records();
  std::size_t i = 0;
  for (auto _ : state) {
    TChannelInfoStruct copy;
    std::memcpy(static_cast<void*>(&copy), &records[i++ % sample_count], sizeof copy);
    benchmark::DoNotOptimize(&copy);
    std::u16string caption = floor_text(copy.Caption);
    std::u16string service = floor_text(copy.ServiceLabel);
    std::u16string provider = floor_text(copy.ProviderLabel);
    std::u16string network = floor_text(copy.NetworkName);
    // The stream array is part of the same objects: its slots copied into a
    // new shared array, as any reader must make it.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(copy.LngStreamCount > 0 ? copy.LngStreamCount : 0),
                                             TChannelInfoStruct::stream_slots);
    auto streams = std::make_shared<CChannel::LngStreamArray>(count);
    for (std::size_t k = 0; k < count; ++k) {
      floor_stream(copy.LngStreams[k], (*streams)[k]);
    }
    benchmark::DoNotOptimize(caption.data());
    benchmark::DoNotOptimize(service.data());
    benchmark::DoNotOptimize(provider.data());
    benchmark::DoNotOptimize(network.data());
    benchmark::DoNotOptimize(streams.get());
  }
}

void BM_ToEngineFormat(benchmark::State& state) {
  const auto& channels = sample_channels();
  TChannelInfoStruct record;
  std::size_t i = 0;
  for (auto _ : state) {
    channels[i++ % sample_count]->ToEngineFormat(&record);
    benchmark::DoNotOptimize(&record);
    benchmark::ClobberMemory();
  }
}

void BM_ZeroAndCopyRecord(benchmark::State& state) {
  const auto& records = sample_records();
  TChannelInfoStruct record;
  std::size_t i = 0;
  for (auto _ : state) {
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    benchmark::DoNotOptimize(&record);
    std::memcpy(static_cast<void*>(&record), &records[i++ % sample_count], sizeof record);
    benchmark::DoNotOptimize(&record);
    benchmark::ClobberMemory();
  }
}

// The engine's list: the records and one whose Length 0 ends it.
const std::vector<TChannelInfoStruct>& received_records() {
  static const auto records = [] {
    auto made = make_records(received_count);
    made.emplace_back();
    return made;
  }();
  return records;
}

void BM_ReceiveChannelList(benchmark::State& state) {
  const auto& records = received_records();
  std::size_t received = 0;
  const auto subscription = SelvaneEngine::Engine::OnReceiveChannelList.subscribe(
      [&received](const std::vector<std::shared_ptr<CChannel>>& list) { received = list.size(); });
  for (auto _ : state) {
    const auto answer =
        SelvaneEngine::CmdCallBackProc(1156, reinterpret_cast<WPARAM>(records.data()), 0);
    benchmark::DoNotOptimize(answer);
  }
  SelvaneEngine::Engine::OnReceiveChannelList.unsubscribe(subscription);
  if (received != received_count) state.SkipWithError("the list did not arrive whole");
}

void BM_ConstructRecords(benchmark::State& state) {
  const auto& records = received_records();
  for (auto _ : state) {
    std::vector<std::shared_ptr<CChannel>> list;
    list.reserve(received_count);
    for (std::size_t i = 0; i < received_count; ++i) list.push_back(std::make_shared<CChannel>(&records[i]));
    benchmark::DoNotOptimize(list.data());
  }
}

}  // namespace

BENCHMARK(BM_ChannelFromRecord)->UseRealTime();
BENCHMARK(BM_CopyRecordAndTexts)->UseRealTime();
BENCHMARK(BM_ToEngineFormat)->UseRealTime();
BENCHMARK(BM_ZeroAndCopyRecord)->UseRealTime();
BENCHMARK(BM_ReceiveChannelList)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ConstructRecords)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace selvane::bench
