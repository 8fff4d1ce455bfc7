// What a library row shows of a patch, read from its bytes alone.
#include <gtest/gtest.h>

#include "library/Summary.h"
#include "tests/library/LibraryFixtures.h"

namespace corvan::testing {
namespace {

using device::ParamId;

// One row of the table: the image to summarise and the whole summary expected from it.
struct SummaryCase {
  // Ends up in the GoogleTest test name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  PatchImage image;
  // Names are expected padded with spaces to 13 characters, counted after decoding: the byte E9
  // becomes C3 A9, so that name is 14 bytes long.
  library::PatchSummary want;
};

// GoogleTest prints a failing parameter through this, giving the case's name.
std::ostream& operator<<(std::ostream& out, const SummaryCase& c) { return out << c.name; }

PatchImage WithAlgorithm(PatchImage image, std::int32_t value) {
  image.StoreParam(device::Row(ParamId::Algorithm).address, value);
  return image;
}

// Stores the value as given, even one with no item: 40 must give an empty amp name and leave the
// last flag true.
PatchImage WithAmpTypeEntry(PatchImage image, std::int32_t value) {
  image.StoreParam(device::Row(ParamId::AmpType).address, value);
  return image;
}

// The eight-block case passes its switches out of order, so the expected order has to come from
// Summarize.
std::vector<SummaryCase> SummaryCases() {
  return {
      {"NothingOn", NamedPatch("Clean", 0), {"Clean        ", "JC-120", {}, true}},
      {"PreAmpAndReverb",
       NamedPatch("Lead Crunch", 2, {ParamId::AmpOn, ParamId::RevOn}),
       {"Lead Crunch  ", "CRUNCH", {"Amp", "Reverb"}, true}},
      {"EveryBlockInTheWindowsOrder",
       NamedPatch("All", 17,
                  {ParamId::RevOn, ParamId::ChorusOn, ParamId::DelayOn, ParamId::NSOn, ParamId::EQOn, ParamId::AmpOn,
                   ParamId::WAHOn, ParamId::CompOn}),
       {"All          ", "FUZZ", {"Comp", "WAH", "Amp", "EQ", "NS", "Delay", "Chorus", "Reverb"}, true}},
      // Any value but 0 shows as On, as the window's buttons read it.
      {"OnByAnyValue",
       [] {
         PatchImage image = NamedPatch("Odd");
         // 7 rather than 1, so a test for exactly 1 would miss the Delay.
         image.StoreParam(device::Row(ParamId::DelayOn).address, 7);
         return image;
       }(),
       {"Odd          ", "JC-120", {"Delay"}, true}},
      {"LatinOneName", NamedPatch("Caf\xE9"), {"Caf\xC3\xA9         ", "JC-120", {}, true}},
      {"AlgorithmNotZeroIsNotOpenable", WithAlgorithm(NamedPatch("Other"), 1), {"Other        ", "JC-120", {}, false}},
      {"PreAmpValueNamingNoItem", WithAmpTypeEntry(NamedPatch("Far"), 40), {"Far          ", "", {}, true}},
  };
}

class SummaryTable : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTable, SaysWhatTheWindowWouldShow) { EXPECT_EQ(library::Summarize(GetParam().image), GetParam().want); }

INSTANTIATE_TEST_SUITE_P(Patches, SummaryTable, ::testing::ValuesIn(SummaryCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvan::testing
