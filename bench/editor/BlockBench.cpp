// Paste Block from another patch, one block at a time, back and forth between two patches that
// differ in every parameter: the time of a paste with its sends and refresh, and the bytes it
// sends; and the words of the differences that the device monitor lists after each send, for
// every parameter different.
#include <benchmark/benchmark.h>

#include "device/BlockCopy.h"
#include "device/Memory.h"
#include "editor/TForm1.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"

namespace {

using corvan::device::Block;

using corvan::testing::ByteCountingPort;

// The default patch with every parameter of every block at another allowed value.
corvan::PatchImage Other() {
  corvan::PatchImage image = corvan::device::ImageFromMemory(corvan::device::DefaultMemory());
  for (const Block block : corvan::device::CopyableBlocks())
    for (const corvan::device::ParamValue& p : corvan::device::BlockParams(block, image)) {
      if (p.id == corvan::device::ParamId::WAHType) continue;
      const auto ranges = corvan::device::AllowedValues(p.id);
      image.StoreParam(p.address, p.value == ranges.back().highest ? ranges.front().lowest : ranges.back().highest);
    }
  return image;
}

void BM_PasteBlockFrom(benchmark::State& state) {
  const Block block = corvan::device::CopyableBlocks()[static_cast<std::size_t>(state.range(0))];
  ByteCountingPort port;
  corvan::PatchSession session(port);
  corvan::TForm1 form(session);
  const corvan::PatchImage start = corvan::device::ImageFromMemory(corvan::device::DefaultMemory());
  const corvan::PatchImage other = Other();
  session.Image() = start;
  form.RefreshControls();
  form.SetReference();
  port.bytes = 0;
  bool toOther = true;
  for (auto _ : state) {
    form.PasteBlockFrom(block, toOther ? other : start);
    toOther = !toOther;
  }
  state.SetLabel(std::string(corvan::device::BlockName(block)));
  state.counters["bytes_per_paste"] = double(port.bytes) / double(state.iterations());
}
BENCHMARK(BM_PasteBlockFrom)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

void BM_DifferenceLinesAllDifferent(benchmark::State& state) {
  corvan::testing::DiscardingPort port;
  corvan::PatchSession session(port);
  corvan::TForm1 form(session);
  session.Image() = corvan::device::ImageFromMemory(corvan::device::DefaultMemory());
  form.SetReference();
  session.Image() = Other();
  std::size_t lines = 0;
  for (auto _ : state) lines = form.DifferenceLines().size();
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_DifferenceLinesAllDifferent)->Unit(benchmark::kMicrosecond);

}  // namespace
