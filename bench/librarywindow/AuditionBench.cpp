// The audition as a guitarist meets it: the whole editor with its library window over 10,000
// patch files (100 folders of 100, each patch different), offscreen, on a MIDI output that
// discards what it is given. One iteration is one Down key event sent to the window's rows,
// timed from just before the event to the first message the output is handed (the patch's
// first block); the bound is 2 ms. Between iterations the event loop runs, as it does between
// a player's key presses, and that is not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/Application.h"
#include "bench/library/BenchPatches.h"
#include "librarywindow/LibraryWindow.h"
#include "midi/MidiBackend.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "tests/app/ShellFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// An output device that takes each block at once and keeps only when the first one came.
class DiscardingDevice : public corvan::MidiBackend {
 public:
  std::vector<corvan::MidiDevice> InputDevices() override { return {{"Bench", 0, "bench"}}; }
  std::vector<corvan::MidiDevice> OutputDevices() override { return {{"Bench", 0, "bench"}}; }
  std::unique_ptr<corvan::MidiOutputConnection> OpenOutput(const corvan::MidiDevice&) override {
    return std::make_unique<Connection>(*this);
  }

  std::optional<Clock::time_point> first;  // of the blocks since the last Reset
  long long blocks = 0;
  void Reset() { first.reset(); }

 private:
  class Connection : public corvan::MidiOutputConnection {
   public:
    explicit Connection(DiscardingDevice& device) : device_(device) {}
    void Send(const std::uint8_t*, std::uint16_t) override {
      if (!device_.first) device_.first = Clock::now();
      ++device_.blocks;
    }

   private:
    DiscardingDevice& device_;
  };
};

void KeyTo(QWidget& widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

void Audition(benchmark::State& state) {
  QTemporaryDir data;
  QTemporaryDir folder;
  corvan::bench::WriteHundredFolders(folder.path().toStdString());
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  auto device = std::make_shared<DiscardingDevice>();
  corvan::TMidiInput input(device);
  corvan::TMidiOutput output(device);
  corvan::testing::ShellFixture shell;
  corvan::CorvanApplication& app = shell.Start(input, output);
  app.Form1().show();
  app.OpenLibrary();
  auto& library = static_cast<corvan::LibraryWindow&>(*app.Library());
  const int before = library.ScansDone();
  library.AddFolder(folder.path().toStdString());
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(120);
  while (library.ScansDone() == before && Clock::now() < giveUp)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  QTableView& rows = *library.View();
  if (library.ScansDone() == before || rows.model()->rowCount() != 10'000) {
    state.SkipWithError("the library did not list its 10,000 rows within 120 s");
    return;
  }
  rows.setFocus();
  QApplication::processEvents();

  std::vector<double> latencies;
  long long sent = 0;
  for (auto _ : state) {
    // At the last row, back to the first (an audition too, not timed).
    if (rows.currentIndex().row() == rows.model()->rowCount() - 1) {
      KeyTo(rows, Qt::Key_Home);
      QApplication::processEvents();
    }
    device->Reset();
    const long long blocksBefore = device->blocks;
    const Clock::time_point start = Clock::now();
    KeyTo(rows, Qt::Key_Down);
    // A patch waits only while the output is busy, which a discarding one never is; the bound
    // keeps a fault from hanging the run.
    const Clock::time_point limit = start + std::chrono::seconds(5);
    while (!device->first && Clock::now() < limit) QApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!device->first) {
      state.SkipWithError("a Down key sent nothing to the output within 5 s");
      return;
    }
    const double seconds = std::chrono::duration<double>(*device->first - start).count();
    state.SetIterationTime(seconds);
    latencies.push_back(seconds * 1e3);
    QApplication::processEvents();
    sent += device->blocks - blocksBefore;
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["key_to_first_message_ms_median"] = latencies[latencies.size() / 2];
  state.counters["key_to_first_message_ms_p99"] = latencies[latencies.size() * 99 / 100];
  state.counters["key_to_first_message_ms_worst"] = latencies.back();
  state.counters["bound_ms"] = 2;
  state.counters["blocks_per_audition"] = static_cast<double>(sent) / static_cast<double>(latencies.size());
}
BENCHMARK(Audition)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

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
