// Compare's switches beside a whole patch: from Ctrl+B's key event to the first message handed
// to the port, and the bytes each switch sends and the time they take on a 31,250-baud MIDI
// cable (10 bits a byte), for 1, 10 and every parameter different; and the marking of the
// differences on every control.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <QAction>
#include <QTest>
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

// Counts the bytes, and notes when the first message of a switch is handed on.
class FirstMessagePort : public ByteCountingPort {
 public:
  void SendLong(const std::uint8_t* data, std::uint16_t length) override {
    if (!first) first = std::chrono::steady_clock::now();
    ByteCountingPort::SendLong(data, length);
  }
  std::optional<std::chrono::steady_clock::time_point> first;
};

// Ctrl+B pressed on the window (offscreen) as the toolkit takes a key from the window system:
// the shortcut override, the shortcut map, Edit > Compare; each press one switch, alternately
// to the reference and back.
void BM_CompareSwitch(benchmark::State& state) {
  FirstMessagePort port;
  corvan::PatchSession session(port);
  corvan::TForm1 form(session);
  session.Image() = corvan::device::ImageFromMemory(corvan::device::DefaultMemory());
  form.RefreshControls();
  form.EnableControls(true);
  form.SetReference();
  session.Image() = Changed(static_cast<int>(state.range(0)));
  form.RefreshControls();
  form.show();
  form.activateWindow();
  if (!QTest::qWaitForWindowActive(&form)) {
    state.SkipWithError("the window did not become active");
    return;
  }
  port.bytes = 0;
  for (auto _ : state) {
    port.first.reset();
    const auto start = std::chrono::steady_clock::now();
    QTest::keyPress(&form, Qt::Key_B, Qt::ControlModifier);
    if (!port.first) {
      state.SkipWithError("Ctrl+B sent nothing");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(*port.first - start).count());
    QTest::keyRelease(&form, Qt::Key_B, Qt::ControlModifier);
  }
  const double perSwitch = double(port.bytes) / double(state.iterations());
  state.counters["bytes_per_switch"] = perSwitch;
  state.counters["cable_ms_per_switch"] = CableMs(perSwitch);
}
BENCHMARK(BM_CompareSwitch)->Arg(1)->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
