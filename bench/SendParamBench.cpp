// The editor's own share of one parameter change, beside the 4.16 ms that a 13-byte message
// takes on a 31,250-baud MIDI cable.
#include <benchmark/benchmark.h>

#include "protocol/PatchSession.h"
#include "RecordingPort.h"

namespace {

void BM_SendParam(benchmark::State& state) {
  corvan::testing::DiscardingPort port;
  corvan::PatchSession session(port);
  float value = 0;
  for (auto _ : state) {
    session.SendParam(200, value);
    value = value >= 100 ? 0 : value + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendParam);

void BM_SendPatchName(benchmark::State& state) {
  corvan::testing::DiscardingPort port;
  corvan::PatchSession session(port);
  for (auto _ : state) session.SendPatchName("CLEAN CRUNCH");
  state.SetItemsProcessed(state.iterations() * 13);
}
BENCHMARK(BM_SendPatchName);

}  // namespace
