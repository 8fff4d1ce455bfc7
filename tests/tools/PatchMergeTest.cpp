// The three-way merge by parameter: edits of different parameters (neighbours included) merge,
// the same edit on both sides is no conflict, a parameter, the name or the third message changed
// differently on both sides is one, and the result always has right checksums.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "PatchToolFixtures.h"
#include "tools/corvan-patch/Commands.h"
#include "tools/corvan-patch/PatchExport.h"
#include "tools/corvan-patch/PatchMerge.h"
#include "tools/corvan-patch/PatchReport.h"

namespace corvan::testing {
namespace {

namespace tool = corvan::patchtool;
using Edit = std::function<void(PatchImage&)>;

Edit Store(std::int32_t address, std::int32_t value) {
  return [=](PatchImage& image) { image.StoreParam(address, value); };
}
Edit Name(const std::string& name) {
  return [=](PatchImage& image) {
    for (int i = 0; i < 13; ++i)
      image.StoreParam(8 + 2 * i, i < static_cast<int>(name.size()) ? name[static_cast<std::size_t>(i)] : ' ');
  };
}
Edit Byte(int index, std::int32_t value) {
  return [=](PatchImage& image) { image[index] = value; };
}
Edit Both(Edit a, Edit b) {
  return [=](PatchImage& image) {
    a(image);
    b(image);
  };
}

struct MergeCase {
  const char* what;
  Edit ours;
  Edit theirs;
  Edit merged;                         // applied to the base; nullptr for a conflict
  std::vector<std::string> conflicts;  // "what: base, ours, theirs"
};

class Merges : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merges, TakeEachSidesChangesOrNameTheConflicts) {
  const MergeCase& c = GetParam();
  const PatchImage base = WrongChecksumPatch();
  PatchImage ours = base, theirs = base;
  c.ours(ours);
  c.theirs(theirs);
  RecomputeChecksums(ours);
  RecomputeChecksums(theirs);
  const tool::MergeResult result = tool::MergePatches(base, ours, theirs);
  std::vector<std::string> conflicts;
  for (const tool::Conflict& k : result.conflicts)
    conflicts.push_back(k.what + ": " + k.base + ", " + k.ours + ", " + k.theirs);
  EXPECT_EQ(conflicts, c.conflicts);
  if (c.merged) {
    PatchImage want = base;
    c.merged(want);
    RecomputeChecksums(want);
    EXPECT_EQ(result.merged, want);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, Merges,
    ::testing::Values(
        MergeCase{"Neighbours", Store(200, 81), Store(202, 10), Both(Store(200, 81), Store(202, 10)), {}},
        MergeCase{"DifferentMessages", Store(200, 81), Store(334, 3), Both(Store(200, 81), Store(334, 3)), {}},
        MergeCase{"SameEditOnBothSides", Store(200, 81), Store(200, 81), Store(200, 81), {}},
        MergeCase{"OneSideOnly", Store(174, 10), [](PatchImage&) {}, Store(174, 10), {}},
        MergeCase{"NameAndParameter", Name("Lead"), Store(200, 81), Both(Name("Lead"), Store(200, 81)), {}},
        MergeCase{"SameParameterTwoWays",
                  Store(200, 81),
                  Store(200, 70),
                  nullptr,
                  {"Pre-Amp Volume (AmpVol): 50 \"50\", 81 \"81\", 70 \"70\""}},
        // One nibble from each side would be a value neither side set.
        MergeCase{"HighAndLowNibble",
                  Byte(210, 4),
                  Byte(211, 9),
                  nullptr,
                  {"Pre-Amp Volume (AmpVol): 50 \"50\", 66 \"66\", 57 \"57\""}},
        // The name is one: "Lead PATCH" and "INIT PATCH 2" must not make "Lead PATCH 2".
        MergeCase{"NameBothWays",
                  Name("Lead PATCH"),
                  Name("INIT PATCH 2"),
                  nullptr,
                  {"Main Patch Name (Patchname): \"INIT PATCH   \", \"Lead PATCH   \", \"INIT PATCH 2 \""}},
        MergeCase{"ThirdMessageBothWays",
                  Byte(420, 1),
                  Byte(421, 1),
                  nullptr,
                  {"bytes 411 to 423 (the third message): F0 41 00 00 23 12 20 00 02 00 00 5E F7, "
                   "F0 41 00 00 23 12 20 00 02 01 00 5E F7, F0 41 00 00 23 12 20 00 02 00 01 5E F7"}},
        // The WAH type moves WAH1 from 184 to 180: both are merged as the memory holds them.
        MergeCase{"WahTypeAndWahKnob", Store(178, 0), Store(184, 70), Both(Store(178, 0), Store(184, 70)), {}}),
    [](const auto& info) { return std::string(info.param.what); });

// The command: a conflict leaves OURS as it was and lists every conflict; a clean merge writes
// OURS in its own form (an export stays an export).
TEST(MergeCommand, WritesOursInItsFormOrLeavesItOnAConflict) {
  TempFolder folder;
  PatchImage base = CorrectPatch(), ours = base, theirs = base;
  ours.StoreParam(200, 81);
  theirs.StoreParam(202, 10);
  RecomputeChecksums(ours);
  RecomputeChecksums(theirs);
  const std::string b = folder.Path("base.json"), o = folder.Path("ours.json"), t = folder.Path("theirs.syx");
  WriteText(b, tool::ExportText(base));
  WriteText(o, tool::ExportText(ours));
  WriteBytes(t, theirs.Bytes());
  std::ostringstream out, err;
  ASSERT_EQ(tool::Merge(b, o, t, out, err), 0) << err.str();
  PatchImage want = ours;
  want.StoreParam(202, 10);
  RecomputeChecksums(want);
  EXPECT_EQ(Slurp(o), tool::ExportText(want));

  theirs.StoreParam(200, 70);
  RecomputeChecksums(theirs);
  WriteBytes(t, theirs.Bytes());
  const std::string before = Slurp(o);
  std::ostringstream out2, err2;
  EXPECT_EQ(tool::Merge(b, o, t, out2, err2), 1);
  EXPECT_EQ(
      err2.str(),
      "corvan-patch: merge conflict in Pre-Amp Volume (AmpVol): base 50 \"50\", ours 81 \"81\", theirs 70 \"70\"\n"
      "corvan-patch: " +
          o + " is left as it was\n");
  EXPECT_EQ(Slurp(o), before);
}

}  // namespace
}  // namespace corvan::testing
