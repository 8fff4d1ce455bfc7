// Patch files on a real file system: reading, sending, the safe save, and the faults a user
// meets (folders, pipes and devices, paths under a file, short, empty and huge files, a write
// cut short, hard links and files of other users).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <filesystem>

#include "protocol/FileError.h"
#include "protocol/PatchFile.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan {
namespace {

using testing::Bytes;
using testing::RecordingPort;
using testing::SamplePatch;
using testing::SamplePatchBytes;
using testing::TempFolder;

// An image no file can produce, so that "left unchanged" is visible.
PatchImage Marked() {
  PatchImage image;
  // Entries count from 1: the first becomes 1001 and entry 423 becomes 1423. All lie above 255, so
  // an entry that a read has overwritten with a byte can't pass for one left alone.
  for (int i = 1; i <= kPatchSize; ++i) image[i] = 1000 + i;
  return image;
}

// Follows links, and gives the permission bits together with set-uid, set-gid and sticky. A path
// that cannot be examined gives 0, which differs from each mode the tests expect, so a missing
// file fails the comparison.
std::uint32_t ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// ---------------------------------------------------------------------------------------
// Reading

TEST(ReadPatchFile, TakesEveryByteUnchanged) {
  TempFolder folder;
  Bytes bytes = SamplePatchBytes();
  bytes[100] = 0xFF;  // a byte no nibble holds
  bytes[200] = 0x80;
  testing::WriteFileBytes(folder.Path("p.syx"), bytes);
  PatchImage image;
  ReadPatchFile(folder.Path("p.syx"), image);
  EXPECT_EQ(image.Bytes(), bytes);
  // The file's bytes count from 0 and the image's entries from 1, so bytes[100] is entry 101.
  EXPECT_EQ(image[101], 0xFF);  // entries hold bytes as read, not nibbles
}

TEST(ReadPatchFile, ByteTwentySixIsDataWherever) {
  TempFolder folder;
  Bytes bytes = SamplePatchBytes();
  // 26 is also the value that fills up a short file. Here it stands at the very start, in the
  // header, at both checksums, inside a message and in the last two places. A reader that took it
  // for the end of the file would lose the sample bytes between them.
  for (int index : {1, 11, kFirstChecksumIndex, 300, kSecondChecksumIndex, 422, 423}) bytes[index - 1] = 0x1A;
  testing::WriteFileBytes(folder.Path("p.syx"), bytes);
  PatchImage image;
  ReadPatchFile(folder.Path("p.syx"), image);
  EXPECT_EQ(image.Bytes(), bytes);
}

// A file of `length` bytes: its bytes where it has them, 26 after its end, nothing past 423.
class FileLengthTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FileLengthTest, ShortFilesAreFilledWith26LongOnesCut) {
  const std::size_t length = GetParam();
  TempFolder folder;
  Bytes bytes(length);
  // 37 is odd, so 256 bytes in a row all differ (11, 48, 85 and so on). Bytes read one place off,
  // or a block read twice, would therefore not match.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
  testing::WriteFileBytes(folder.Path("p.syx"), bytes);

  // Starting from values above 1000 shows any entry that was neither read nor filled; a fresh
  // image could hide one.
  PatchImage image = Marked();
  // The length, counted as far as it tells a short file, a patch and a longer file apart.
  EXPECT_EQ(ReadPatchFile(folder.Path("p.syx"), image), std::min(length, kLongerThanAPatch));
  for (int i = 1; i <= kPatchSize; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    // With 300 bytes, entry 300 must be bytes[299] and entry 301 the first 26. With 424 bytes,
    // entry 423 is bytes[422] and the last byte of the file appears nowhere.
    ASSERT_EQ(image[i], at < length ? bytes[at] : 26) << "entry " << i;
  }
}

// The lengths stand on both sides of each edge: nothing and one byte, the end of entry 12, one
// less and one more than the 423 of a patch. The two long files show that the returned count stops
// at kLongerThanAPatch instead of growing with the file.
INSTANTIATE_TEST_SUITE_P(Lengths, FileLengthTest,
                         ::testing::Values(0, 1, 12, 13, 300, 422, 423, 424, 4096, 10u * 1024 * 1024),
                         [](const auto& info) { return "bytes_" + std::to_string(info.param); });

TEST(ReadPatchFile, EmptyAndTinyFilesHaveNoZeroAlgorithmField) {
  // 16 times entry 12 plus entry 13: 442 for an empty file, 16 × byte 12 + 26 up to 12 bytes.
  TempFolder folder;
  for (std::size_t length : {0u, 1u, 11u, 12u}) {
    testing::WriteFileBytes(folder.Path("p.syx"), Bytes(length, 0));
    PatchImage image;
    ReadPatchFile(folder.Path("p.syx"), image);
    // Up to 11 bytes both entries are filled, and 16 × 26 + 26 = 442. With 12 zero bytes, entry 12
    // is read as 0 and only entry 13 is filled, which leaves 26.
    EXPECT_EQ(image.GetParam(2), length < 12 ? 442 : 26) << length;
  }
}

// A way to make reading fail, and the error it must give. The path comes from a function because
// the temporary folder it lies in exists only once the test runs, long after the parameters were
// listed.
struct ReadFault {
  const char* name;
  std::function<std::string(const TempFolder&)> make;  // returns the path to read
  int code;
  const char* text;
};

class ReadFaultTest : public ::testing::TestWithParam<ReadFault> {};

TEST_P(ReadFaultTest, RaisesAndLeavesTheImage) {
  TempFolder folder;
  const std::string path = GetParam().make(folder);
  PatchImage image = Marked();
  try {
    ReadPatchFile(path, image);
    // FAIL returns from the test, so the comparison of the image below is reached only through the
    // catch.
    FAIL() << "no error for " << path;
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), GetParam().code);
    EXPECT_STREQ(e.what(), GetParam().text);
  }
  EXPECT_EQ(image, Marked());
}

// Code 2 means that only the last name is missing, code 3 that the way to it is broken, be it by a
// missing folder or by a file standing where a folder should. Code 5 is for something that is
// there but is no file to read.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadFaultTest,
    ::testing::Values(
        ReadFault{"MissingFile", [](const TempFolder& f) { return f.Path("missing.syx"); }, 2, "File not found"},
        ReadFault{"MissingFolder", [](const TempFolder& f) { return f.Path("nowhere/p.syx"); }, 3, "Invalid filename"},
        ReadFault{"UnderARegularFile",
                  [](const TempFolder& f) {
                    testing::WriteFileBytes(f.Path("file"), SamplePatchBytes());
                    return f.Path("file/p.syx");
                  },
                  3, "Invalid filename"},
        ReadFault{"Folder",
                  [](const TempFolder& f) {
                    // POSIX lets a folder be opened for reading without an error, so a successful
                    // open is not enough to tell that the path can be read as a patch.
                    std::filesystem::create_directory(f.Path("folder.syx"));
                    return f.Path("folder.syx");
                  },
                  5, "File access denied"},
        ReadFault{"DanglingLink",
                  [](const TempFolder& f) {
                    // The link itself exists, yet opening follows it to a name that is missing in
                    // an existing folder. That counts as a missing file, not as a bad path.
                    std::filesystem::create_symlink(f.Path("gone.syx"), f.Path("link.syx"));
                    return f.Path("link.syx");
                  },
                  2, "File not found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadPatchFile, TooManyOpenFiles) {
  TempFolder folder;
  testing::WriteFileBytes(folder.Path("p.syx"), SamplePatchBytes());
  // The limit and the taken descriptors belong to the child process alone, so the tests that
  // follow keep theirs. The child reports through its return value: 0 if the read went through,
  // 254 if the limit could not be set, otherwise the error's code.
  const int code = testing::RunInChild([&] {
    // Binds root too: a low limit, and every descriptor under it taken.
    struct rlimit limit {
      64, 64
    };
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 254;
    std::vector<int> taken;
    // dup hands out the lowest free descriptor each time and fails once all numbers below 64 are
    // in use. From then on, opening the patch file must fail too.
    for (int fd; (fd = ::dup(0)) >= 0;) taken.push_back(fd);
    int result = 0;
    try {
      PatchImage image;
      ReadPatchFile(folder.Path("p.syx"), image);
    } catch (const EInOutError& e) {
      for (int fd : taken) ::close(fd);  // the sanitizers' runtime needs descriptors too
      // Emptied so that the loop after the catch doesn't close the same numbers again; by then
      // they could belong to something else.
      taken.clear();
      result = e.ErrorCode();
    }
    for (int fd : taken) ::close(fd);
    return result;
  });
  EXPECT_EQ(code, 4);
}

// ---------------------------------------------------------------------------------------
// Sending

TEST(SendPatch, SendsTheThreeMessagesAsTheyStand) {
  PatchImage image = SamplePatch();
  image[kFirstChecksumIndex] = 0x33;  // wrong, and sent so
  image[422] = 0x7F;                  // the third message's checksum, wrong too
  RecordingPort port;
  SendPatch(image, port);
  ASSERT_EQ(port.sent.size(), 3u);
  EXPECT_EQ(port.sent[0], image.Bytes(kFirstMessage));
  EXPECT_EQ(port.sent[1], image.Bytes(kSecondMessage));
  EXPECT_EQ(port.sent[2], image.Bytes(kThirdMessage));
  // 255 + 155 + 13 = 423: the three messages make up the whole patch, with no byte left out or
  // sent twice.
  EXPECT_EQ(port.sent[0].size(), 255u);
  EXPECT_EQ(port.sent[1].size(), 155u);
  EXPECT_EQ(port.sent[2].size(), 13u);
  // The sent bytes count from 0, so offset 253 is entry 254, the last but one of this message. The
  // wrong checksum arriving there shows that SendPatch corrects nothing; that is the work of
  // PatchToSend.
  EXPECT_EQ(port.sent[0][253], 0x33);
}

// What the editor sends of an edited image: the checksums of the first two messages over what is
// sent, the rest as it stands, the third message's wrong checksum included; the image unchanged.
TEST(PatchToSend, ChecksumsTheFirstTwoMessagesOfACopy) {
  PatchImage image = SamplePatch(3);
  // One nibble each, so that each sum moves by 1 or 15.
  image[LowNibbleIndex(200)] = (image[LowNibbleIndex(200)] + 1) % 16;  // first message
  // The modulo keeps the entry a nibble: 7 becomes 8, while 15 wraps to 0. Writing an entry
  // directly leaves the old checksum standing, which the last two checks of this test depend on.
  image[LowNibbleIndex(350)] = (image[LowNibbleIndex(350)] + 1) % 16;  // second message
  image[422] = 0x7F;
  // Kept for comparison, since PatchToSend must put its checksums into the copy it returns and not
  // into the image being edited.
  const PatchImage edited = image;
  const PatchImage sent = PatchToSend(image);
  EXPECT_TRUE(image == edited);
  for (int i = 1; i <= kPatchSize; ++i)
    if (i != kFirstChecksumIndex && i != kSecondChecksumIndex) {
      // Entry 422 is among those compared, so the 0x7F set above must come through as it is.
      ASSERT_EQ(sent[i], image[i]) << "entry " << i;
    }
  // The expected sums are taken over the edited image. The loop above has shown that what is sent
  // equals it everywhere but at the two checksums.
  EXPECT_EQ(sent[kFirstChecksumIndex], SysExChecksum(image.Bytes(kFirstChecksummed)));
  EXPECT_EQ(sent[kSecondChecksumIndex], SysExChecksum(image.Bytes(kSecondChecksummed)));
  EXPECT_NE(sent[kFirstChecksumIndex], image[kFirstChecksumIndex]);
  EXPECT_NE(sent[kSecondChecksumIndex], image[kSecondChecksumIndex]);
}

TEST(SendPatch, AFailedSendEndsIt) {
  const PatchImage image = SamplePatch();
  RecordingPort port;
  port.FailAt(2);
  EXPECT_THROW(SendPatch(image, port), EmidioutputError);
  ASSERT_EQ(port.sent.size(), 1u);
  EXPECT_EQ(port.sent[0], image.Bytes(kFirstMessage));
  // The failing call is counted but its message is not recorded, hence two calls and one message.
  // A third call would mean that sending went on after the error.
  EXPECT_EQ(port.calls, 2);
}

// ---------------------------------------------------------------------------------------
// Writing

TEST(WritePatchFile, WritesTheImageWithFreshChecksums) {
  TempFolder folder;
  PatchImage image = SamplePatch();
  // Copied while the checksums of the sample are still right, to have something to compare the
  // recomputed ones with.
  const PatchImage correct = image;
  image[kFirstChecksumIndex] = 0;
  image[kSecondChecksumIndex] = 0;
  image[422] = 0x55;  // the third message is carried, never corrected
  WritePatchFile(folder.Path("p.syx"), image);

  // The save corrects the caller's image too, not just the bytes it writes, so that image and file
  // agree afterwards.
  EXPECT_EQ(image[kFirstChecksumIndex], correct[kFirstChecksumIndex]);
  EXPECT_EQ(image[kSecondChecksumIndex], correct[kSecondChecksumIndex]);
  EXPECT_EQ(image[422], 0x55);
  EXPECT_EQ(testing::ReadFileBytes(folder.Path("p.syx")), image.Bytes());
  // The patch must be the only name in the folder: a helper file used during the save may not
  // outlive it.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"p.syx"});
}

TEST(WritePatchFile, RoundTripOfACorrectFileIsByteForByte) {
  TempFolder folder;
  // The bytes can only come back the same because the sample's checksums are right already. In a
  // file with wrong ones, the save would change those two bytes.
  const Bytes bytes = SamplePatchBytes(3);
  testing::WriteFileBytes(folder.Path("p.syx"), bytes);
  PatchImage image;
  ReadPatchFile(folder.Path("p.syx"), image);
  WritePatchFile(folder.Path("p.syx"), image);
  EXPECT_EQ(testing::ReadFileBytes(folder.Path("p.syx")), bytes);
}

TEST(WritePatchFile, ALongerFileIsWrittenBackAs423Bytes) {
  TempFolder folder;
  Bytes bytes = SamplePatchBytes();
  // Adds 577 bytes of 0x42 behind the patch. Without KeepRest::Yes the save drops them, as the
  // last line of the test checks.
  bytes.resize(1000, 0x42);
  testing::WriteFileBytes(folder.Path("p.syx"), bytes);
  PatchImage image;
  ReadPatchFile(folder.Path("p.syx"), image);
  WritePatchFile(folder.Path("p.syx"), image);
  EXPECT_EQ(testing::ReadFileBytes(folder.Path("p.syx")), SamplePatchBytes());
}

// Keeping the rest: the patch takes the place of the file's first 423 bytes, whatever follows
// stays as the file holds it when the save starts, whichever way the file is written.
enum class Way { Replaced, HardLinked, ThroughALink };
struct KeepRestCase {
  const char* name;
  std::size_t length;  // of the file on disk when the save starts; 0: no file
  Way way;
};
class KeepRestTest : public ::testing::TestWithParam<KeepRestCase> {};

TEST_P(KeepRestTest, ThePatchReplacesTheFirst423Bytes) {
  TempFolder folder;
  const std::string path = folder.Path("bank.syx");
  Bytes old(GetParam().length);
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>((i * 13 + 5) % 256);
  if (!old.empty()) testing::WriteFileBytes(path, old);
  // The save goes to target, the checks look at path. They differ only in the case with a symbolic
  // link, where the file behind the link must receive the patch.
  std::string target = path;
  // Without an old file there is nothing to link to, so length 0 rules out a hard link.
  const bool hardLinked = GetParam().way == Way::HardLinked && !old.empty();
  if (hardLinked) {
    ASSERT_EQ(::link(path.c_str(), folder.Path("also.syx").c_str()), 0);
  }
  if (GetParam().way == Way::ThroughALink) {
    target = folder.Path("link.syx");
    // A relative link is resolved from the folder the link lies in, not from the current folder of
    // the process.
    std::filesystem::create_symlink("bank.syx", target);
  }

  PatchImage image = SamplePatch(4);
  image.StoreParam(200, 1);
  WritePatchFile(target, image, KeepRest::Yes);

  Bytes expected = image.Bytes();
  // Of 846 old bytes, the last 423 stay behind the new patch; of 424, a single one. An old file of
  // 300 bytes has no rest, and the result is the plain 423 bytes of the patch.
  if (old.size() > 423) expected.insert(expected.end(), old.begin() + 423, old.end());
  EXPECT_EQ(testing::ReadFileBytes(path), expected);
  if (hardLinked) {
    EXPECT_EQ(testing::ReadFileBytes(folder.Path("also.syx")), expected);
  }
  // The checksum covers the parameter stored just before the save, and has to be in the caller's
  // image as well as in the file.
  EXPECT_EQ(image[kFirstChecksumIndex], SysExChecksum(image.Bytes(kFirstChecksummed)));
}

INSTANTIATE_TEST_SUITE_P(Files, KeepRestTest,
                         ::testing::Values(KeepRestCase{"NoFile", 0, Way::Replaced},
                                           KeepRestCase{"Shorter", 300, Way::Replaced},
                                           KeepRestCase{"APatch", 423, Way::Replaced},
                                           KeepRestCase{"OneByteMore", 424, Way::Replaced},
                                           KeepRestCase{"TwoPatches", 846, Way::Replaced},
                                           KeepRestCase{"ABankOfAMegabyte", 1u << 20, Way::Replaced},
                                           KeepRestCase{"TwoPatchesHardLinked", 846, Way::HardLinked},
                                           KeepRestCase{"TwoPatchesThroughALink", 846, Way::ThroughALink}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WritePatchFile, NameAboveCode127RoundTrips) {
  TempFolder folder;
  RecordingPort port;
  PatchSession session(port);
  session.Image() = SamplePatch();
  std::string name;
  for (int i = 0; i < kPatchNameLength; ++i) name.push_back(static_cast<char>(128 + 9 * i));  // 128 ... 236
  // The last of the 13 characters gets the highest code, 255, whose two nibbles are both 15.
  name[12] = static_cast<char>(0xFF);
  // Besides sending the name, the session stores it in its image; the save below takes it from
  // there.
  session.SendPatchName(name);
  WritePatchFile(folder.Path("name.syx"), session.Image());

  PatchImage loaded;
  ReadPatchFile(folder.Path("name.syx"), loaded);
  EXPECT_EQ(loaded, session.Image());
  for (int i = 0; i < kPatchNameLength; ++i) {
    // char may be signed, in which case 128 would read as -128. The cast through an unsigned byte
    // gives back the code from 128 to 255.
    const int code = static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)]);
    EXPECT_EQ(loaded.GetParam(kPatchNameAddress + 2 * i), code) << i;
    // Each character takes two entries, the high nibble first. The second one has code 137: entry
    // 20 holds 137 / 16 = 8 and entry 21 holds 137 % 16 = 9.
    EXPECT_EQ(loaded[18 + 2 * i], code / 16);
    EXPECT_EQ(loaded[19 + 2 * i], code % 16);
  }
}

TEST(WritePatchFile, KeepsTheOldFilesPermissions) {
  TempFolder folder;
  const std::string path = folder.Path("p.syx");
  testing::WriteFileBytes(path, Bytes(423, 0));
  ::chmod(path.c_str(), 0604);
  PatchImage image = SamplePatch();
  WritePatchFile(path, image);
  // 0604 is not what a new file gets under a common umask (022 gives 0644), so the mode can't be
  // right by chance if the old file was replaced by a new one.
  EXPECT_EQ(ModeOf(path), 0604u);
  EXPECT_EQ(testing::ReadFileBytes(path), image.Bytes());
}

TEST(WritePatchFile, ANewFileIsCreatedAsByAnyProgram) {
  TempFolder folder;
  // The mask belongs to the whole process. It is fixed here so that the result doesn't depend on
  // the user's setting, and put back right after the save.
  const mode_t mask = ::umask(022);
  PatchImage image = SamplePatch();
  WritePatchFile(folder.Path("new.syx"), image);
  ::umask(mask);
  // 0666 without the bits of 022 is 0644. A file made by mkstemp starts out as 0600, so a save
  // that goes through such a file has to widen the mode itself.
  EXPECT_EQ(ModeOf(folder.Path("new.syx")), 0644u);
}

TEST(WritePatchFile, ARootSaveKeepsTheOwnerOfAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can save over another user's file";
  TempFolder folder;
  const std::string path = folder.Path("theirs.syx");
  testing::WriteFileBytes(path, Bytes(423, 0));
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  PatchImage image = SamplePatch();
  WritePatchFile(path, image);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // A file newly made by root belongs to root. If the save replaces the old file, it must hand the
  // new one to the former owner and group, or that user could lose access to the patch.
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(testing::ReadFileBytes(path), image.Bytes());
}

TEST(WritePatchFile, ARelativePathIsSavedBesideItsFile) {
  TempFolder folder;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  PatchImage image = SamplePatch();
  // The path has no folder part, so the folder for anything made during the save must be taken as
  // the current one. The current folder belongs to the whole process and is put back before the
  // checks.
  WritePatchFile("relative.syx", image);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(testing::ReadFileBytes(folder.Path("relative.syx")), image.Bytes());
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"relative.syx"});
}

struct LinkCase {
  const char* name;
  bool relative;
  bool dangling;
};
class SaveThroughLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SaveThroughLinkTest, ReplacesTheFileTheLinkPointsTo) {
  TempFolder folder;
  // The file lies in another folder than the link. A copy wrongly left beside the link would show
  // up among the names compared at the end.
  std::filesystem::create_directory(folder.Path("real"));
  const std::string real = folder.Path("real/patch.syx");
  if (!GetParam().dangling) {
    testing::WriteFileBytes(real, Bytes(423, 0));
    ::chmod(real.c_str(), 0640);
  }
  const std::string link = folder.Path("link.syx");
  // The relative text is meant from the link's own folder. Resolving it from the current folder of
  // the process would miss the file.
  std::filesystem::create_symlink(GetParam().relative ? "real/patch.syx" : real, link);

  PatchImage image = SamplePatch();
  WritePatchFile(link, image);

  // Renaming a new file onto the link's own name would turn the link into a regular file and leave
  // the real patch with its old content. The link must be followed first.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(testing::ReadFileBytes(real), image.Bytes());
  if (!GetParam().dangling) {
    EXPECT_EQ(ModeOf(real), 0640u);
  }
  // The list covers just the top folder, where "real" counts as one name. In the dangling case the
  // save has created the missing file inside it.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.syx", "real"}));
}

INSTANTIATE_TEST_SUITE_P(Links, SaveThroughLinkTest,
                         ::testing::Values(LinkCase{"Absolute", false, false}, LinkCase{"Relative", true, false},
                                           LinkCase{"Dangling", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WritePatchFile, LinksThatNeverEndAreAnInvalidName) {
  TempFolder folder;
  // Each link names the other, so following them by hand needs a bound. The save must end with an
  // error here and not go round for ever.
  std::filesystem::create_symlink(folder.Path("b.syx"), folder.Path("a.syx"));
  std::filesystem::create_symlink(folder.Path("a.syx"), folder.Path("b.syx"));
  PatchImage image = SamplePatch();
  try {
    WritePatchFile(folder.Path("a.syx"), image);
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), 3);
  }
}

struct WriteFault {
  const char* name;
  std::function<std::string(const TempFolder&)> make;  // returns the path to write
  int code;
  const char* text;
};

class WriteFaultTest : public ::testing::TestWithParam<WriteFault> {};

// The file cannot be made at all: the error comes before the checksums are touched.
TEST_P(WriteFaultTest, RaisesBeforeTouchingTheImage) {
  TempFolder folder;
  const std::string path = GetParam().make(folder);
  // Taken after make has run, so that the files and folders it set up count as already there and
  // only leftovers of the save would make a difference.
  const auto before = folder.Names();
  PatchImage image = SamplePatch();
  // Put out of step on purpose: a save that recomputed the checksums before finding out that the
  // path is unusable would change this entry.
  image[kFirstChecksumIndex] = 0;
  const PatchImage unchanged = image;
  try {
    WritePatchFile(path, image);
    FAIL() << "no error for " << path;
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), GetParam().code);
    EXPECT_STREQ(e.what(), GetParam().text);
  }
  EXPECT_EQ(image, unchanged);
  EXPECT_EQ(folder.Names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WriteFaultTest,
    ::testing::Values(WriteFault{"UnderARegularFile",
                                 [](const TempFolder& f) {
                                   testing::WriteFileBytes(f.Path("file"), SamplePatchBytes());
                                   return f.Path("file/p.syx");
                                 },
                                 3, "Invalid filename"},
                      WriteFault{"MissingFolder", [](const TempFolder& f) { return f.Path("nowhere/p.syx"); }, 3,
                                 "Invalid filename"},
                      WriteFault{"Folder",
                                 [](const TempFolder& f) {
                                   std::filesystem::create_directory(f.Path("folder.syx"));
                                   testing::WriteFileBytes(f.Path("folder.syx/inside"), Bytes{1, 2, 3});
                                   return f.Path("folder.syx");
                                 },
                                 5, "File access denied"},
                      WriteFault{"LinkToAFolder",
                                 [](const TempFolder& f) {
                                   std::filesystem::create_directory(f.Path("folder"));
                                   // What counts is what the link leads to. Looking at the link
                                   // alone would not reveal the folder.
                                   std::filesystem::create_symlink(f.Path("folder"), f.Path("link.syx"));
                                   return f.Path("link.syx");
                                 },
                                 5, "File access denied"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WritePatchFile, AFolderTargetKeepsItsContents) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path("folder.syx"));
  testing::WriteFileBytes(folder.Path("folder.syx/inside"), Bytes{1, 2, 3});
  PatchImage image = SamplePatch();
  // Only the fact of an error matters here; its code and text are checked with the other faults.
  // This test adds that the folder and the file in it survive the attempt.
  EXPECT_THROW(WritePatchFile(folder.Path("folder.syx"), image), EInOutError);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("folder.syx")));
  EXPECT_EQ(testing::ReadFileBytes(folder.Path("folder.syx/inside")), (Bytes{1, 2, 3}));
}

// A write cut short part-way (the file size limit binds root as a full disk would): the
// file that was there stays as it was, byte for byte, and nothing is left beside it.
TEST(WritePatchFile, AWriteCutShortLeavesTheOldFileIntact) {
  TempFolder folder;
  const std::string path = folder.Path("p.syx");
  const Bytes old = SamplePatchBytes(1);
  testing::WriteFileBytes(path, old);

  PatchImage image = SamplePatch(2);
  image[kFirstChecksumIndex] = 0;
  try {
    // The limit ends with the try block, when the exception leaves it, so the checks below run
    // without it. 100 bytes are fewer than the 423 of a patch, whichever way they are written.
    testing::FileSizeLimit limit(100);
    WritePatchFile(path, image);
    FAIL() << "the write was not cut short";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), 112);
    // A code without a wording of its own is reported by its number, unlike 2, 3 and 5.
    EXPECT_STREQ(e.what(), "I/O error 112");
  }
  EXPECT_EQ(testing::ReadFileBytes(path), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"p.syx"});
  // The checksums were recomputed before the writing began, and stay so.
  EXPECT_EQ(image[kFirstChecksumIndex], SamplePatch(2)[kFirstChecksumIndex]);
}

TEST(WritePatchFile, NothingLostWhenTheNextSaveFails) {
  TempFolder folder;
  const std::string path = folder.Path("song.syx");
  RecordingPort port;
  PatchSession session(port);
  session.Image() = SamplePatch();

  session.SendParam(200, 77);
  WritePatchFile(path, session.Image());
  const Bytes firstSave = testing::ReadFileBytes(path);
  ASSERT_EQ(firstSave, session.Image().Bytes());

  // These two edits exist only in memory when the next save fails. Neither they nor the patch
  // saved before may be lost.
  session.SendParam(200, 12);
  session.SendPatchName("LOST?");
  {
    // 300 bytes hold the 255 of the first message and 45 of the second, so the fault comes with
    // the larger part of the patch already fitting.
    testing::FileSizeLimit limit(300);  // the second message does not fit
    EXPECT_THROW(WritePatchFile(path, session.Image()), EInOutError);
  }
  EXPECT_EQ(testing::ReadFileBytes(path), firstSave);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"song.syx"});

  // Once the fault is gone, the same save goes through.
  WritePatchFile(path, session.Image());
  // The file now holds the edits made after the first save, so the failed attempt took nothing
  // away from the session's image.
  EXPECT_EQ(testing::ReadFileBytes(path), session.Image().Bytes());
}

TEST(WritePatchFile, AFileOfTenMegabytesIsReplaced) {
  TempFolder folder;
  const std::string path = folder.Path("big.syx");
  testing::WriteFileBytes(path, Bytes(10u * 1024 * 1024, 0x1A));
  PatchImage image;
  ReadPatchFile(path, image);
  // Only the first 423 bytes of the ten million reach the image. The save then leaves a file of
  // 423 bytes, as KeepRest::Yes is not given.
  EXPECT_EQ(image.Bytes(), Bytes(423, 0x1A));
  image = SamplePatch();
  WritePatchFile(path, image);
  EXPECT_EQ(testing::ReadFileBytes(path), image.Bytes());
}

// A folder that refuses new files while the file itself is writable: the save writes the
// file where it is. Root ignores folder modes, so the child gives up root first.
TEST(WritePatchFile, WritesInPlaceWhereNoFileCanBeAddedBesideIt) {
  // The temporary folder is made passable for others because the child, once it has given up root,
  // must still reach the locked folder inside.
  TempFolder folder;
  ::chmod(folder.path().c_str(), 0755);
  const std::string locked = folder.Path("locked");
  std::filesystem::create_directory(locked);
  const std::string path = locked + "/p.syx";
  Bytes old = SamplePatchBytes(1);
  old.resize(600, 0x42);  // longer than a patch: the tail goes
  testing::WriteFileBytes(path, old);
  ::chmod(path.c_str(), 0666);
  ::chmod(locked.c_str(), 0555);

  const PatchImage image = SamplePatch(2);
  // Changes the child makes to its copy are not seen by the parent. The child therefore compares
  // the image itself and answers by code: 0 for a good save, 253 for wrong checksums, 254 if root
  // could not be given up.
  const int code = testing::RunInChild([&] {
    if (!testing::DropRoot()) return 254;
    PatchImage copy = image;
    copy[kFirstChecksumIndex] = 0;
    try {
      WritePatchFile(path, copy);
    } catch (const EInOutError& e) {
      return e.ErrorCode();
    }
    return copy == image ? 0 : 253;
  });
  if (code == 254) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testing::ReadFileBytes(path), image.Bytes());
  EXPECT_EQ(ModeOf(path), 0666u);
  ::chmod(locked.c_str(), 0755);
  // folder.Names() would show just the name "locked", so the entries inside that folder are
  // counted here. One entry means the patch alone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked), std::filesystem::directory_iterator()), 1);
}

TEST(WritePatchFile, ALockedFolderWithoutTheFileIsAccessDenied) {
  TempFolder folder;
  ::chmod(folder.path().c_str(), 0755);
  const std::string locked = folder.Path("locked");
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0555);
  // Neither way of saving is open here: the folder takes no new file, and there is no old one to
  // write into. A save that went through would return 0 and fail the check for 5.
  const int code = testing::RunInChild([&] {
    if (!testing::DropRoot()) return 254;
    PatchImage image = SamplePatch();
    try {
      WritePatchFile(locked + "/p.syx", image);
    } catch (const EInOutError& e) {
      return e.ErrorCode();
    }
    return 0;
  });
  if (code == 254) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(code, 5);
}

// A file the user may not write is not replaced behind its back, although its folder would
// allow it: the save is refused as opening it for writing would be.
TEST(WritePatchFile, AReadOnlyFileIsAccessDenied) {
  TempFolder folder;
  ::chmod(folder.path().c_str(), 0777);
  const std::string path = folder.Path("readonly.syx");
  const Bytes old = SamplePatchBytes(1);
  testing::WriteFileBytes(path, old);
  ::chmod(path.c_str(), 0444);
  // On POSIX, replacing a file needs write permission on its folder, not on the file. The folder
  // is open to everyone here, so a rename would succeed and the save has to check the file's own
  // permission.
  const int code = testing::RunInChild([&] {
    if (!testing::DropRoot()) return 254;
    PatchImage image = SamplePatch(2);
    image[kFirstChecksumIndex] = 0;
    try {
      WritePatchFile(path, image);
    } catch (const EInOutError& e) {
      // The refusal must come before the checksums are recomputed. If entry kFirstChecksumIndex is
      // no longer 0, the child answers 253 instead of the error's code.
      return image[kFirstChecksumIndex] == 0 ? e.ErrorCode() : 253;
    }
    return 0;
  });
  if (code == 254) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(code, 5);
  EXPECT_EQ(testing::ReadFileBytes(path), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"readonly.syx"});
}

// A sticky folder lets anyone add files but not replace another user's: the writable file
// is then written where it is.
TEST(WritePatchFile, WritesInPlaceWhereTheFileCannotBeReplaced) {
  TempFolder folder;
  ::chmod(folder.path().c_str(), 01777);
  const std::string path = folder.Path("shared.syx");
  testing::WriteFileBytes(path, SamplePatchBytes(1));
  ::chmod(path.c_str(), 0666);
  // The file belongs to whoever runs the test. Without root, that would be the same user who saves
  // it, and the sticky bit does not stop owners from replacing their own files.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";

  const PatchImage image = SamplePatch(2);
  const int code = testing::RunInChild([&] {
    if (!testing::DropRoot()) return 254;
    PatchImage copy = image;
    try {
      WritePatchFile(path, copy);
    } catch (const EInOutError& e) {
      return e.ErrorCode();
    }
    return 0;
  });
  if (code == 254) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testing::ReadFileBytes(path), image.Bytes());
  // In a sticky folder a new file can be made beside the old one, and only putting it in the old
  // one's place is refused. The save must then remove what it made before writing in place.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"shared.syx"});
}

// ---------------------------------------------------------------------------------------
// Special files: only regular files are read or replaced, and nothing waits for a pipe's
// other end. Each case runs under a watchdog, as a regression would hang the window.

struct SpecialFile {
  const char* name;
  std::function<std::string(const TempFolder&)> make;  // returns the path to use
};

// Throws where a test would use ASSERT, since a fatal assertion of GoogleTest returns without a
// value and so can't stand in a function that returns a path.
std::string MakePipe(const TempFolder& f) {
  const std::string path = f.Path("pipe.syx");
  if (::mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo failed");
  return path;
}

std::string MakeSocket(const TempFolder& f) {
  const std::string path = f.Path("socket.syx");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a short array of fixed size. Asking for one byte more than the path leaves room
  // for the closing zero, which is there already because address starts out all zero.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::copy(path.begin(), path.end(), address.sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // bind is what creates the socket's file. The result is kept in a variable so that the
  // descriptor is closed before an error is thrown.
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);  // the socket file stays
  if (!bound) throw std::runtime_error("bind failed");
  return path;
}

class SpecialFileTest : public ::testing::TestWithParam<SpecialFile> {};

// The kind of file at path (not following a link), to see it was left as it was.
mode_t KindOf(const std::string& path) {
  struct stat st {};
  // Only the type bits are kept, without the permissions. 0 means that nothing is at the path, so
  // a removed file shows as a changed kind.
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST_P(SpecialFileTest, OpenIsRefusedAtOnce) {
  TempFolder folder;
  const std::string path = GetParam().make(folder);
  // Opening a pipe for reading normally waits until someone opens it for writing, which never
  // happens here. The time limit turns such a wait into a failed test.
  const int code = testing::RunWithin(10, [&] {
    PatchImage image = Marked();
    try {
      ReadPatchFile(path, image);
    } catch (const EInOutError& e) {
      // A single number has to carry three results: the error's code is passed on only if the
      // image is untouched and the text is right, otherwise it is 253.
      return image == Marked() && std::string(e.what()) == "File access denied" ? e.ErrorCode() : 253;
    }
    return 0;
  });
  ASSERT_NE(code, testing::kTimedOut) << "reading " << path << " hung";
  EXPECT_EQ(code, 5);
}

TEST_P(SpecialFileTest, SaveIsRefusedAtOnceAndLeavesIt) {
  TempFolder folder;
  const std::string path = GetParam().make(folder);
  const mode_t kind = KindOf(path);
  const auto names = folder.Names();
  // Opening a pipe for writing normally waits for a reader, so saving needs the same time limit as
  // reading.
  const int code = testing::RunWithin(10, [&] {
    PatchImage image = SamplePatch();
    image[kFirstChecksumIndex] = 0;
    const PatchImage before = image;
    try {
      WritePatchFile(path, image);
    } catch (const EInOutError& e) {
      return image == before && std::string(e.what()) == "File access denied" ? e.ErrorCode() : 253;
    }
    return 0;
  });
  ASSERT_NE(code, testing::kTimedOut) << "saving to " << path << " hung";
  EXPECT_EQ(code, 5);
  // The kind is taken without following links. For a link to a pipe or device this shows that the
  // link itself is still there and was not replaced by a regular file.
  EXPECT_EQ(KindOf(path), kind);
  EXPECT_EQ(folder.Names(), names);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileTest,
                         ::testing::Values(SpecialFile{"Pipe", MakePipe},
                                           SpecialFile{"LinkToAPipe",
                                                       [](const TempFolder& f) {
                                                         MakePipe(f);
                                                         std::filesystem::create_symlink(f.Path("pipe.syx"),
                                                                                         f.Path("link.syx"));
                                                         return f.Path("link.syx");
                                                       }},
                                           SpecialFile{"Device",
                                                       [](const TempFolder& f) {
                                                         // /dev/null reads as empty and swallows what is
                                                         // written to it. Without a check of the kind,
                                                         // opening it would give an image full of 26, and a
                                                         // save would seem to work while storing nothing.
                                                         std::filesystem::create_symlink("/dev/null",
                                                                                         f.Path("null.syx"));
                                                         return f.Path("null.syx");
                                                       }},
                                           SpecialFile{"Socket", MakeSocket},
                                           SpecialFile{"Folder",
                                                       [](const TempFolder& f) {
                                                         std::filesystem::create_directory(f.Path("folder.syx"));
                                                         return f.Path("folder.syx");
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Hard links and owners: a save keeps the file itself where a replacement would break it.

// Every name of a hard-linked patch gets the save, whatever the old file's length.
class HardLinkTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HardLinkTest, EveryNameGetsTheSave) {
  TempFolder folder;
  const std::string path = folder.Path("song.syx");
  const std::string other = folder.Path("also.syx");
  Bytes old = SamplePatchBytes(1);
  // Length 0 empties the sample, 300 cuts it, 423 keeps it and 1000 adds 577 bytes. The save must
  // therefore lengthen the file in place in some cases and shorten it in another.
  old.resize(GetParam(), 0x42);
  testing::WriteFileBytes(path, old);
  ::chmod(path.c_str(), 0640);
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  const testing::FileIdentity before = testing::IdentityOf(path);

  PatchImage image = SamplePatch(2);
  WritePatchFile(path, image);

  EXPECT_EQ(testing::ReadFileBytes(path), image.Bytes());
  EXPECT_EQ(testing::ReadFileBytes(other), image.Bytes());
  const testing::FileIdentity after = testing::IdentityOf(path);
  // A new file renamed onto this name would have another inode, and the second name would go on
  // holding the old patch. The same inode with two links shows that the file itself was written.
  EXPECT_EQ(after.inode, before.inode);
  EXPECT_EQ(after.links, 2u);
  EXPECT_EQ(after.mode, 0640u);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"also.syx", "song.syx"}));
}

INSTANTIATE_TEST_SUITE_P(OldLengths, HardLinkTest, ::testing::Values(0, 300, 423, 1000),
                         [](const auto& info) { return "bytes_" + std::to_string(info.param); });

struct InPlaceFault {
  const char* name;
  std::size_t oldLength;
  // The size up to which the process may write files. It is below 423 in each case, so no save can
  // be completed.
  rlim_t limit;
};

class InPlaceFaultTest : public ::testing::TestWithParam<InPlaceFault> {};

// Written in place, a save that cannot end fails before the first old byte is overwritten:
// the file-size limit binds root as a full disk would, also where the old file is longer than
// the limit or shorter than a patch.
TEST_P(InPlaceFaultTest, TheOldFileStaysWhole) {
  TempFolder folder;
  const std::string path = folder.Path("song.syx");
  const std::string other = folder.Path("also.syx");
  Bytes old = SamplePatchBytes(1);
  old.resize(GetParam().oldLength, 0x42);
  testing::WriteFileBytes(path, old);
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);

  PatchImage image = SamplePatch(2);
  image[kFirstChecksumIndex] = 0;
  try {
    testing::FileSizeLimit limit(GetParam().limit);
    WritePatchFile(path, image);
    FAIL() << "the save went through";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "I/O error 112");
  }
  EXPECT_EQ(testing::ReadFileBytes(path), old);
  EXPECT_EQ(testing::ReadFileBytes(other), old);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"also.syx", "song.syx"}));
  EXPECT_EQ(image[kFirstChecksumIndex], SamplePatch(2)[kFirstChecksumIndex]);  // recomputed all the same
}

// With 300 old bytes and a limit of 350, the old part could be overwritten before the growth to
// 423 failed. With 1000 old bytes no growth is needed, but writing past byte 200 is still refused.
// Both must be found out before the first old byte changes.
INSTANTIATE_TEST_SUITE_P(Faults, InPlaceFaultTest,
                         ::testing::Values(InPlaceFault{"FullPatchLimitBelowIt", 423, 100},
                                           InPlaceFault{"ShortFileLimitBetween", 300, 350},
                                           InPlaceFault{"EmptyFile", 0, 200},
                                           InPlaceFault{"LongFileLimitBelowIt", 1000, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OwnerCase {
  const char* name;
  uid_t owner;
  gid_t group;
  mode_t mode;
  std::vector<gid_t> saverGroups;  // the saver is uid 2002, primary group 2002
};

class OtherOwnerTest : public ::testing::TestWithParam<OwnerCase> {};

// Another user's file in a shared folder, saved by a user who may write it but cannot give a
// new file its owner: it stays its owner's, and its owner can save it again.
TEST_P(OtherOwnerTest, KeepsOwnerGroupModeAndTheFileItself) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  TempFolder folder;
  ::chmod(folder.path().c_str(), 0777);
  const std::string path = folder.Path("shared.syx");
  testing::WriteFileBytes(path, SamplePatchBytes(1));
  ASSERT_EQ(::chown(path.c_str(), GetParam().owner, GetParam().group), 0);
  ASSERT_EQ(::chmod(path.c_str(), GetParam().mode), 0);
  const testing::FileIdentity before = testing::IdentityOf(path);

  const PatchImage image = SamplePatch(2);
  // Each save runs in a child of its own, because a process that has given up root for one user
  // can't go on to become another. The seed selects the sample, so the content of the file tells
  // who saved last.
  const auto saveAs = [&](uid_t uid, gid_t gid, const std::vector<gid_t>& groups, int seed) {
    return testing::RunInChild([&] {
      if (!testing::BecomeUser(uid, gid, groups)) return 254;
      PatchImage copy = SamplePatch(seed);
      try {
        WritePatchFile(path, copy);
      } catch (const EInOutError& e) {
        return e.ErrorCode();
      }
      return 0;
    });
  };
  const int code = saveAs(2002, 2002, GetParam().saverGroups, 2);
  if (code == 254) GTEST_SKIP() << "cannot become another user here";
  ASSERT_EQ(code, 0);
  EXPECT_EQ(testing::ReadFileBytes(path), image.Bytes());
  const testing::FileIdentity after = testing::IdentityOf(path);
  EXPECT_EQ(after.owner, GetParam().owner);
  EXPECT_EQ(after.group, GetParam().group);
  EXPECT_EQ(after.mode, GetParam().mode);
  // Without root, the saver can't give a new file to the owner. Keeping the inode is what
  // preserves the owner, and the group and mode along with it.
  EXPECT_EQ(after.inode, before.inode);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"shared.syx"});

  // The owner's turn: with a different sample, the last check shows that this second save really
  // reached the file.
  EXPECT_EQ(saveAs(GetParam().owner, GetParam().group, {}, 3), 0);
  EXPECT_EQ(testing::ReadFileBytes(path), SamplePatchBytes(3));
}

// In the first case the saver may write through the extra group 3000 and mode 0664, in the second
// as anyone may through 0666. In neither case is the saver the owner.
INSTANTIATE_TEST_SUITE_P(Owners, OtherOwnerTest,
                         ::testing::Values(OwnerCase{"GroupWritable", 2001, 3000, 0664, {3000}},
                                           OwnerCase{"WorldWritable", 2001, 2001, 0666, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvan
