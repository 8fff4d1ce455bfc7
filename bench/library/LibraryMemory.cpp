// What a library of 10,000 patches (100 folders of 100 files) adds to a process's private
// memory, on the library's plain side: the scan's result, the store's database and the cache it
// gives back, and each row's search text. The window's own copies of the texts (QStrings per
// row) are the window's and not counted here. Prints each part's heap and the private memory
// (Private_Clean + Private_Dirty of /proc/self/smaps_rollup) before and after, beside the
// bound of 10 MiB.
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/library/BenchPatches.h"
#include "library/Scanner.h"
#include "library/Search.h"
#include "library/Store.h"

namespace {

double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

// Chunks in use, those the allocator maps on their own (large vectors) included.
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

double PrivateBytes() {
  std::ifstream in("/proc/self/smaps_rollup");
  double kib = 0;
  for (std::string key; in >> key;) {
    double value = 0;
    if (key == "Private_Clean:" || key == "Private_Dirty:") {
      in >> value;
      kib += value;
    }
    in.ignore(1 << 20, '\n');
  }
  return kib * 1024;
}

}  // namespace

int main() {
  corvan::testing::TempFolder folder;
  corvan::bench::WriteHundredFolders(folder.path());
  // The first start's scan, recorded; what is measured is the next start, from the cache.
  corvan::testing::TempFolder data;
  const std::string database = data.Path("library.sqlite3");
  {
    corvan::library::Store first(database);
    first.ApplyScan({folder.path()}, corvan::library::Scan({folder.path()}).files);
  }
  malloc_trim(0);
  const double privateBefore = PrivateBytes();

  double heap = HeapInUse();
  const auto part = [&](const char* what) {
    const double now = HeapInUse();
    std::printf("%-58s %6.2f MiB\n", what, MiB(now - heap));
    heap = now;
  };
  corvan::library::Store store(database);
  part("the store open (SQLite's own memory)");
  auto cache = std::make_unique<corvan::library::ScanCache>(store.LoadCache());
  part("the cache it gives back (until the scan is done)");
  const corvan::library::ScanResult scan = corvan::library::Scan({folder.path()}, *cache);
  part("the scan's result: 10,000 files, one entry a patch");
  std::vector<corvan::library::SearchText> rows;
  rows.reserve(10'000);
  for (const corvan::library::FileEntry& f : scan.files)
    for (const corvan::library::PatchEntry& p : f.patches)
      rows.emplace_back(p.summary.name, corvan::library::RowName(f, p), std::vector<std::string>{}, p.summary.preAmp,
                        false);
  part("the search text of every row");
  store.ApplyScan({folder.path()}, scan.files);
  part("the scan recorded (nothing changed)");
  const double privatePeak = PrivateBytes();
  const std::size_t cached = cache->size();
  cache.reset();
  malloc_trim(0);
  const double privateKept = PrivateBytes();

  std::printf("%-58s %6.2f MiB\n", "private memory added at the peak (the cache still alive)",
              MiB(privatePeak - privateBefore));
  std::printf("%-58s %6.2f MiB (SQLite: %.2f MiB of it)\n", "private memory added, kept while the library is open",
              MiB(privateKept - privateBefore), MiB(static_cast<double>(sqlite3_memory_used())));
  std::printf("%-58s %6.2f MiB\n", "bound", 10.0);
  return scan.read == 0 && cached == 10'000 && rows.size() == 10'000 ? 0 : 1;
}
