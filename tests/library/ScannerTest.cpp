// Scanning folders: every patch file and bank under them, one entry per patch, what is not a
// regular file never opened, and unchanged files taken from the cache.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "library/Scanner.h"
#include "tests/library/LibraryFixtures.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan::testing {
namespace {

namespace fs = std::filesystem;

struct Row {
  std::string name;
  std::string patch;
  bool problem;

  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << r.name << " '" << r.patch << "'" << (r.problem ? " (problem)" : "");
}

std::vector<Row> Rows(const library::ScanResult& result) {
  std::vector<Row> rows;
  for (const library::FileEntry& f : result.files)
    for (const library::PatchEntry& p : f.patches)
      rows.push_back({library::RowName(f, p), p.summary.name, !p.problems.empty()});
  return rows;
}

class ScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(folder.Path("sub/deeper"));
    WriteFileBytes(folder.Path("lead.syx"), PatchBytes("Lead"));
    WriteFileBytes(folder.Path("sub/bank.syx"), BankBytes({"One", "Two", "Three"}));
    WriteFileBytes(folder.Path("sub/deeper/UPPER.SYX"), PatchBytes("Upper"));
    WriteFileBytes(folder.Path("notes.txt"), PatchBytes("Not listed"));
  }

  TempFolder folder;
};

TEST_F(ScannerTest, ListsEveryPatchOfEveryFileAndBankUnderTheFolder) {
  const library::ScanResult result = library::Scan({folder.path()});
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(Rows(result), (std::vector<Row>{{"lead.syx", "Lead         ", false},
                                            {"sub/bank.syx@1", "One          ", false},
                                            {"sub/bank.syx@2", "Two          ", false},
                                            {"sub/bank.syx@3", "Three        ", false},
                                            {"sub/deeper/UPPER.SYX", "Upper        ", false}}));
  EXPECT_EQ(result.read, 3u);
  EXPECT_EQ(result.files[0].path, folder.Path("lead.syx"));
  EXPECT_EQ(result.files[0].size, 423);
}

// Broken patches are listed with their problem, worded at their byte within the file; the
// other patches of a bank keep their numbers.
TEST_F(ScannerTest, BrokenPatchesAreListedWithTheirProblem) {
  Bytes bank = BankBytes({"One", "Two", "Three"});
  bank[423 + 99] = 26;
  WriteFileBytes(folder.Path("sub/bank.syx"), bank);
  Bytes cut = PatchBytes("Cut");
  cut.resize(300);
  WriteFileBytes(folder.Path("cut.syx"), cut);
  WriteFileBytes(folder.Path("empty.syx"), {});
  const library::ScanResult result = library::Scan({folder.path()});

  std::map<std::string, std::vector<device::BankProblem>> problems;
  for (const library::FileEntry& f : result.files)
    for (const library::PatchEntry& p : f.patches) problems[library::RowName(f, p)] = p.problems;
  ASSERT_EQ(problems.count("sub/bank.syx@2"), 1u);
  ASSERT_EQ(problems["sub/bank.syx@2"].size(), 1u);
  EXPECT_EQ(problems["sub/bank.syx@2"][0].byte, 423u + 100);
  EXPECT_EQ(problems["sub/bank.syx@2"][0].text, "entry is 26, above 15 (a data entry holds one nibble)");
  EXPECT_TRUE(problems["sub/bank.syx@3"].empty());
  ASSERT_EQ(problems["cut.syx"].size(), 1u);
  EXPECT_EQ(problems["cut.syx"][0].text, "the file ends after 300 bytes of this patch, a patch has 423");
  ASSERT_EQ(problems["empty.syx"].size(), 1u);
  EXPECT_EQ(problems["empty.syx"][0].text, "no patch in the file: none of its 0 bytes opens one");
}

// Without a check of its own, a scan words a whole patch's problems as corvan-patch check does.
TEST_F(ScannerTest, WholePatchesAreCheckedAsCheckChecksThem) {
  Bytes wrong = PatchBytes("Wrong sum");
  wrong[253] = static_cast<std::uint8_t>((wrong[253] + 1) % 128);
  WriteFileBytes(folder.Path("lead.syx"), wrong);
  const library::ScanResult result = library::Scan({folder.path()});
  ASSERT_FALSE(result.files.empty());
  const library::PatchEntry& lead = result.files[0].patches[0];
  ASSERT_EQ(lead.problems.size(), 1u);
  EXPECT_EQ(lead.problems[0].byte, 254u);
  EXPECT_EQ(lead.problems[0].text.rfind("checksum of the first message is ", 0), 0u) << lead.problems[0].text;
  EXPECT_TRUE(lead.summary.openable);
  EXPECT_TRUE(result.files[1].patches[0].problems.empty());
}

// The tool's check, passed in, is asked about whole patches and speaks in the rows' problems.
TEST_F(ScannerTest, APatchCheckAddsItsWords) {
  library::ScanOptions options;
  options.check = [](const PatchImage&) {
    return std::vector<device::PatchProblem>{{254, "checksum of the first message is 00, should be 12 (hex)", false}};
  };
  const library::ScanResult result = library::Scan({folder.path()}, {}, options);
  ASSERT_FALSE(result.files.empty());
  ASSERT_EQ(result.files[1].patches.size(), 3u);
  ASSERT_EQ(result.files[1].patches[1].problems.size(), 1u);
  EXPECT_EQ(result.files[1].patches[1].problems[0].byte, 423u + 254);
}

// A folder, a FIFO, a socket named .syx are never opened (a FIFO would hang a reader); a link
// to a file is listed, a link to a folder is not followed (a loop would never end).
TEST_F(ScannerTest, OnlyRegularFilesAreRead) {
  fs::create_directory(folder.Path("folder.syx"));
  ASSERT_EQ(::mkfifo(folder.Path("pipe.syx").c_str(), 0600), 0);
  fs::create_symlink(folder.Path("lead.syx"), folder.Path("link.syx"));
  fs::create_directory_symlink(folder.path(), folder.Path("sub/loop"));
  const auto names = [&] {
    std::vector<std::string> names;
    for (const Row& r : Rows(library::Scan({folder.path()}))) names.push_back(r.name);
    return names;
  };
  const std::vector<std::string> want{"lead.syx",       "link.syx",       "sub/bank.syx@1",
                                      "sub/bank.syx@2", "sub/bank.syx@3", "sub/deeper/UPPER.SYX"};
  // In a child first, so that a scan that waits on the FIFO fails the test instead of hanging it.
  ASSERT_NE(RunWithin(20, [&] { return names() == want ? 0 : 1; }), kTimedOut) << "the scan waited on the FIFO";
  EXPECT_EQ(names(), want);
}

// Files come out ordered by path, also where a folder's file sorts after one of its subfolders'
// ("sub/x" before "sub0"), and the folders were given out of order.
TEST_F(ScannerTest, TheFilesAreOrderedByPath) {
  WriteFileBytes(folder.Path("sub0.syx"), PatchBytes("Zero"));
  TempFolder other;
  WriteFileBytes(other.Path("a.syx"), PatchBytes("A"));
  std::vector<std::string> paths;
  for (const library::FileEntry& f : library::Scan({folder.path(), other.path()}).files) paths.push_back(f.path);
  std::vector<std::string> sorted = paths;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(paths, sorted);
  EXPECT_EQ(paths.size(), 5u);
}

TEST_F(ScannerTest, AFileUnderTwoFoldersIsListedOnce) {
  const library::ScanResult result = library::Scan({folder.path(), folder.Path("sub"), folder.path() + "/"});
  EXPECT_EQ(Rows(result).size(), 5u);
}

TEST_F(ScannerTest, AMissingFolderIsAFailureAndTheOthersAreScanned) {
  const library::ScanResult result = library::Scan({folder.Path("gone"), folder.Path("sub")});
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].path, folder.Path("gone"));
  EXPECT_EQ(Rows(result).size(), 4u);
}

// Unchanged files (size and time) come from the cache; a changed one is read again, even
// when only its time tells.
TEST_F(ScannerTest, TheCacheSavesReadingUnchangedFiles) {
  const library::ScanResult first = library::Scan({folder.path()});
  library::ScanCache cache;
  for (const library::FileEntry& f : first.files) cache.emplace(f.path, f);

  const library::ScanResult second = library::Scan({folder.path()}, cache);
  EXPECT_EQ(second.read, 0u);
  EXPECT_EQ(second.files, first.files);

  WriteFileBytes(folder.Path("lead.syx"), PatchBytes("Changed"));  // same size
  struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.Path("lead.syx").c_str(), times, 0), 0);
  const library::ScanResult third = library::Scan({folder.path()}, cache);
  EXPECT_EQ(third.read, 1u);
  EXPECT_EQ(third.files[0].patches[0].summary.name, "Changed      ");
  EXPECT_NE(third.files[0].hash, first.files[0].hash);
}

TEST_F(ScannerTest, AStopEndsTheScanEarly) {
  std::atomic<bool> stop{false};
  library::ScanOptions options;
  options.progress = [&](std::size_t done) {
    if (done == 1) stop = true;
  };
  options.stop = &stop;
  const library::ScanResult result = library::Scan({folder.path()}, {}, options);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.files.size(), 1u);
}

// Every byte counts, wherever it falls among the hash's words (the four lanes, the 8-byte and
// 4-byte tail, the last bytes): one bit changed anywhere gives another hash, and so does a
// length one byte longer of zeros.
class ContentHashLengths : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ContentHashLengths, EveryBitAndTheLengthChangeIt) {
  Bytes bytes(GetParam());
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const std::uint64_t hash = library::ContentHash(bytes);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    for (int bit = 0; bit < 8; ++bit) {
      Bytes changed = bytes;
      changed[i] = static_cast<std::uint8_t>(changed[i] ^ (1u << bit));
      ASSERT_NE(library::ContentHash(changed), hash) << "byte " << i << ", bit " << bit;
    }
  Bytes longer = bytes;
  longer.push_back(0);
  EXPECT_NE(library::ContentHash(longer), hash);
  EXPECT_EQ(library::ContentHash(bytes), hash);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ContentHashLengths,
                         ::testing::Values(0u, 1u, 3u, 4u, 7u, 8u, 12u, 31u, 32u, 33u, 63u, 64u, 423u, 846u));

TEST(RowName, NamesAPatchOfABankByItsNumber) {
  library::FileEntry single;
  single.relative = "sub/lead.syx";
  library::FileEntry bank = single;
  bank.relative = "bank.syx";
  bank.bank = true;
  EXPECT_EQ(library::RowName(single, {1, {}, {}}), "sub/lead.syx");
  EXPECT_EQ(library::RowName(bank, {3, {}, {}}), "bank.syx@3");
}

}  // namespace
}  // namespace corvan::testing
