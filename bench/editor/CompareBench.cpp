// Compare's switches beside a whole patch: the bytes each sends and the time they take on a
// 31,250-baud MIDI cable (10 bits a byte), for 1, 10 and every parameter different; and the
// marking of the differences on every control.
#include <benchmark/benchmark.h>

#include <vector>

#include "device/Memory.h"
#include "editor/Catalogue.h"
#include "editor/TForm1.h"
#include "protocol/PatchFile.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"

namespace {

using corvan::Catalogue;
using corvan::ControlSpec;

using corvan::testing::ByteCountingPort;

double CableMs(double bytes) { return bytes * 10 / 31.25; }

// The default patch with the first `count` parameter addresses given another value; a count
// past the parameters' number changes every one of them and the name.
corvan::PatchImage Changed(int count) {
  corvan::PatchImage image = corvan::device::ImageFromMemory(corvan::device::DefaultMemory());
  std::vector<std::int32_t> addresses;
  for (const ControlSpec& row : Catalogue())
    if (row.Tag() >= 0 && (row.IsKnobOrSlider() || row.IsButton())) addresses.push_back(row.Tag());
  int changed = 0;
  for (const std::int32_t address : addresses) {
    if (changed == count) break;
    image.StoreParam(address, image.GetParam(address) == 0 ? 1 : 0);
    ++changed;
  }
  if (count > changed)
    for (int i = 0; i < corvan::kPatchNameLength; ++i) image.StoreParam(corvan::kPatchNameAddress + 2 * i, 'A' + i);
  return image;
}

void BM_CompareSwitch(benchmark::State& state) {
  ByteCountingPort port;
  corvan::PatchSession session(port);
  corvan::TForm1 form(session);
  session.Image() = corvan::device::ImageFromMemory(corvan::device::DefaultMemory());
  form.RefreshControls();
  form.SetReference();
  session.Image() = Changed(static_cast<int>(state.range(0)));
  form.RefreshControls();
  port.bytes = 0;
  for (auto _ : state) form.Compare();
  const double perSwitch = double(port.bytes) / double(state.iterations());
  state.counters["bytes_per_switch"] = perSwitch;
  state.counters["cable_ms_per_switch"] = CableMs(perSwitch);
}
BENCHMARK(BM_CompareSwitch)->Arg(1)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WholePatch(benchmark::State& state) {
  ByteCountingPort port;
  const corvan::PatchImage image = Changed(1000);
  for (auto _ : state) corvan::SendPatch(corvan::PatchToSend(image), port);
  const double perSend = double(port.bytes) / double(state.iterations());
  state.counters["bytes_per_send"] = perSend;
  state.counters["cable_ms_per_send"] = CableMs(perSend);
}
BENCHMARK(BM_WholePatch)->Unit(benchmark::kMicrosecond);

// Every control different from the reference: marking them all.
void BM_MarkAllDifferences(benchmark::State& state) {
  corvan::testing::DiscardingPort port;
  corvan::PatchSession session(port);
  corvan::TForm1 form(session);
  session.Image() = corvan::device::ImageFromMemory(corvan::device::DefaultMemory());
  form.SetReference();
  session.Image() = Changed(1000);
  form.RefreshControls();
  for (auto _ : state) form.SetShowDifferences(true);
}
BENCHMARK(BM_MarkAllDifferences)->Unit(benchmark::kMicrosecond);

}  // namespace
