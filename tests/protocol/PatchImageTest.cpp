// The image layout and the address-to-nibble mapping.
#include <gtest/gtest.h>

#include "protocol/PatchImage.h"

namespace corvan {
namespace {

// Checks how a patch image turns a parameter address and value into two neighbouring entries, high
// nibble first, and back again. Entries are counted from 1. StoreParam writes the pair, GetParam
// rebuilds high * 16 + low, and Bytes cuts out a run of entries for sending. The table-driven test
// also proves that a store touches no entry outside its pair.
TEST(PatchImage, NewImageIsAllZero) {
  PatchImage image;
  for (int i = 1; i <= kPatchSize; ++i) EXPECT_EQ(image[i], 0) << i;
  for (int a = 0; a <= 386; a += 2) EXPECT_EQ(image.GetParam(a), 0) << a;
}

struct StoreCase {
  std::int32_t address;
  std::int32_t value;
  int highIndex;
  std::int32_t high;
  std::int32_t low;
};

class StoreParamTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreParamTest, StoresTwoNibblesAndNothingElse) {
  // This GetParam is GoogleTest's and returns the table row; image.GetParam below is the one under
  // test.
  const StoreCase c = GetParam();
  PatchImage image;
  // The fill is 10, a nibble no row stores, so both entries of the pair have to change and a stray
  // write of 0 would show.
  for (int i = 1; i <= kPatchSize; ++i) image[i] = 0x5A & 0x0F;  // a recognisable fill
  PatchImage before = image;
  image.StoreParam(c.address, c.value);
  EXPECT_EQ(image[c.highIndex], c.high);
  EXPECT_EQ(image[c.highIndex + 1], c.low);
  EXPECT_EQ(image.GetParam(c.address), c.value);
  for (int i = 1; i <= kPatchSize; ++i) {
    if (i == c.highIndex || i == c.highIndex + 1) continue;
    EXPECT_EQ(image[i], before[i]) << "entry " << i << " changed";
  }
}

// Addresses up to 242 land at address + 10 and those from 244 at address + 21, so 200 goes to 210
// and 244 to 265. 100 splits into 6 and 4, as 6 * 16 + 4 = 100.
INSTANTIATE_TEST_SUITE_P(Addresses, StoreParamTest,
                         ::testing::Values(StoreCase{200, 100, 210, 6, 4},    // pre-amp volume
                                           StoreCase{242, 255, 252, 15, 15},  // last of the first message
                                           StoreCase{244, 1, 265, 0, 1},      // first of the second message
                                           StoreCase{350, 50, 371, 3, 2}, StoreCase{2, 0, 12, 0, 0},  // algorithm field
                                           StoreCase{8, 65, 18, 4, 1},   // name character 0, "A"
                                           StoreCase{32, 65, 42, 4, 1},  // name character 12
                                           StoreCase{8, 137, 18, 8, 9},  // a code above 127
                                           StoreCase{386, 255, 407, 15, 15}));

TEST(PatchImage, StoreLeavesChecksumsAlone) {
  PatchImage image;
  // 0x33 and 0x44 are too large to be nibbles, so a misplaced store could not leave the same
  // value.
  image[kFirstChecksumIndex] = 0x33;
  image[kSecondChecksumIndex] = 0x44;
  image.StoreParam(242, 255);
  image.StoreParam(244, 255);
  EXPECT_EQ(image[kFirstChecksumIndex], 0x33);
  EXPECT_EQ(image[kSecondChecksumIndex], 0x44);
}

// 26 * 16 + 26 = 442; cutting each entry to four bits first would give 10 * 16 + 10 = 170.
TEST(PatchImage, GetParamIsUnmasked) {
  PatchImage image;
  image[12] = 26;
  image[13] = 26;
  EXPECT_EQ(image.GetParam(2), 442);
}

// Division truncates toward zero: -20 / 16 is -1 with remainder -4. A shift and mask would give -2
// and 12 instead.
TEST(PatchImage, NegativeValueKeepsSignInRemainder) {
  PatchImage image;
  image.StoreParam(200, -20);
  EXPECT_EQ(image[210], -1);
  EXPECT_EQ(image[211], -4);
  EXPECT_EQ(image.GetParam(200), -20);
}

TEST(PatchImage, BytesAreLowEightBitsOfEntries) {
  PatchImage image;
  image[1] = 0xF0;
  // Only the low byte goes out: 0x141 becomes 0x41, and -1 below becomes 0xFF.
  image[2] = 0x141;
  image[3] = -1;
  const auto bytes = image.Bytes({1, 3});
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xF0, 0x41, 0xFF}));
  EXPECT_EQ(image.Bytes(kFirstMessage).size(), 255u);
  EXPECT_EQ(image.Bytes(kSecondMessage).size(), 155u);
  EXPECT_EQ(image.Bytes(kThirdMessage).size(), 13u);
}

}  // namespace
}  // namespace corvan
