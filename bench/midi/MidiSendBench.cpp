// Time to hand one data-set message to a real JACK port: TMidiOutput's send on a port connected
// to a receiver on a JACK server with the dummy backend. Each send is timed on its own, and the
// median is reported beside the mean; the queue is let drain, untimed, well before it is full.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "JackClients.h"
#include "JackServer.h"
#include "midi/TMidiOutput.h"
#include "protocol/DataSet.h"

namespace {

using Clock = std::chrono::steady_clock;

void ReportSpread(benchmark::State& state, std::vector<double>& samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_ns"] = samples[samples.size() / 2];
  state.counters["p99_ns"] = samples[samples.size() * 99 / 100];
}

template <class SendOnce>
void TimeSends(benchmark::State& state, std::size_t messagesPerSend, std::size_t drainEvery, SendOnce send) {
  corvan::testing::JackServer server;
  corvan::testing::JackMidiReceiver receiver;
  corvan::TMidiOutput output;
  output.SetProductName(receiver.PortName());
  output.Open();
  if (!output.IsOpen()) {
    state.SkipWithError("the JACK output did not open");
    return;
  }
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(state.max_iterations));
  std::size_t sent = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    try {
      send(output);
    } catch (const corvan::EmidioutputError& e) {
      state.SkipWithError(e.what());
      break;
    }
    const auto end = Clock::now();
    const double ns = std::chrono::duration<double, std::nano>(end - start).count();
    state.SetIterationTime(ns * 1e-9);
    samples.push_back(ns);
    if (++sent % drainEvery == 0) receiver.WaitFor(sent * messagesPerSend);
  }
  ReportSpread(state, samples);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messagesPerSend));
}

void BM_JackSendDataSet(benchmark::State& state) {
  const std::vector<std::uint8_t> message = corvan::BuildDataSetMessage(corvan::AddressField(200), 100);
  TimeSends(state, 1, 1000, [&](corvan::TMidiOutput& output) { output.SendLong(message.data(), 13); });
}
BENCHMARK(BM_JackSendDataSet)->UseManualTime()->Iterations(50000)->Unit(benchmark::kNanosecond);

// A whole patch as New and Open send it: 255, 155 and 13 bytes.
void BM_JackSendPatch(benchmark::State& state) {
  std::vector<std::vector<std::uint8_t>> blocks;
  for (std::size_t length : {255u, 155u, 13u}) {
    std::vector<std::uint8_t> block(corvan::kExclusiveHeader.begin(), corvan::kExclusiveHeader.end());
    block.resize(length - 1, 0x10);
    block.push_back(corvan::kEndOfExclusive);
    blocks.push_back(block);
  }
  TimeSends(state, 3, 100, [&](corvan::TMidiOutput& output) {
    for (const auto& block : blocks) output.SendLong(block.data(), static_cast<std::uint16_t>(block.size()));
  });
}
BENCHMARK(BM_JackSendPatch)->UseManualTime()->Iterations(10000)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
