// The library window's thread while the library scans 10,000 patch files in 100 subfolders:
// how late a 1 ms timer of that thread runs at worst (the longest the thread was held), for a
// first scan and for one from the cache, beside the scan's own time until the rows are listed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <QApplication>
#include <QTimer>
#include <string>

#include "librarywindow/LibraryWindow.h"
#include "protocol/PatchFile.h"
#include "protocol/SafeFile.h"
#include "tests/library/LibraryFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Library {
  corvan::testing::TempFolder folder;
  corvan::testing::TempFolder data;
  Library() {
    const corvan::testing::Bytes patch = corvan::testing::PatchBytes("Bench");
    for (int d = 0; d < 100; ++d) {
      const std::string sub = folder.Path(std::to_string(d));
      corvan::testing::MakeFolders(sub);
      for (int f = 0; f < 100; ++f) corvan::WriteFileSafely(sub + "/" + std::to_string(f) + ".syx", patch);
    }
  }
};

// Runs one scan to its listed rows with a 1 ms timer ticking on the window's thread; the
// longest gap between ticks beyond the 1 ms asked for is the longest the thread was held.
void Scan(benchmark::State& state, bool cached) {
  Library library;
  const std::string store = library.data.Path("library.sqlite3");
  double worstLateMs = 0, scanMs = 0;
  int rows = 0;
  for (auto _ : state) {
    corvan::LibraryWindow window(store, {});
    if (cached) {
      // The first scan fills the cache; the second is the one measured.
      window.AddFolder(library.folder.path());
      while (window.ScansDone() < 1) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    Clock::time_point last = Clock::now();
    double late = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      late = std::max(late, std::chrono::duration<double, std::milli>(now - last).count() - 1.0);
      last = now;
    });
    tick.start(1);
    const int before = window.ScansDone();
    const Clock::time_point start = Clock::now();
    if (cached)
      window.Rescan();
    else
      window.AddFolder(library.folder.path());
    while (window.ScansDone() == before) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    scanMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The tick after the rows were shown tells how long showing them held the thread.
    const Clock::time_point shown = Clock::now();
    while (last <= shown) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    worstLateMs = std::max(worstLateMs, late);
    rows = window.Model().rowCount();
  }
  state.counters["window_thread_held_ms_worst"] = worstLateMs;
  state.counters["bound_ms"] = 20;
  state.counters["scan_to_rows_ms"] = scanMs;
  state.counters["rows"] = rows;
}

void FirstScan(benchmark::State& state) { Scan(state, false); }
void CachedScan(benchmark::State& state) { Scan(state, true); }
BENCHMARK(FirstScan)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CachedScan)->Iterations(3)->Unit(benchmark::kMillisecond);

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
