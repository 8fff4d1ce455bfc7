// The committed default patch: what the generator makes, a patch the editor accepts, with
// the layout, checksums and settings it promises.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "data/DefaultPatch.h"
#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "protocol/PatchSession.h"
#include "tests/support/CatalogueFacts.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan {
namespace {

using testing::Bytes;

// CORVAN_DEFAULT_SYX comes from the build and must expand to a quoted path; the tests below open
// the committed file through it.
const std::string kCommitted = CORVAN_DEFAULT_SYX;

TEST(DefaultPatch, CommittedFileIsWhatTheGeneratorMakes) {
  EXPECT_EQ(testing::ReadFileBytes(kCommitted), MakeDefaultPatch().Bytes())
      << "run: cmake --build <build folder> --target default-patch";
}

// Runs the built program through the shell, so its argument handling and file writing are covered
// as well as MakeDefaultPatch. The single quotes keep a path with spaces together as one argument.
TEST(DefaultPatch, GeneratorProgramWritesTheSameFile) {
  testing::TempFolder folder;
  const std::string out = folder.Path("Default.syx");
  const std::string command = std::string("'") + CORVAN_MAKE_DEFAULT_PATCH + "' '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(testing::ReadFileBytes(out), testing::ReadFileBytes(kCommitted));
}

class DefaultPatchFile : public ::testing::Test {
 protected:
  void SetUp() override { ReadPatchFile(kCommitted, image); }
  PatchImage image;
};

TEST_F(DefaultPatchFile, IsAWholePatchTheEditorAccepts) {
  // The size is taken from the raw file, as a PatchImage has entries 1 to 423 even when the file
  // was shorter.
  EXPECT_EQ(testing::ReadFileBytes(kCommitted).size(), 423u);
  EXPECT_EQ(image.GetParam(2), 0);
  for (int i = 1; i <= kPatchSize; ++i) ASSERT_LE(image[i], 0xF7) << i;
}

// Indices count from 1. Each message has 9 opening bytes, its data entries, a checksum and F7. The
// first holds 244 entries (10 to 253), so the second starts at address 244, written in 7-bit bytes
// as 01 74: 1 * 128 + 116.
TEST_F(DefaultPatchFile, HasTheLayoutOfAPatch) {
  const Bytes first = image.Bytes({1, 9});
  const Bytes second = image.Bytes({256, 264});
  EXPECT_EQ(first, (Bytes{0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x00, 0x00}));
  EXPECT_EQ(second, (Bytes{0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x01, 0x74}));
  EXPECT_EQ(image[255], 0xF7);
  EXPECT_EQ(image[410], 0xF7);
  for (int i = 10; i <= 253; ++i) ASSERT_LE(image[i], 15) << "data entries are nibbles: " << i;
  for (int i = 265; i <= 408; ++i) ASSERT_LE(image[i], 15) << "data entries are nibbles: " << i;
}

TEST_F(DefaultPatchFile, ChecksumsOfTheFirstTwoMessagesAreRight) {
  EXPECT_EQ(image[kFirstChecksumIndex], SysExChecksum(image.Bytes(kFirstChecksummed)));
  EXPECT_EQ(image[kSecondChecksumIndex], SysExChecksum(image.Bytes(kSecondChecksummed)));
  // Recomputing on a copy must change nothing, so saving the default patch again gives the same
  // bytes.
  PatchImage resaved = image;
  RecomputeChecksums(resaved);
  EXPECT_EQ(resaved, image);
}

TEST_F(DefaultPatchFile, ThirdMessageWritesZeroToTheAlgorithmField) {
  // The checksum brings the address and data bytes to a multiple of 128: 20 + 02 is 22 hex, and 80
  // - 22 is 5E.
  EXPECT_EQ(image.Bytes(kThirdMessage), BuildDataSetMessage(AddressField(2), 0));
  EXPECT_EQ(image.Bytes(kThirdMessage),
            (Bytes{0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x00, 0x02, 0x00, 0x00, 0x5E, 0xF7}));
}

TEST_F(DefaultPatchFile, NameIsInitPatchFilledWithSpaces) {
  std::string name;
  // A value takes two nibble entries, so neighbouring characters are two addresses apart.
  for (int i = 0; i < kPatchNameLength; ++i)
    name.push_back(static_cast<char>(image.GetParam(kPatchNameAddress + 2 * i)));
  EXPECT_EQ(name, "INIT PATCH   ");
}

TEST_F(DefaultPatchFile, HoldsTheSettingsAndZeroElsewhere) {
  std::set<std::int32_t> set;
  for (const DefaultSetting& s : DefaultSettings()) {
    EXPECT_EQ(image.GetParam(s.address), s.value) << s.control;
    // insert reports false for an address already in the set, so a setting listed twice fails
    // here.
    EXPECT_TRUE(set.insert(s.address).second) << "twice: " << s.address;
  }
  EXPECT_EQ(set.size(), std::size_t(testing::kControls - testing::kNameEdits - testing::kNoteLists))
      << "one setting per edited address";
  // The even addresses 0 to 386 are 194 values of two nibbles, the 244 + 144 data entries of the
  // first two messages. The name is left to its own test.
  for (std::int32_t a = 0; a <= 386; a += 2) {
    const bool name = a >= kPatchNameAddress && a < kPatchNameAddress + 2 * kPatchNameLength;
    if (!name && !set.count(a)) {
      EXPECT_EQ(image.GetParam(a), 0) << "untouched address " << a;
    }
  }
}

TEST_F(DefaultPatchFile, SoundsCleanAndDry) {
  EXPECT_EQ(image.GetParam(196), 1) << "pre-amp on";
  EXPECT_EQ(image.GetParam(198), 1) << "CLEAN TWIN";
  EXPECT_EQ(image.GetParam(214), 0) << "low gain";
  for (std::int32_t on : {164, 176, 224, 244, 300, 316, 332}) EXPECT_EQ(image.GetParam(on), 0) << "block off: " << on;
  EXPECT_EQ(image.GetParam(352), 120) << "tempo";
}

}  // namespace
}  // namespace corvan
