// Which problems of a patch file make the editor refuse it: those for which a device could not
// take the three messages as the editor sends them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "device/PatchCheck.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan::device {
namespace {

using testing::SamplePatch;

// Damages a correct patch image in one way per case, runs CheckPatch over it and asks
// FirstMalformation which problem, if there is one, refuses the file. Wrong checksums, another
// algorithm, an unshowable name and extra length leave the file openable; a short file, a broken
// frame, header or address field, or an entry above 15 does not. Image indexes count from 1, so
// the three messages end at 255, 410 and 423.
struct RefusalCase {
  const char* name;
  std::function<void(PatchImage&)> damage;
  std::size_t length;
  int index;  // of the first problem that refuses the file; 0: the file opens
  std::string text;
};
class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The length is passed apart from the image, because the image has room for a full patch whatever
// the file held. That is how the Short case reports byte 423 as missing without any damage to the
// image.
TEST_P(RefusalTest, TheFirstMalformationIsTheRefusal) {
  PatchImage image = SamplePatch(6);
  GetParam().damage(image);
  const std::vector<PatchProblem> problems = CheckPatch(image, GetParam().length);
  const PatchProblem* refusal = FirstMalformation(problems);
  if (GetParam().index == 0) {
    // The streamed text is evaluated only when the comparison fails, which is when the pointer is
    // not null, so a correct file never dereferences it.
    EXPECT_EQ(refusal, nullptr) << refusal->text;
    return;
  }
  // Must be an ASSERT: the next lines read through the pointer.
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->index, GetParam().index);
  EXPECT_EQ(refusal->text, GetParam().text);
}

void Nothing(PatchImage&) {}

INSTANTIATE_TEST_SUITE_P(
    Problems, RefusalTest,
    ::testing::Values(RefusalCase{"Correct", Nothing, 423, 0, ""}, RefusalCase{"Longer", Nothing, 846, 0, ""},
                      RefusalCase{"WrongChecksums",
                                  [](PatchImage& p) {
                                    // Adding 1 modulo 128 makes the checksum wrong in every case
                                    // and still keeps it a 7-bit byte, so nothing but the checksum
                                    // is at fault.
                                    p[kFirstChecksumIndex] = (p[kFirstChecksumIndex] + 1) % 128;
                                    p[kSecondChecksumIndex] = (p[kSecondChecksumIndex] + 1) % 128;
                                  },
                                  423, 0, ""},
                      RefusalCase{"OtherAlgorithm", [](PatchImage& p) { p[13] = 1; }, 423, 0, ""},
                      RefusalCase{"UnshowableName", [](PatchImage& p) { p.StoreParam(8, 7); }, 423, 0, ""},
                      RefusalCase{
                          "Short", Nothing, 422, 423,
                          "the file ends after 422 bytes, a patch has 423; bytes 423 to 423 read as 26 (1A hex)"},
                      RefusalCase{"NoStart", [](PatchImage& p) { p[1] = 0; }, 423, 1,
                                  "start of the first message is 00, should be F0"},
                      RefusalCase{"NoEnd", [](PatchImage& p) { p[255] = 0x7F; }, 423, 255,
                                  "end of the first message is 7F, should be F7"},
                      RefusalCase{"ThirdHeader", [](PatchImage& p) { p[413] = 0x01; }, 423, 413,
                                  "header of the third message is 41 01 00 23 12, should be 41 00 00 23 12 (hex)"},
                      RefusalCase{"ThirdAddressField", [](PatchImage& p) { p[419] = 0x10; }, 423, 419,
                                  "address field of the third message is 20 00 10, should be 20 00 02 (hex)"},
                      RefusalCase{"NibbleAboveFifteenInTheThird", [](PatchImage& p) { p[420] = 0x90; }, 423, 420,
                                  "entry is 144, above 15 (a data entry holds one nibble)"},
                      RefusalCase{"WrongThirdChecksum", [](PatchImage& p) { p[422] = (p[422] + 1) % 128; }, 423, 0, ""},
                      RefusalCase{"NibbleAbove15", [](PatchImage& p) { p[300] = 16; }, 423, 300,
                                  "entry is 16, above 15 (a data entry holds one nibble)"},
                      // Where a checksum and a frame are both wrong, the frame refuses the file.
                      RefusalCase{"ChecksumBeforeAnEnd",
                                  [](PatchImage& p) {
                                    // This checksum stands right before the end byte at 255, so
                                    // its problem has the lower index. The case shows that
                                    // FirstMalformation passes over it and does not simply return
                                    // the first entry.
                                    p[kFirstChecksumIndex] = (p[kFirstChecksumIndex] + 1) % 128;
                                    p[255] = 0;
                                  },
                                  423, 255, "end of the first message is 00, should be F7"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvan::device
