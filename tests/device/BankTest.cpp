// Splitting bank files: patches found and numbered, what lies between them skipped and named,
// a broken group reported with what is wrong while the others keep their numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "device/Bank.h"
#include "protocol/SafeFile.h"
#include "tests/device/BankInvariants.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan::testing {
namespace {

using device::Bank;
using device::SkipKind;

// Offsets in this file count from 0, so the second of two joined patches starts at offset P, which
// the problem texts call byte 424.
constexpr std::size_t P = kPatchSize;

Bytes Patch(int seed) { return SamplePatchBytes(seed); }
// The filler holds no F0, so a split can't take any of it for the start of a message.
Bytes Junk(std::size_t n) { return Bytes(n, 0x6A); }
// Another maker's exclusive message of n bytes.
Bytes Other(std::size_t n) {
  // Needs n of 3 or more, so that the opening F0, the 43 and the closing F7 each have their own
  // place. The 43 stands where a patch message has 41, which is what makes it another maker's.
  Bytes b(n, 0x11);
  b.front() = 0xF0;
  b[1] = 0x43;
  b.back() = 0xF7;
  return b;
}
// The bytes after the first n.
Bytes From(const Bytes& b, std::size_t n) { return Bytes(b.begin() + static_cast<std::ptrdiff_t>(n), b.end()); }
// Takes its bytes by value, as With and Without do, so the caller's patch stays whole. n is meant
// to be no more than the size; a larger one would pad with zeros.
Bytes Cut(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}
// A patch with entry index (1 to 423) set to value.
Bytes With(Bytes b, int index, std::uint8_t value) {
  // Only this entry changes and the checksum is left as it was, so a patch altered here also
  // carries a checksum that no longer fits.
  b[static_cast<std::size_t>(index - 1)] = value;
  return b;
}
Bytes Without(Bytes b, int index) {
  // The bytes after the erased one move down by one place, which is how the end of a message comes
  // too early in FirstMessageShortByOneByte.
  b.erase(b.begin() + (index - 1));
  return b;
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// What a split should report for one group. offset counts from 0, but the number in each problem
// is a byte of the whole file counted from 1, so entry 100 of a patch at offset 423 is byte 523.
struct Group {
  std::size_t offset;
  std::size_t length;
  bool whole;
  std::vector<std::pair<std::size_t, std::string>> problems;
};
struct Skip {
  SkipKind kind;
  std::size_t offset;
  std::size_t length;
};

// One input with its full expected split. Both lists are in file order, and a group's number is
// its place in groups plus one, so it isn't written down.
struct SplitCase {
  std::string name;
  Bytes bytes;
  std::vector<Group> groups;
  std::vector<Skip> skipped;
};

// GoogleTest prints a parameter with this operator when a test fails; the name is shorter to read
// than a dump of the bytes.
std::ostream& operator<<(std::ostream& out, const SplitCase& c) { return out << c.name; }

Group Whole(std::size_t offset) { return {offset, P, true, {}}; }

// The value is shown in decimal, and the text fits only a case that sets a single entry to 26.
const std::string kEntry = "entry is 26, above 15 (a data entry holds one nibble)";

// Offsets are sums of what stands before: in JunkAndOtherExclusiveBetween the third patch is at 5
// + 2 * 423 + 36, the 36 being 13 + 3 + 20 bytes between patches. A problem of a cut group points
// one byte past it: 300 bytes kept at offset 423 give byte 724.
std::vector<SplitCase> SplitCases() {
  // When the first message loses a byte, its checksum moves from entry 254 to 253 and is judged as
  // data, and its F7 ends the group at 254 bytes. The second message (155 bytes) and the third
  // (13) are then skipped: 254 + 155 + 13 is 422, where the next patch starts. With a byte too
  // many the same sum is 256 + 155 + 13, or 424.
  return {
      {"OnePatch", Patch(0), {Whole(0)}, {}},
      {"TwoPatches", Join({Patch(0), Patch(1)}), {Whole(0), Whole(P)}, {}},
      {"ThreePatches", Join({Patch(0), Patch(1), Patch(2)}), {Whole(0), Whole(P), Whole(2 * P)}, {}},
      {"JunkAndOtherExclusiveBetween",
       Join({Junk(5), Patch(0), Other(13), Patch(1), Junk(3), Other(20), Patch(2), Junk(2)}),
       {Whole(5), Whole(5 + P + 13), Whole(5 + 2 * P + 36)},
       {{SkipKind::StrayBytes, 0, 5},
        {SkipKind::OtherExclusive, 5 + P, 13},
        {SkipKind::StrayBytes, 5 + 2 * P + 13, 3},
        {SkipKind::OtherExclusive, 5 + 2 * P + 16, 20},
        {SkipKind::StrayBytes, 5 + 3 * P + 36, 2}}},
      {"EntryAboveFifteenInTheMiddle",
       Join({Patch(0), With(Patch(1), 100, 26), Patch(2)}),
       {Whole(0), {P, P, false, {{P + 100, kEntry}}}, Whole(2 * P)},
       {}},
      {"RunOfEntriesAboveFifteen",
       Join({Patch(0), With(With(With(Patch(1), 300, 0x20), 301, 0x21), 302, 0x7F)}),
       {Whole(0), {P, P, false, {{P + 300, "entries 723 to 725 are above 15 (a data entry holds one nibble)"}}}},
       {}},
      {"WrongDeviceNumberInTheHeader",
       Join({Patch(0), With(Patch(1), 3, 0x10), Patch(2)}),
       {Whole(0),
        {P, P, false, {{P + 3, "header of the first message is 41 10 00 23 12, should be 41 00 00 23 12 (hex)"}}},
        Whole(2 * P)},
       {}},
      {"WrongAddressFieldOfTheSecondMessage",
       Join({Patch(0), With(Patch(1), 264, 0x75)}),
       {Whole(0),
        {P, P, false, {{P + 264, "address field of the second message is 20 01 75, should be 20 01 74 (hex)"}}}},
       {}},
      {"WrongAddressFieldOfTheThirdMessage",
       Join({With(Patch(0), 419, 0x04), Patch(1)}),
       {{0, P, false, {{419, "address field of the third message is 20 00 04, should be 20 00 02 (hex)"}}}, Whole(P)},
       {}},
      {"WrongHeaderOfTheThirdMessage",
       Join({With(Patch(0), 412, 0x43), Patch(1)}),
       {{0, P, false, {{412, "header of the third message is 43 00 00 23 12, should be 41 00 00 23 12 (hex)"}}},
        Whole(P)},
       {}},
      {"ThirdMessageDataAboveFifteen",
       Join({With(With(Patch(0), 420, 0x10), 421, 0x7F), Patch(1)}),
       {{0, P, false, {{420, "entries 420 to 421 are above 15 (a data entry holds one nibble)"}}}, Whole(P)},
       {}},
      {"CutLastPatch",
       Join({Patch(0), Cut(Patch(1), 300)}),
       {Whole(0), {P, 300, false, {{P + 301, "the file ends after 300 bytes of this patch, a patch has 423"}}}},
       {}},
      {"CutAfterItsOpeningBytes",
       Join({Patch(0), Cut(Patch(1), 2)}),
       {Whole(0), {P, 2, false, {{P + 3, "the file ends after 2 bytes of this patch, a patch has 423"}}}},
       {}},
      {"CutByTheNextPatch",
       Join({Cut(Patch(0), 200), Patch(1), Patch(2)}),
       {{0, 200, false, {{201, "an exclusive message begins after 200 bytes of this patch, a patch has 423"}}},
        Whole(200),
        Whole(200 + P)},
       {}},
      {"CutByAnotherMessage",
       Join({Cut(Patch(0), 300), Other(13), Patch(1)}),
       {{0, 300, false, {{301, "an exclusive message begins after 300 bytes of this patch, a patch has 423"}}},
        Whole(313)},
       {{SkipKind::OtherExclusive, 300, 13}}},
      // The first message lost a byte: its end byte stands where its checksum should, and the
      // rest of that patch is skipped as the messages it is.
      {"FirstMessageShortByOneByte",
       Join({Without(Patch(0), 50), Patch(1)}),
       {{0,
         254,
         false,
         {{253, "entry is 69, above 15 (a data entry holds one nibble)"},  // its checksum, one place early
          {254, "the first message ends after 254 bytes of this patch, a patch has 423"}}},
        Whole(P - 1)},
       {{SkipKind::OtherExclusive, 254, 155}, {SkipKind::OtherExclusive, 409, 13}}},
      {"FirstMessageLongByOneByte",
       Join({Cut(Patch(0), 254), Bytes{0x00}, From(Patch(0), 254), Patch(1)}),
       {{0,
         256,
         false,
         {{255, "end of the first message is 00, should be F7"},
          {256, "the first message ends after 256 bytes of this patch, a patch has 423"}}},
        Whole(P + 1)},
       {{SkipKind::OtherExclusive, 256, 155}, {SkipKind::OtherExclusive, 411, 13}}},
      {"NoPatchAtAll",
       Join({Junk(4), Other(13)}),
       {},
       {{SkipKind::StrayBytes, 0, 4}, {SkipKind::OtherExclusive, 4, 13}}},
      {"AnOtherMessageCutByTheEnd",
       Join({Patch(0), Cut(Other(20), 10)}),
       {Whole(0)},
       {{SkipKind::OtherExclusive, P, 10}}},
      // A data-set message for address 0 opens as a first message does; it is no patch.
      {"DataSetMessageForAddressZero",
       Join({BuildDataSetMessage(AddressField(0), 0), Patch(0)}),
       {Whole(13)},
       {{SkipKind::OtherExclusive, 0, 13}}},
      {"EmptyFile", {}, {}, {}},
  };
}

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, FindsTheGroupsAndTheSkippedBytes) {
  const SplitCase& c = GetParam();
  // An exact-size copy on the heap, so that a read past the end shows under the sanitizer.
  const Bytes bytes = c.bytes;
  // No check is passed, so checksums go unjudged: the cases made with With expect only the problem
  // of the changed entry.
  const Bank bank = device::SplitBank(bytes);

  // Both helpers return the first broken promise as text, so comparing with an empty string prints
  // what went wrong. They run before the comparison with the table and hold for every case, the
  // empty file too.
  EXPECT_EQ(BankInvariantBroken(bank, bytes), "");
  EXPECT_EQ(BankWriteInvariantBroken(bank, bytes), "");
  // An assertion that stops the test, as the loop below indexes both lists by the same i.
  ASSERT_EQ(bank.groups.size(), c.groups.size());
  for (std::size_t i = 0; i < c.groups.size(); ++i) {
    SCOPED_TRACE("group " + std::to_string(i + 1));
    const device::BankGroup& got = bank.groups[i];
    const Group& want = c.groups[i];
    EXPECT_EQ(got.number, static_cast<int>(i) + 1);
    EXPECT_EQ(got.offset, want.offset);
    EXPECT_EQ(got.length, want.length);
    EXPECT_EQ(got.whole, want.whole);
    // Turned into pairs so that one comparison covers the number, the texts and the order of the
    // problems, and prints both lists when they differ.
    std::vector<std::pair<std::size_t, std::string>> problems;
    for (const device::BankProblem& p : got.problems) problems.emplace_back(p.byte, p.text);
    EXPECT_EQ(problems, want.problems);
  }
  ASSERT_EQ(bank.skipped.size(), c.skipped.size());
  for (std::size_t i = 0; i < c.skipped.size(); ++i) {
    SCOPED_TRACE("skipped " + std::to_string(i + 1));
    EXPECT_EQ(bank.skipped[i].kind, c.skipped[i].kind);
    EXPECT_EQ(bank.skipped[i].offset, c.skipped[i].offset);
    EXPECT_EQ(bank.skipped[i].length, c.skipped[i].length);
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Banks, SplitTable, ::testing::ValuesIn(SplitCases()),
                         [](const auto& info) { return info.param.name; });

// Group takes the number counted from 1, not an index: 0 and one past the last both give a null
// pointer, which a caller has to test for before using it.
TEST(Bank, AWholeGroupIsThePatchAsAFileReadsIt) {
  const Bytes bytes = Join({Junk(7), Patch(3), Patch(4)});
  const Bank bank = device::SplitBank(bytes);
  // Stops here if a patch wasn't found, as the next lines dereference what Group returns.
  ASSERT_EQ(bank.WholeCount(), 2);
  EXPECT_EQ(bank.Group(1)->image, SamplePatch(3));
  EXPECT_EQ(bank.Group(2)->image, SamplePatch(4));
  EXPECT_EQ(bank.Group(0), nullptr);
  EXPECT_EQ(bank.Group(3), nullptr);
}

TEST(Bank, ACutGroupReadsAsAShortFileDoes) {
  const Bytes bytes = Join({Patch(0), Cut(Patch(1), 300)});
  const Bank bank = device::SplitBank(bytes);
  ASSERT_EQ(bank.groups.size(), 2u);
  PatchImage expected;
  const Bytes cut = Cut(Patch(1), 300);
  // Entries 1 to 300 are the patch's own; 301 to 423 must hold kShortFileFill. The image of a
  // broken group can therefore be indexed to its end like any other, but only the first length
  // entries came from the file.
  for (int i = 1; i <= kPatchSize; ++i) expected[i] = i <= 300 ? cut[static_cast<std::size_t>(i - 1)] : kShortFileFill;
  EXPECT_EQ(bank.groups[1].image, expected);
}

// The check of one patch is asked about whole groups only, and its image indices become the
// file's bytes; what it finds does not make a patch broken.
TEST(Bank, APatchCheckAddsItsProblemsToWholeGroups) {
  // Keeps a copy of each image the check is given, which shows how often it was called and in what
  // order.
  std::vector<PatchImage> asked;
  const device::PatchCheck check = [&](const PatchImage& image) {
    asked.push_back(image);
    // 254 is an index into the image of one patch, the same for each group; SplitBank has to add
    // the group's offset to it.
    return std::vector<device::PatchProblem>{{254, "checksum of the first message is wrong", false}};
  };
  // The middle patch is cut to 100 bytes, and the message that opens the next patch ends it. It
  // still counts as group 2, but the check must not see it.
  const Bytes bytes = Join({Patch(0), Other(13), Cut(Patch(1), 100), Patch(2)});
  const Bank bank = device::SplitBank(bytes, check);

  ASSERT_EQ(bank.groups.size(), 3u);
  // Two calls for three groups: the broken one was left out.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], SamplePatch(0));
  EXPECT_EQ(asked[1], SamplePatch(2));
  // The group has a problem and is still whole, so code that wants to know whether a patch can be
  // used must look at whole, not at an empty problem list.
  EXPECT_TRUE(bank.groups[0].whole);
  ASSERT_EQ(bank.groups[0].problems.size(), 1u);
  EXPECT_EQ(bank.groups[0].problems[0].byte, 254u);
  EXPECT_FALSE(bank.groups[1].whole);
  ASSERT_EQ(bank.groups[2].problems.size(), 1u);
  // The group's offset, 423 + 13 + 100 = 536, plus image index 254 gives byte 790 of the file.
  EXPECT_EQ(bank.groups[2].problems[0].byte, P + 13 + 100 + 254);
}

// The texts differ for one byte and for several, and the offset doesn't appear in them: a caller
// that wants the position shown has to add it.
TEST(Bank, SkippedRunsAreNamed) {
  EXPECT_EQ(device::SkipText({SkipKind::StrayBytes, 0, 1}), "1 stray byte skipped");
  EXPECT_EQ(device::SkipText({SkipKind::StrayBytes, 0, 5}), "5 stray bytes skipped");
  EXPECT_EQ(device::SkipText({SkipKind::OtherExclusive, 9, 13}), "another exclusive message (13 bytes) skipped");
}

// The input is bounded as corvan-patch bounds the JSON it imports.
TEST(Bank, InputLargerThanTheBoundIsRefused) {
  // The bound itself is still accepted, one byte more is not. Zeros hold no F0, so the accepted
  // input is one long stray run without a patch.
  const Bytes atBound(device::kMaxBankBytes, 0x00);
  EXPECT_NO_THROW(device::SplitBank(atBound));
  const Bytes over(device::kMaxBankBytes + 1, 0x00);
  EXPECT_THROW(device::SplitBank(over), device::BankError);

  TempFolder folder;
  WriteFileBytes(folder.Path("big.syx"), over);
  // Caught by hand rather than with EXPECT_THROW because the text counts too: ReadBank puts the
  // path in front of it.
  try {
    device::ReadBank(folder.Path("big.syx"));
    FAIL() << "a file over the bound was read";
  } catch (const device::BankError& e) {
    EXPECT_EQ(std::string(e.what()), folder.Path("big.syx") + ": is too large for a bank (more than 16 MiB)");
  }
}

TEST(Bank, ReadsAFileAndRefusesWhatIsNoRegularFile) {
  TempFolder folder;
  WriteFileBytes(folder.Path("bank.syx"), Join({Patch(0), Patch(1)}));
  EXPECT_EQ(device::ReadBank(folder.Path("bank.syx")).WholeCount(), 2);

  // Opening a pipe for reading normally waits until someone opens it for writing, and nobody does
  // here. RunWithin sets a limit, so a ReadBank that waits fails the test instead of hanging it.
  ASSERT_EQ(::mkfifo(folder.Path("pipe.syx").c_str(), 0600), 0);
  const int code = RunWithin(10, [&] {
    try {
      device::ReadBank(folder.Path("pipe.syx"));
    } catch (const EInOutError& e) {
      return e.ErrorCode();
    }
    // 0 stands for a read that raised no error, which the comparison below then reports as a
    // failure.
    return 0;
  });
  EXPECT_EQ(code, file_error::kAccessDenied);
  // A missing file is an EInOutError, not a BankError, so a caller that reports both has to catch
  // both.
  EXPECT_THROW(device::ReadBank(folder.Path("missing.syx")), EInOutError);
}

// Writing one patch back into its bank: only its 423 bytes change, wherever it stands.
TEST(Bank, APatchWrittenIntoItsPlaceChangesOnlyItsBytes) {
  // Group 3 is the patch cut to 50 bytes, which is why the loop takes 1, 2 and 4. The whole ones
  // stand at offsets 7, 443 and 916, with stray bytes, another message and the broken group before
  // them.
  const Bytes bytes = Join({Junk(7), Patch(0), Other(13), Patch(1), Cut(Patch(2), 50), Patch(3)});
  const Bank bank = device::SplitBank(bytes);
  ASSERT_EQ(bank.groups.size(), 4u);
  for (int number : {1, 2, 4}) {
    SCOPED_TRACE("patch " + std::to_string(number));
    const device::BankGroup& group = *bank.Group(number);
    const Bytes written = device::WritePatchIntoBank(bytes, device::PlaceOf(group), SamplePatch(9));
    // The expected file is built by a plain copy over the original at the group's offset, without
    // the code under test, so a changed byte outside the patch shows as well.
    Bytes expected = bytes;
    const Bytes patch = Patch(9);
    std::copy(patch.begin(), patch.end(), expected.begin() + static_cast<std::ptrdiff_t>(group.offset));
    EXPECT_EQ(written, expected);
    // Splitting the result again shows that the patch is still found under its old number.
    EXPECT_EQ(device::SplitBank(written).Group(number)->image, SamplePatch(9));
  }
}

// place is what was noted when the bank was read, while bytes is the file as it is at the time of
// writing. Each case makes the two disagree, and the write must be refused rather than land on
// other bytes.
struct RefusedWrite {
  std::string name;
  Bytes bytes;  // the file when it is written
  device::BankPlace place;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const RefusedWrite& c) { return out << c.name; }

class RefusedWriteTable : public ::testing::TestWithParam<RefusedWrite> {};

TEST_P(RefusedWriteTable, IsABankErrorThatSaysWhy) {
  const RefusedWrite& c = GetParam();
  try {
    // Returning normally is the failure here. A different exception type isn't caught below and
    // fails the test too.
    device::WritePatchIntoBank(c.bytes, c.place, SamplePatch(9));
    FAIL() << "written";
  } catch (const device::BankError& e) {
    EXPECT_EQ(std::string(e.what()), c.text);
  }
}

// Places hold offsets from 0, the texts name bytes from 1. Five bytes inserted before patch 2 move
// it from offset 423 to 428, so the text says byte 424 and then 429. In APatchInsertedBeforeIt a
// whole patch numbered 2 does exist, at byte 424, but the noted place says 429, so the number
// alone isn't enough to write.
INSTANTIATE_TEST_SUITE_P(
    Banks, RefusedWriteTable,
    ::testing::Values(
        RefusedWrite{"NumberBeyondTheCount",
                     Join({Patch(0), Patch(1), Patch(2)}),
                     {4, 3 * P, P},
                     "the file has no patch 4 now (it holds 3 patches)"},
        RefusedWrite{"NumberZero", Patch(0), {0, 0, P}, "the file has no patch 0 now (it holds 1 patch)"},
        RefusedWrite{"GroupCutShort",
                     Join({Patch(0), Cut(Patch(1), 300)}),
                     {2, P, P},
                     "patch 2 is not a whole patch now (byte 724: the file ends after 300 bytes of this patch, a "
                     "patch has 423)"},
        RefusedWrite{"GroupBrokenInTheMiddle",
                     Join({Patch(0), With(Patch(1), 20, 0x30), Patch(2)}),
                     {2, P, P},
                     "patch 2 is not a whole patch now (byte 443: entry is 48, above 15 (a data entry holds one "
                     "nibble))"},
        RefusedWrite{"BytesInsertedBeforeIt",
                     Join({Patch(0), Junk(5), Patch(1)}),
                     {2, P, P},
                     "patch 2 has moved since it was read (it began at byte 424 with 423 bytes, now at byte 429 with "
                     "423)"},
        RefusedWrite{"APatchInsertedBeforeIt",
                     Join({Patch(0), Patch(5), Patch(1)}),
                     {2, P + 5, P},
                     "patch 2 has moved since it was read (it began at byte 429 with 423 bytes, now at byte 424 with "
                     "423)"},
        RefusedWrite{"EmptyFile", Bytes{}, {1, 0, P}, "the file has no patch 1 now (it holds 0 patches)"}),
    [](const auto& info) { return info.param.name; });

TEST(Bank, JoinedPatchesSplitBackInOrder) {
  // The same patch comes twice on purpose: joining must keep duplicates and the given order.
  const std::vector<PatchImage> patches{SamplePatch(4), SamplePatch(1), SamplePatch(4)};
  const Bytes joined = device::JoinPatches(patches);
  // The patches follow each other directly, with nothing added between them.
  EXPECT_EQ(joined, Join({Patch(4), Patch(1), Patch(4)}));
  const Bank bank = device::SplitBank(joined);
  ASSERT_EQ(bank.WholeCount(), 3);
  EXPECT_TRUE(bank.skipped.empty());
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(bank.Group(n)->image, patches[static_cast<std::size_t>(n - 1)]);
  // No patches give no bytes, which is the EmptyFile case when split again.
  EXPECT_TRUE(device::JoinPatches({}).empty());
}

// FILE@N: the number from the end only where the whole argument names no file.
TEST(Bank, APatchAddressTakesItsNumberFromTheEndOnlyWhereNoFileHasTheWholeName) {
  TempFolder folder;
  WriteFileBytes(folder.Path("bank.syx"), Patch(0));
  // A file whose own name ends like a patch number; for it the whole argument has to win.
  WriteFileBytes(folder.Path("odd@2"), Patch(0));
  const std::string bank = folder.Path("bank.syx");
  struct Case {
    std::string argument;
    std::string path;
    int number;
  };
  // Number 0 means that the argument named no patch. With odd@2 on disk, odd@2@1 loses only its
  // last part and gives patch 1 of odd@2. A path that doesn't exist still gives up a valid number,
  // as missing.syx@2 shows, but missing@x stays whole because x is no number and no file named
  // missing exists.
  for (const Case& c : std::vector<Case>{{bank + "@3", bank, 3},
                                         {bank + "@007", bank, 7},
                                         {bank, bank, 0},
                                         {folder.Path("odd@2"), folder.Path("odd@2"), 0},
                                         {folder.Path("odd@2@1"), folder.Path("odd@2"), 1},
                                         {folder.Path("missing@x"), folder.Path("missing@x"), 0},
                                         {folder.Path("missing.syx@2"), folder.Path("missing.syx"), 2}}) {
    SCOPED_TRACE(c.argument);
    const device::PatchAddress address = device::ParsePatchAddress(c.argument);
    EXPECT_EQ(address.path, c.path);
    EXPECT_EQ(address.number, c.number);
    // Text writes the number afresh, so leading zeros are lost: @007 comes back as @7.
    EXPECT_EQ(address.Text(), c.number ? c.path + "@" + std::to_string(c.number) : c.path);
  }
  struct Refused {
    std::string suffix;
    std::string text;
  };
  // The part before the @ is an existing file in each of these, so a bad suffix is an error and
  // not part of a name. The last number is too large for a 32-bit int; it must be refused with its
  // digits as typed, not wrapped into some other patch.
  for (const Refused& r :
       std::vector<Refused>{{"@0", "@0: the patches of a bank are numbered from 1"},
                            {"@000", "@000: the patches of a bank are numbered from 1"},
                            {"@x", "@x: \"x\" is no patch number (a whole number from 1, as in " + bank + "@2)"},
                            {"@", "@: \"\" is no patch number (a whole number from 1, as in " + bank + "@2)"},
                            {"@-1", "@-1: \"-1\" is no patch number (a whole number from 1, as in " + bank + "@2)"},
                            {"@99999999999", "@99999999999: the file holds no patch 99999999999"}}) {
    SCOPED_TRACE(r.suffix);
    try {
      device::ParsePatchAddress(bank + r.suffix);
      FAIL() << "taken";
    } catch (const device::BankError& e) {
      EXPECT_EQ(std::string(e.what()), bank + r.text);
    }
  }
}

TEST(Bank, ReadingPatchNRefusesAMissingOrBrokenGroup) {
  TempFolder folder;
  const std::string bank = folder.Path("bank.syx");
  // The cut patch keeps number 2, so the third is still asked for as 3, although it now starts at
  // offset 423 + 200.
  WriteFileBytes(bank, Join({Patch(0), Cut(Patch(1), 200), Patch(2)}));
  EXPECT_EQ(device::ReadBankPatch({bank, 3}).image, SamplePatch(2));
  EXPECT_EQ(device::ReadBankPatch({bank, 3}).offset, P + 200);
  // Gives the text of the refusal, or "read" when the patch was returned, so a refusal that
  // doesn't come shows up as a differing text.
  const auto refusal = [&](int number) {
    try {
      device::ReadBankPatch({bank, number});
    } catch (const device::BankError& e) {
      return std::string(e.what());
    }
    return std::string("read");
  };
  EXPECT_EQ(refusal(4), bank + "@4: the file holds 3 patches");
  // The group starts at byte 424 and keeps 200 bytes, so the message that cuts it off begins at
  // byte 624.
  EXPECT_EQ(refusal(2), bank +
                            "@2: patch 2 is not a whole patch (byte 624: an exclusive message begins after 200 "
                            "bytes of this patch, a patch has 423)");
  // FirstWhole passes over the broken group, and the patch it returns keeps its number 2 in the
  // file. Without a whole patch it returns a null pointer.
  EXPECT_EQ(device::SplitBank(Join({Cut(Patch(1), 200), Patch(2)})).FirstWhole()->number, 2);
  EXPECT_EQ(device::SplitBank(Junk(9)).FirstWhole(), nullptr);
}

}  // namespace
}  // namespace corvan::testing
