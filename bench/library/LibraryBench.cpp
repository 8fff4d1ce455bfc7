// The library core's speed: a bank split (linear in the file's size), a patch written into a
// bank and patches joined into one, a first scan of 10,000 patch files beside a loop that only
// opens, reads 423 bytes of and closes them, a scan from the cache beside a loop that only stats
// them, and the search field's matching over 10,000 rows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/library/BenchPatches.h"
#include "device/Bank.h"
#include "library/Scanner.h"
#include "library/Search.h"
#include "library/Summary.h"
#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "tests/support/TempFolder.h"

namespace {

using corvan::bench::Patch;
using corvan::testing::Bytes;

void SplitBank(benchmark::State& state) {
  Bytes bank;
  for (int n = 0; n < state.range(0); ++n) {
    const Bytes p = Patch(n);
    bank.insert(bank.end(), p.begin(), p.end());
    if (n % 10 == 9) bank.insert(bank.end(), {0x6A, 0x6A, 0x6A});  // stray bytes now and then
  }
  for (auto _ : state) benchmark::DoNotOptimize(corvan::device::SplitBank(bank));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bank.size()));
}
BENCHMARK(SplitBank)->Arg(1)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Save of one patch into a bank: the bank is split again to find the patch's place, so it is
// linear in the bank's size too; the patch in the middle.
void WritePatchIntoBank(benchmark::State& state) {
  Bytes bank;
  for (int n = 0; n < state.range(0); ++n) {
    const Bytes p = Patch(n);
    bank.insert(bank.end(), p.begin(), p.end());
  }
  const corvan::device::Bank split = corvan::device::SplitBank(bank);
  const corvan::device::BankGroup& group = split.groups[split.groups.size() / 2];
  const corvan::device::BankPlace place = corvan::device::PlaceOf(group);
  for (auto _ : state) benchmark::DoNotOptimize(corvan::device::WritePatchIntoBank(bank, place, group.image));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bank.size()));
}
BENCHMARK(WritePatchIntoBank)->Arg(1)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// A set list exported as one bank.
void JoinPatches(benchmark::State& state) {
  std::vector<corvan::PatchImage> patches;
  for (int n = 0; n < state.range(0); ++n) patches.push_back(corvan::device::SplitBank(Patch(n)).groups[0].image);
  for (auto _ : state) benchmark::DoNotOptimize(corvan::device::JoinPatches(patches));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * patches.size() * 423));
}
BENCHMARK(JoinPatches)->Arg(1)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// What a first scan does with one file's bytes once read: its hash, its split with the check a
// scan makes, and each patch's summary. Against the floor's 5 µs or so a file, this is what a
// first scan adds beyond its system calls.
void PatchWork(benchmark::State& state) {
  const Bytes bytes = Patch(7);
  const corvan::device::PatchCheck check = corvan::device::CheckBankPatch;
  for (auto _ : state) {
    benchmark::DoNotOptimize(corvan::library::ContentHash(bytes));
    const corvan::device::Bank bank = corvan::device::SplitBank(bytes, check);
    for (const corvan::device::BankGroup& group : bank.groups)
      benchmark::DoNotOptimize(corvan::library::Summarize(group.image));
  }
}
BENCHMARK(PatchWork)->Unit(benchmark::kMicrosecond);

// The hash alone, of one patch file's bytes.
void ContentHash(benchmark::State& state) {
  const Bytes bytes = Patch(7);
  for (auto _ : state) benchmark::DoNotOptimize(corvan::library::ContentHash(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ContentHash);

// 10,000 patch files: 100 subfolders of 100 (range 1), or all in one folder (range 0).
struct Folder {
  explicit Folder(bool nested) {
    for (int n = 0; n < 10'000; ++n) {
      const std::string sub = nested ? "/" + std::to_string(n / 100) : "";
      std::filesystem::create_directories(folder.path() + sub);
      const std::string path = folder.path() + sub + "/patch " + std::to_string(n) + ".syx";
      corvan::testing::WriteFileBytes(path, Patch(n));
      paths.push_back(path);
    }
  }
  corvan::testing::TempFolder folder;
  std::vector<std::string> paths;
};

Folder& Files(bool nested) {
  static Folder flat(false);
  static Folder deep(true);
  return nested ? deep : flat;
}

// The floors: open, read 423 bytes of and close each file; stat each file.
void ReadLoop(const Folder& f) {
  std::uint8_t buffer[corvan::kPatchSize];
  for (const std::string& path : f.paths) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
    ::close(fd);
  }
}

void StatLoop(const Folder& f) {
  for (const std::string& path : f.paths) {
    struct stat st {};
    benchmark::DoNotOptimize(::stat(path.c_str(), &st));
  }
}

void ReadLoopFloor(benchmark::State& state) {
  const Folder& f = Files(state.range(0) != 0);
  for (auto _ : state) ReadLoop(f);
}
BENCHMARK(ReadLoopFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void FirstScan(benchmark::State& state) {
  const Folder& f = Files(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(corvan::library::Scan({f.folder.path()}));
}
BENCHMARK(FirstScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void StatLoopFloor(benchmark::State& state) {
  const Folder& f = Files(state.range(0) != 0);
  for (auto _ : state) StatLoop(f);
}
BENCHMARK(StatLoopFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void CachedScan(benchmark::State& state) {
  const Folder& f = Files(state.range(0) != 0);
  corvan::library::ScanCache cache;
  for (corvan::library::FileEntry& e : corvan::library::Scan({f.folder.path()}).files) cache.emplace(e.path, e);
  for (auto _ : state) benchmark::DoNotOptimize(corvan::library::Scan({f.folder.path()}, cache));
}
BENCHMARK(CachedScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A scan and its floor taken in turns, five pairs per iteration, so that a shared machine's
// load falls on both alike; the ratio is of their medians (the bound: at most 2).
template <typename Floor, typename Work>
void AgainstFloor(benchmark::State& state, Floor floor, Work work) {
  const auto time = [](auto&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::vector<double> floors;
  std::vector<double> works;
  for (auto _ : state) {
    for (int i = 0; i < 5; ++i) {
      floors.push_back(time(floor));
      works.push_back(time(work));
    }
  }
  state.counters["floor_ms"] = median(floors);
  state.counters["scan_ms"] = median(works);
  state.counters["ratio"] = median(works) / median(floors);
}

void FirstScanAgainstFloor(benchmark::State& state) {
  const Folder& f = Files(state.range(0) != 0);
  AgainstFloor(
      state, [&] { ReadLoop(f); }, [&] { benchmark::DoNotOptimize(corvan::library::Scan({f.folder.path()})); });
}
BENCHMARK(FirstScanAgainstFloor)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

void CachedScanAgainstFloor(benchmark::State& state) {
  const Folder& f = Files(state.range(0) != 0);
  corvan::library::ScanCache cache;
  for (corvan::library::FileEntry& e : corvan::library::Scan({f.folder.path()}).files) cache.emplace(e.path, e);
  AgainstFloor(
      state, [&] { StatLoop(f); }, [&] { benchmark::DoNotOptimize(corvan::library::Scan({f.folder.path()}, cache)); });
}
BENCHMARK(CachedScanAgainstFloor)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// One keystroke: the query parsed and matched against every row.
void SearchKeystroke(benchmark::State& state) {
  std::vector<corvan::library::SearchText> rows;
  for (int n = 0; n < 10'000; ++n)
    rows.emplace_back("Patch " + std::to_string(n),
                      "sub " + std::to_string(n / 100) + "/patch.syx@" + std::to_string(n % 100 + 1),
                      std::vector<std::string>{"gig", "tag" + std::to_string(n % 7)}, "MS1959 (I)", n % 13 == 0);
  for (auto _ : state) {
    const corvan::library::SearchQuery query("patch 99 gig");
    std::size_t shown = 0;
    for (const corvan::library::SearchText& row : rows) shown += query.Matches(row) ? 1 : 0;
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
