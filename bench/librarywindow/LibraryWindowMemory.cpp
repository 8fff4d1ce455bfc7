// What a library of 10,000 patches (100 folders of 100 files) adds to the editor's private
// memory: the whole editor offscreen on a MIDI output that discards, its main window shown;
// then File > Patch Library opened on the folder, its rows listed and painted. Prints the
// private memory (Private_Clean + Private_Dirty of /proc/self/smaps_rollup) the library adds,
// with the window's rows, beside the bound of 10 MiB: "first" for a first start (every file
// read), "cached" for the next (the database made beforehand by a child process, so that
// nothing of it, SQLite's code included, is this process's before the editor's is read).
// A page of a shared library counts as private only while no other process maps it, so on a
// machine where other Qt programs start and end the clean part moves by a megabyte or more from
// run to run; the dirty part (the heap, the window's pixels, SQLite's cache) does not. The
// figure is therefore the memory the process holds as its own: new mappings and libsqlite3's
// code whole, the heap and anonymous memory whole, and of the other files mapped before only
// the pages written.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <sstream>
#include <string>

#include "app/Application.h"
#include "bench/library/BenchPatches.h"
#include "library/Scanner.h"
#include "library/Store.h"
#include "librarywindow/LibraryWindow.h"
#include "midi/MidiBackend.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "tests/app/ShellFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

// Chunks in use in every arena, those the allocator maps on their own included.
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// Private_Clean + Private_Dirty, or with dirty only the dirty part, of the whole process.
double PrivateBytes(bool dirtyOnly = false) {
  std::ifstream in("/proc/self/smaps_rollup");
  double kib = 0;
  for (std::string key; in >> key;) {
    double value = 0;
    if ((key == "Private_Clean:" && !dirtyOnly) || key == "Private_Dirty:") {
      in >> value;
      kib += value;
    }
    in.ignore(1 << 20, '\n');
  }
  return kib * 1024;
}

// Each mapping's private pages (KiB), clean and dirty, by its start and its file.
struct Pages {
  double clean = 0;
  double dirty = 0;
};
using Mappings = std::map<std::pair<std::string, std::string>, Pages>;

Mappings ReadMappings() {
  Mappings mappings;
  std::ifstream in("/proc/self/smaps");
  Pages* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first.find('-') != std::string::npos && first.back() != ':') {
      std::string perms, offset, device, inode, file;
      words >> perms >> offset >> device >> inode >> file;
      current = &mappings[{first.substr(0, first.find('-')), file}];
    } else if (current && (first == "Private_Clean:" || first == "Private_Dirty:")) {
      double kib = 0;
      words >> kib;
      (first == "Private_Clean:" ? current->clean : current->dirty) += kib;
    }
  }
  return mappings;
}

// What the process holds now and did not before, as its own: all of a new mapping and of the
// heap and anonymous memory, but of a file mapped before only what it has written. A clean page
// of a shared library is private only while no other process maps it, so its count follows the
// other programs of the machine, not this one.
double OwnBytesAdded(const Mappings& before, const Mappings& after) {
  double kib = 0;
  for (const auto& [key, now] : after) {
    const auto was = before.find(key);
    // SQLite's code is the library's alone: linked at start, it is read in at first use.
    const bool file =
        !key.second.empty() && key.second.front() == '/' && key.second.find("libsqlite3") == std::string::npos;
    if (was == before.end())
      kib += now.clean + now.dirty;
    else if (file)
      kib += now.dirty - was->second.dirty;
    else
      kib += now.clean + now.dirty - was->second.clean - was->second.dirty;
  }
  for (const auto& [key, was] : before)
    if (!after.count(key)) kib -= was.clean + was.dirty;
  return kib * 1024;
}

class DiscardingDevice : public corvan::MidiBackend {
 public:
  std::vector<corvan::MidiDevice> InputDevices() override { return {{"Bench", 0, "bench"}}; }
  std::vector<corvan::MidiDevice> OutputDevices() override { return {{"Bench", 0, "bench"}}; }
  std::unique_ptr<corvan::MidiOutputConnection> OpenOutput(const corvan::MidiDevice&) override {
    return std::make_unique<Connection>();
  }

 private:
  class Connection : public corvan::MidiOutputConnection {
   public:
    void Send(const std::uint8_t*, std::uint16_t) override {}
  };
};

// Runs the event loop for a while: what the window does once shown (painting, timers).
void Settle(std::chrono::milliseconds time) {
  const Clock::time_point end = Clock::now() + time;
  while (Clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char** argv) {
  const bool cached = argc > 1 && std::strcmp(argv[1], "cached") == 0;
  if (argc > 1 && !cached && std::strcmp(argv[1], "first") != 0) {
    std::fprintf(stderr, "usage: library_window_memory [first|cached]\n");
    return 2;
  }
  // Made before the toolkit starts a thread, so that the child below may be forked.
  QTemporaryDir data;
  QTemporaryDir folder;
  corvan::bench::WriteHundredFolders(folder.path().toStdString());
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  if (cached) {
    const pid_t child = ::fork();
    if (child == 0) {
      const corvan::library::OpenedStore opened = corvan::library::OpenStore(corvan::library::DefaultStorePath());
      if (!opened.store) {
        std::fprintf(stderr, "%s\n", opened.message.c_str());
        ::_exit(1);
      }
      opened.store->AddFolder(folder.path().toStdString());
      opened.store->ApplyScan({folder.path().toStdString()},
                              corvan::library::Scan({folder.path().toStdString()}).files);
      ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "the database for the cached start could not be made\n");
      return 1;
    }
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  {
    // The rows' part alone: the model's rows made from a scan, and the model's own index.
    const corvan::library::ScanResult scan = corvan::library::Scan({folder.path().toStdString()});
    malloc_trim(0);
    const double heap = HeapInUse();
    std::vector<corvan::LibraryRow> rows = corvan::LibraryModel::MakeRows(scan.files, {}, {});
    const double made = HeapInUse();
    corvan::LibraryModel model;
    model.SetRows(std::move(rows));
    const double held = HeapInUse();
    std::printf("%-52s %6.2f MiB (%zu bytes a row and its texts)\n", "the model's rows", MiB(made - heap),
                static_cast<std::size_t>((made - heap) / 10'000));
    std::printf("%-52s %6.2f MiB\n", "the model's index of them", MiB(held - made));
  }
  malloc_trim(0);

  auto device = std::make_shared<DiscardingDevice>();
  corvan::TMidiInput input(device);
  corvan::TMidiOutput output(device);
  corvan::testing::ShellFixture shell;
  corvan::CorvanApplication& editor = shell.Start(input, output);
  editor.Show();
  Settle(std::chrono::milliseconds(500));
  malloc_trim(0);
  const double before = PrivateBytes();
  const Mappings mappingsBefore = ReadMappings();
  const double dirtyBefore = PrivateBytes(true);
  const double heapBefore = HeapInUse();

  editor.OpenLibrary();
  auto& library = static_cast<corvan::LibraryWindow&>(*editor.Library());
  if (!cached) library.AddFolder(folder.path().toStdString());
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(120);
  while (library.ScansDone() == 0 && Clock::now() < giveUp)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  const int rows = library.View()->model()->rowCount();
  if (rows != 10'000) {
    std::fprintf(stderr, "the library listed %d rows, not 10,000, within 120 s\n", rows);
    return 1;
  }
  // What the library gives back after a scan, it gives on its own thread: once that has run.
  bool settled = false;
  library.AfterPendingWork([&] { settled = true; });
  while (!settled && Clock::now() < giveUp) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  Settle(std::chrono::milliseconds(500));
  const double kept = PrivateBytes();
  const Mappings mappingsKept = ReadMappings();
  const double dirtyKept = PrivateBytes(true);
  const double heapKept = HeapInUse();

  std::printf("%s start, %d rows\n", cached ? "cached" : "first", rows);
  std::printf("%-52s %6.2f MiB\n", "the editor before the library (private)", MiB(before));
  std::printf("%-52s %6.2f MiB\n", "added by the library, its own (the figure)",
              MiB(OwnBytesAdded(mappingsBefore, mappingsKept)));
  std::printf("%-52s %6.2f MiB\n", "added, Private_Clean + Private_Dirty of the process", MiB(kept - before));
  std::printf("%-52s %6.2f MiB\n", "of it private dirty (which other programs do not move)",
              MiB(dirtyKept - dirtyBefore));
  std::printf("%-52s %6.2f MiB\n", "the heap's chunks in use it adds", MiB(heapKept - heapBefore));
  std::printf("%-52s %6.2f MiB\n", "bound", 10.0);
  return 0;
}
