// A full refresh of the main window from a patch that moves every knob and slider, so that all
// 50 of them send their parameter again, beside the 208 ms those 50 messages take on a
// 31,250-baud MIDI cable (13 bytes of 10 bits each, 4.16 ms a message).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <QApplication>

#include "editor/Catalogue.h"
#include "editor/TForm1.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"

namespace {

using corvan::Catalogue;
using corvan::ControlSpec;

// Two patches whose knob and slider values differ everywhere, so that each refresh moves all
// 50 controls. The WAH type is Auto in both, so the WAH knobs read 184 and 186.
corvan::PatchImage MovingImage(int shift) {
  corvan::PatchImage image;
  for (const ControlSpec& row : Catalogue()) {
    if (row.Tag() < 0) continue;
    if (row.IsKnobOrSlider()) {
      const int position = row.lowestPosition + 1 + shift;
      image.StoreParam(row.Tag(),
                       static_cast<std::int32_t>(corvan::device::ToDevice(
                           row.Device().conversion,
                           row.Device().conversion == corvan::device::Conversion::Double ? position / 2.0 : position)));
    } else if (row.IsButton()) {
      image.StoreParam(row.Tag(), 1);
    }
  }
  image.StoreParam(184, 1 + shift);
  image.StoreParam(186, 1 + shift);
  return image;
}

class CountingPort : public corvan::testing::DiscardingPort {
 public:
  void SendLong(const std::uint8_t* data, std::uint16_t length) override {
    ++messages;
    DiscardingPort::SendLong(data, length);
  }
  long long messages = 0;
};

void BM_RefreshControlsMovingAll(benchmark::State& state) {
  CountingPort port;
  corvan::PatchSession session(port);
  corvan::TForm1 form(session);
  const corvan::PatchImage patches[2] = {MovingImage(0), MovingImage(1)};
  int next = 0;
  session.Image() = patches[next];
  form.RefreshControls();
  port.messages = 0;
  for (auto _ : state) {
    next ^= 1;
    session.Image() = patches[next];
    form.RefreshControls();
  }
  const double perRefresh = double(port.messages) / double(state.iterations());
  state.counters["messages_per_refresh"] = perRefresh;
  state.counters["cable_ms_per_refresh"] = perRefresh * 13 * 10 / 31.25;
  state.SetItemsProcessed(port.messages);
}
BENCHMARK(BM_RefreshControlsMovingAll)->Unit(benchmark::kMicrosecond);

void BM_RefreshControlsUnchanged(benchmark::State& state) {
  CountingPort port;
  corvan::PatchSession session(port);
  corvan::TForm1 form(session);
  session.Image() = MovingImage(0);
  form.RefreshControls();
  port.messages = 0;
  for (auto _ : state) form.RefreshControls();
  state.counters["messages_per_refresh"] = double(port.messages) / double(state.iterations());
}
BENCHMARK(BM_RefreshControlsUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
