// The safe replacement and the regular-file reader as a tool uses them: which route a file
// takes, a writer given up before it wrote, reads of any length, and a real full disk.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "protocol/SafeFile.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan {
namespace {

using testing::Bytes;
using testing::TempFolder;

Bytes Pattern(std::size_t length, int seed) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(seed)) % 251);
  return bytes;
}

struct RouteCase {
  const char* name;
  std::function<std::string(const TempFolder&)> make;  // returns the path to write
  bool inPlace;
};

class RouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTest, ReplacesOrWritesInPlaceAsDocumented) {
  TempFolder folder;
  const std::string path = GetParam().make(folder);
  const Bytes bytes = Pattern(1000, 5);
  {
    SafeFileWriter writer(path);
    EXPECT_EQ(writer.InPlace(), GetParam().inPlace);
    writer.Commit(bytes);
  }
  EXPECT_EQ(testing::ReadFileBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RouteTest,
    ::testing::Values(RouteCase{"NewFile", [](const TempFolder& f) { return f.Path("new"); }, false},
                      RouteCase{"PlainFile",
                                [](const TempFolder& f) {
                                  testing::WriteFileBytes(f.Path("plain"), Pattern(10, 1));
                                  return f.Path("plain");
                                },
                                false},
                      RouteCase{"HardLinked",
                                [](const TempFolder& f) {
                                  testing::WriteFileBytes(f.Path("one"), Pattern(10, 1));
                                  std::filesystem::create_hard_link(f.Path("one"), f.Path("two"));
                                  return f.Path("two");
                                },
                                true},
                      // Root can give a new file any owner: another user's file is still replaced.
                      RouteCase{"OtherUsersFileSavedByRoot",
                                [](const TempFolder& f) {
                                  testing::WriteFileBytes(f.Path("theirs"), Pattern(10, 1));
                                  if (::geteuid() == 0 && ::chown(f.Path("theirs").c_str(), 2001, 3000) != 0)
                                    throw std::runtime_error("chown failed");
                                  return f.Path("theirs");
                                },
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFileWriter, GivenUpBeforeCommitLeavesTheOldFileAndNothingBesideIt) {
  TempFolder folder;
  const std::string path = folder.Path("keep");
  const Bytes old = Pattern(300, 2);
  testing::WriteFileBytes(path, old);
  { SafeFileWriter writer(path); }
  EXPECT_EQ(testing::ReadFileBytes(path), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep"});
}

TEST(SafeFileWriter, TargetIsTheFileALinkPointsTo) {
  TempFolder folder;
  testing::WriteFileBytes(folder.Path("real"), Pattern(5, 1));
  std::filesystem::create_symlink("real", folder.Path("link"));
  SafeFileWriter writer(folder.Path("link"));
  EXPECT_EQ(writer.Target(), folder.Path("real"));
}

TEST(ReadRegularFile, ReadsAllOrTheFirstMaxBytes) {
  TempFolder folder;
  const Bytes bytes = Pattern(200000, 3);  // several reads long
  testing::WriteFileBytes(folder.Path("f"), bytes);
  EXPECT_EQ(ReadRegularFile(folder.Path("f")), bytes);
  EXPECT_EQ(ReadRegularFile(folder.Path("f"), 423), Bytes(bytes.begin(), bytes.begin() + 423));
  EXPECT_EQ(ReadRegularFile(folder.Path("f"), 0), Bytes{});
  testing::WriteFileBytes(folder.Path("empty"), {});
  EXPECT_EQ(ReadRegularFile(folder.Path("empty")), Bytes{});
}

// A new file is made only where its name names nothing yet: a file, a folder, a link (also a
// dangling one) and a FIFO all keep it from being made, and nothing is left beside them.
struct TakenCase {
  const char* name;
  std::function<void(const std::string& path)> make;  // what stands at the name first; none for a free name
};

std::ostream& operator<<(std::ostream& out, const TakenCase& c) { return out << c.name; }

class NeverReplacing : public ::testing::TestWithParam<TakenCase> {};

TEST_P(NeverReplacing, CreateAndRenameRefuseATakenName) {
  TempFolder folder;
  const std::string path = folder.Path("new.syx");
  const Bytes bytes = Pattern(423, 3);
  testing::WriteFileBytes(folder.Path("from"), Pattern(10, 1));
  if (GetParam().make) GetParam().make(path);
  const bool taken = static_cast<bool>(GetParam().make);
  const std::vector<std::string> before = folder.Names();

  EXPECT_EQ(CreateFileSafely(path, bytes), !taken);
  if (!taken) {
    EXPECT_EQ(testing::ReadFileBytes(path), bytes);
    std::filesystem::remove(path);
  } else {
    EXPECT_EQ(folder.Names(), before) << "nothing beside it";
  }
  errno = 0;
  EXPECT_EQ(RenameNoReplace(folder.Path("from"), path), !taken);
  if (taken) {
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testing::ReadFileBytes(folder.Path("from")), Pattern(10, 1));
  } else {
    EXPECT_EQ(testing::ReadFileBytes(path), Pattern(10, 1));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("from")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachKindOfName, NeverReplacing,
    ::testing::Values(TakenCase{"free", {}},
                      TakenCase{"a file", [](const std::string& p) { testing::WriteFileBytes(p, Pattern(5, 2)); }},
                      TakenCase{"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
                      TakenCase{"a dangling link",
                                [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); }},
                      TakenCase{"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }}));

TEST(CreateFileSafely, AFolderThatCannotBeReachedIsAFileError) {
  TempFolder folder;
  testing::WriteFileBytes(folder.Path("file"), Pattern(5, 2));
  EXPECT_THROW((void)CreateFileSafely(folder.Path("file/new.syx"), Pattern(5, 2)), EInOutError)
      << "ENOTDIR binds root too";
}

// A real full disk: a small file system of the test's own, mounted in a mount namespace of a
// child process (root only, and only where the system allows it). Filled up, a replacement
// cannot make its temporary file's blocks and an in-place write cannot reserve its new size;
// both fail with the old file whole.
enum class FullDiskResult { kOldFileWhole = 0, kNoFileSystem = 254 };

TEST(SafeFileWriter, AFullDiskFailsBeforeAnOldByteIsOverwritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system";
  TempFolder folder;
  const std::string mountPoint = folder.Path("disk");
  std::filesystem::create_directory(mountPoint);

  const int code = testing::RunWithin(30, [&] {
    if (::unshare(CLONE_NEWNS) != 0) return static_cast<int>(FullDiskResult::kNoFileSystem);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("corvan-test", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
      return static_cast<int>(FullDiskResult::kNoFileSystem);
    const std::string linked = mountPoint + "/linked";
    const std::string plain = mountPoint + "/plain";
    const Bytes old = Pattern(4096, 7);  // one whole block
    testing::WriteFileBytes(linked, old);
    testing::WriteFileBytes(plain, old);
    if (::link(linked.c_str(), (mountPoint + "/other-name").c_str()) != 0) return 250;
    {
      // Fill what is left, a block at a time.
      FILE* filler = std::fopen((mountPoint + "/filler").c_str(), "wb");
      if (!filler) return 249;
      const Bytes block(4096, 0);
      while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
      }
      std::fclose(filler);
    }
    const Bytes longer = Pattern(3 * 4096, 9);
    for (const std::string& path : {linked, plain}) {
      try {
        WriteFileSafely(path, longer);
        return 248;  // the disk was not full
      } catch (const EInOutError& e) {
        if (e.ErrorCode() != 112) return 247;
      }
      if (testing::ReadFileBytes(path) != old) return path == linked ? 246 : 245;
    }
    if (testing::ReadFileBytes(mountPoint + "/other-name") != old) return 244;
    if (std::distance(std::filesystem::directory_iterator(mountPoint), std::filesystem::directory_iterator()) != 4)
      return 243;  // a temporary file left behind
    return static_cast<int>(FullDiskResult::kOldFileWhole);
  });
  if (code == static_cast<int>(FullDiskResult::kNoFileSystem)) GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(code, static_cast<int>(FullDiskResult::kOldFileWhole));
}

}  // namespace
}  // namespace corvan
