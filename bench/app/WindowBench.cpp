// Building and showing the editor's main window, beside a bare toolkit main window of the same
// client size, in one process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <QApplication>
#include <QMainWindow>

#include "editor/TForm1.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"

namespace {

void Settle() { QCoreApplication::processEvents(); }

void BM_EditorWindow(benchmark::State& state) {
  corvan::testing::DiscardingPort port;
  corvan::PatchSession session(port);
  for (auto _ : state) {
    corvan::TForm1 form(session);
    form.FormCreate();
    form.show();
    Settle();
    benchmark::DoNotOptimize(form.grab());  // paints every control once
  }
}
BENCHMARK(BM_EditorWindow)->Unit(benchmark::kMillisecond);

void BM_BareWindow(benchmark::State& state) {
  for (auto _ : state) {
    QMainWindow window;
    auto* central = new QWidget(&window);
    central->setFixedSize(794, 531);
    window.setCentralWidget(central);
    window.show();
    Settle();
    benchmark::DoNotOptimize(window.grab());
  }
}
BENCHMARK(BM_BareWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
