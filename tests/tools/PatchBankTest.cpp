// corvan-patch on bank files: FILE@N for every command that reads or writes a file, a write
// into BANK@N leaving every other byte as it was, a bank named without @N refused by the
// writing commands, and check and show of a whole bank group by group.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "device/Bank.h"
#include "device/Parameters.h"
#include "device/PatchCheck.h"
#include "midi/MidiBackend.h"
#include "PatchToolFixtures.h"
#include "tools/corvan-patch/BankFiles.h"
#include "tools/corvan-patch/Commands.h"

namespace corvan::testing {
namespace {

using nlohmann::json;
namespace tool = corvan::patchtool;

using Command = std::function<int(std::ostream&, std::ostream&)>;

// The tests build their patches through here and rely on equal arguments giving equal bytes. The
// name takes 13 places: "Solo" is followed by 9 blanks, and letters past the 13th are dropped. The
// names expected from show and export carry that padding.
PatchImage Named(const std::string& name, int ampVol) {
  return Changed([&](PatchImage& image) {
    for (std::size_t i = 0; i < 13; ++i)
      image.StoreParam(device::Row(device::NameCharacter(static_cast<int>(i))).address,
                       i < name.size() ? name[i] : ' ');
    image.StoreParam(device::Row(device::ParamId::AmpVol).address, ampVol);
  });
}

// The parts lie end to end, so a part starts at the sum of the sizes before it; the byte numbers
// expected in messages are worked out that way. The command under test is tool::Join, not this
// helper.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// 0x6A is below 0x80, a plain MIDI data byte, so junk neither begins nor ends an exclusive
// message.
Bytes Junk(std::size_t n) { return Bytes(n, 0x6A); }
// Whole in itself, from F0 to F7, and 6 bytes long. Between whole patches it is skipped, but right
// after a patch that was cut short its F0 marks where that patch breaks off.
Bytes OtherExclusive() { return {0xF0, 0x43, 0x10, 0x11, 0x12, 0xF7}; }
// Works on a copy, so the caller's bytes stay whole. n has to be at most the size: a larger one
// would add zeros instead of cutting.
Bytes Cut(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

// The second patch has a wrong checksum, so that fix has something to do.
PatchImage Second() {
  PatchImage image = Named("Clean", 60);
  // Adding one gives a different value whatever the checksum was, and the mask keeps it a 7-bit
  // data byte: 127 becomes 0.
  image[kFirstChecksumIndex] = (image[kFirstChecksumIndex] + 1) & 0x7F;
  return image;
}

// Three patches, with stray bytes and another maker's message between them.
const Bytes& ThreeBank() {
  // Counted from 0, patch 1 lies at 0 to 422, the junk at 423 to 427, patch 2 at 428 to 850, the
  // other message at 851 to 856 and patch 3 at 857 to 1279. The bank is built once and handed out
  // as const, so that it can serve as the unchanged reference for the files on disk.
  static const Bytes bank =
      Join({Named("Lead Crunch", 80).Bytes(), Junk(5), Second().Bytes(), OtherExclusive(), Named("Solo", 90).Bytes()});
  return bank;
}
// 423 + 5 = 428, counted from 0. It has to follow whatever ThreeBank puts before patch 2, since
// WithSecond and the byte number expected from check both rest on it.
constexpr std::size_t kSecondOffset = kPatchSize + 5;

// Each test gets a folder of its own with a fresh bank and a fresh single patch, so it may
// overwrite both without disturbing another test.
class BankFile : public ::testing::Test {
 protected:
  void SetUp() override {
    bank_ = Put("bank.syx", ThreeBank());
    single_ = Put("single.syx", Named("Single", 33).Bytes());
  }
  std::string Put(const std::string& name, const Bytes& bytes) {
    WriteBytes(folder_.Path(name), bytes);
    return folder_.Path(name);
  }
  std::string Path(const std::string& name) const { return folder_.Path(name); }
  // Gives the argument form the commands take, such as ".../bank.syx@2"; n is not checked, and
  // patches count from 1.
  std::string At(int n) const { return bank_ + "@" + std::to_string(n); }

  // The bank with patch 2 replaced by image, every other byte as it was.
  static Bytes WithSecond(const PatchImage& image) {
    // The new patch is as long as the old one, so it covers bytes 428 to 850 exactly and nothing
    // behind it moves.
    Bytes bytes = ThreeBank();
    const Bytes patch = image.Bytes();
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kSecondOffset));
    return bytes;
  }

  TempFolder folder_;
  std::string bank_;
  std::string single_;
};

// ---- the reading commands ----

TEST_F(BankFile, ReadingCommandsTakePatchNOfTheBank) {
  // With true, show prints JSON, which is parsed here; the other tests that pass false read its
  // plain text.
  const Output show = Capture([&](auto& out, auto& err) { return tool::Show(At(2), true, out, err); });
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_EQ(json::parse(show.out)["name"], "Clean        ");

  const Output exported = Capture([&](auto& out, auto& err) { return tool::Export(At(3), out, err); });
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("\"Solo         \""), std::string::npos) << exported.out;

  // Diff ends with 1 when the patches differ and with 0 when they are the same, so 1 is no failure
  // here. The second comparison uses a separate file with the bytes of patch 1, which shows that
  // its place in the bank plays no part.
  const Output differ = Capture([&](auto& out, auto& err) { return tool::Diff(At(1), At(3), false, out, err); });
  EXPECT_EQ(differ.status, 1) << differ.err;
  EXPECT_NE(differ.out.find("80 \"80\" -> 90 \"90\""), std::string::npos) << differ.out;
  const std::string same = Put("lead.syx", Named("Lead Crunch", 80).Bytes());
  EXPECT_EQ(Capture([&](auto& out, auto& err) { return tool::Diff(At(1), same, false, out, err); }).status, 0);

  // Patches 1 and 3 have correct checksums. That patch 2 goes unmentioned shows that check looks
  // only at the patches it was given.
  const Output check = Capture([&](auto& out, auto& err) { return tool::Check({At(1), At(3)}, out, err); });
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // Patch 2's checksum, counted in the file.
  const Output checkSecond = Capture([&](auto& out, auto& err) { return tool::Check({At(2)}, out, err); });
  EXPECT_EQ(checkSecond.status, 1);
  // The expected number counts from 1 in the whole file, not in the patch: the checksum is byte
  // 254 of a patch, so 428 + 254 = 682. rfind from position 0 compared with 0 asks whether the
  // text starts that way.
  EXPECT_EQ(checkSecond.out.rfind(At(2) + ": byte " + std::to_string(kSecondOffset + kFirstChecksumIndex) +
                                      ": checksum of the first message",
                                  0),
            0u)
      << checkSecond.out;
}

// A fake MIDI system with one port that keeps what it is handed.
class RecordingBackend : public MidiBackend {
 public:
  std::vector<MidiDevice> InputDevices() override { return {}; }
  std::vector<MidiDevice> OutputDevices() override { return {{"fake:in", 0, "fake"}}; }
  // The connection keeps a reference to the backend's list, so what was sent can still be read
  // after the command has dropped the connection. It must not outlive the backend.
  std::unique_ptr<MidiOutputConnection> OpenOutput(const MidiDevice&) override {
    struct Connection : MidiOutputConnection {
      explicit Connection(std::vector<Bytes>& sent) : sent_(sent) {}
      // One entry per call, so the list shows how the bytes were split into blocks as well as
      // their order.
      void Send(const std::uint8_t* data, std::uint16_t length) override { sent_.emplace_back(data, data + length); }
      std::vector<Bytes>& sent_;
    };
    return std::make_unique<Connection>(sent);
  }
  std::vector<Bytes> sent;
};

TEST_F(BankFile, SendSendsPatchNAsItStands) {
  // The test shares ownership of the backend, which keeps it alive for the check after Send has
  // returned.
  auto backend = std::make_shared<RecordingBackend>();
  const Output sent = Capture([&](auto& out, auto& err) { return tool::Send(At(3), "fake:in", out, err, backend); });
  ASSERT_EQ(sent.status, 0) << sent.err;
  const PatchImage third = Named("Solo", 90);
  // Three blocks are expected, one for each message of the patch and in their order; the same
  // bytes in a single block would fail.
  EXPECT_EQ(backend->sent,
            (std::vector<Bytes>{third.Bytes(kFirstMessage), third.Bytes(kSecondMessage), third.Bytes(kThirdMessage)}));
}

// ---- the writing commands ----

struct WriteCase {
  std::string name;
  // Runs the command on the test's files: bank is BANK@2's argument, other a patch file, json
  // an export of it.
  std::function<int(const std::string& bankAt2, const std::string& other, const std::string& json, std::ostream&,
                    std::ostream&)>
      command;
  // A function, so the image is built only when the test asks for it.
  std::function<PatchImage()> expected;  // patch 2 afterwards
};

// GoogleTest prints a parameter through this operator, so a failing case shows its name.
std::ostream& operator<<(std::ostream& out, const WriteCase& c) { return out << c.name; }

// Deriving from BankFile as well gives each case its own freshly written files.
class BankWrites : public BankFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(BankWrites, OnBankAt2ChangeThatPatchOnly) {
  const std::string json = Path("other.json");
  // The export is made for each case, though only Import reads it, so that all commands can be
  // called the same way.
  WriteText(json, Capture([&](auto& out, auto& err) { return tool::Export(single_, out, err); }).out);
  const Output o = Capture([&](auto& out, auto& err) { return GetParam().command(At(2), single_, json, out, err); });
  ASSERT_EQ(o.status, 0) << o.err;
  // Comparing the whole file catches a change to the junk, to the other message or to a
  // neighbouring patch, not just a wrong patch 2.
  EXPECT_EQ(ReadBytes(bank_), WithSecond(GetParam().expected()));
  // The single patch is only a source in these cases and has to come through untouched.
  EXPECT_EQ(ReadBytes(single_), Named("Single", 33).Bytes());
}

PatchImage SecondFixed() {
  PatchImage image = Second();
  RecomputeChecksums(image);
  return image;
}

// The case names become parts of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, BankWrites,
    ::testing::Values(
        WriteCase{"Fix", [](auto& bank, auto&, auto&, auto& out, auto& err) { return tool::Fix(bank, {}, out, err); },
                  SecondFixed},
        WriteCase{"Set",
                  [](auto& bank, auto&, auto&, auto& out, auto& err) {
                    // An empty target means writing back to where the patch was read. Patch 2
                    // starts with a wrong checksum while the expected image has correct ones, so
                    // set must put the checksums right along with the volume.
                    return tool::Set(bank, {"AmpVol=3"}, false, {}, out, err);
                  },
                  [] { return Named("Clean", 3); }},
        WriteCase{"SetFromAFileIntoIt",
                  [](auto& bank, auto& other, auto&, auto& out, auto& err) {
                    // The source is the single patch and the target the bank, so patch 2 is
                    // replaced as a whole: its name turns from "Clean" to "Single", and only the
                    // volume differs from the source.
                    return tool::Set(other, {"AmpVol=7"}, false, bank, out, err);
                  },
                  [] { return Named("Single", 7); }},
        WriteCase{"FixFromAFileIntoIt",
                  [](auto& bank, auto& other, auto&, auto& out, auto& err) { return tool::Fix(other, bank, out, err); },
                  [] { return Named("Single", 33); }},
        WriteCase{
            "Import",
            [](auto& bank, auto&, auto& json, auto& out, auto& err) { return tool::Import(json, bank, out, err); },
            [] { return Named("Single", 33); }},
        // base: patch 2 itself; theirs: the single patch, which changes its name and volume.
        WriteCase{"MergeIntoIt",
                  [](auto& bank, auto& other, auto&, auto& out, auto& err) {
                    // The second argument is the one written. As it is also the base, that side
                    // has no changes of its own, nothing can conflict, and the result is the
                    // single patch entirely.
                    return tool::Merge(bank, bank, other, out, err);
                  },
                  [] {
                    PatchImage merged = Named("Single", 33);
                    merged[kFirstChecksumIndex] = Named("Single", 33)[kFirstChecksumIndex];
                    return merged;
                  }}),
    [](const auto& info) { return info.param.name; });

// A file of one patch with other bytes around it is that patch, written in its place.
TEST_F(BankFile, AFileOfOnePatchAmongOtherBytesIsWrittenAsAt1) {
  // The patch starts at offset 3. Fix without @N is accepted because the file holds just one
  // patch, so there is no doubt which one is meant.
  const Bytes before = Join({Junk(3), Second().Bytes(), OtherExclusive()});
  const std::string file = Put("one.syx", before);
  ASSERT_EQ(Capture([&](auto& out, auto& err) { return tool::Fix(file, {}, out, err); }).status, 0);
  EXPECT_EQ(ReadBytes(file), Join({Junk(3), SecondFixed().Bytes(), OtherExclusive()}));
  // Works on the file fix has just written: the patch is replaced by the single one with volume 9,
  // and the 3 bytes before it and the 6 after it still stand.
  ASSERT_EQ(
      Capture([&](auto& out, auto& err) { return tool::Set(single_, {"AmpVol=9"}, false, file, out, err); }).status, 0);
  EXPECT_EQ(ReadBytes(file), Join({Junk(3), Named("Single", 9).Bytes(), OtherExclusive()}));
}

// ---- refusals: exit 2, a clear message, nothing written ----

struct RefusalCase {
  std::string name;
  // Cases are made before any test has its folder, so they cannot hold finished paths. Each holds
  // a function that builds the command once the paths are known.
  Command (*command)(const std::string& bank, const std::string& single);
  std::string bankSuffix;  // appended to the bank's path
  std::string message;     // the error after the path, "" where the path is said otherwise
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class BankRefusals : public BankFile, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(BankRefusals, EndWithTwoAndWriteNothing) {
  const RefusalCase& c = GetParam();
  // A bank whose second group is cut short by the third's start.
  const Bytes broken = Join({Named("A", 1).Bytes(), Cut(Second().Bytes(), 200), Named("C", 3).Bytes()});
  const std::string brokenBank = Put("broken.syx", broken);
  // The case's name chooses the file: one with "Broken" in it gets the damaged bank, any other the
  // bank of three. Renaming a case can therefore change what it tests.
  const std::string bank = (c.name.find("Broken") != std::string::npos ? brokenBank : bank_) + c.bankSuffix;
  const Output o = Capture(c.command(bank, single_));
  EXPECT_EQ(o.status, 2);
  // The message as a start: some end in an example naming the file again.
  EXPECT_EQ(o.err.rfind("corvan-patch: " + bank + c.message, 0), 0u) << o.err;
  // A refusal is a single line, with no second message after it.
  EXPECT_EQ(Lines(o.err).size(), 1u) << o.err;
  // All three files are compared, so a command that wrote to its source or to the wrong bank is
  // caught too.
  EXPECT_EQ(ReadBytes(bank_), ThreeBank());
  EXPECT_EQ(ReadBytes(brokenBank), broken);
  EXPECT_EQ(ReadBytes(single_), Named("Single", 33).Bytes());
}

// This and the makers below capture by value: the parameters are references, but the lambda holds
// copies of the strings, so the command can run after the maker has returned. The unnamed
// parameter is there to fit the common signature.
Command ShowOf(const std::string& bank, const std::string&) {
  return [=](std::ostream& out, std::ostream& err) { return tool::Show(bank, false, out, err); };
}
Command FixOf(const std::string& bank, const std::string&) {
  return [=](std::ostream& out, std::ostream& err) { return tool::Fix(bank, {}, out, err); };
}
Command SetOf(const std::string& bank, const std::string&) {
  return [=](std::ostream& out, std::ostream& err) { return tool::Set(bank, {"AmpVol=3"}, false, {}, out, err); };
}
// Reads from the single patch and writes to the bank, so it is the target that gets refused, where
// SetOf has the bank as both.
Command SetInto(const std::string& bank, const std::string& single) {
  return [=](std::ostream& out, std::ostream& err) { return tool::Set(single, {"AmpVol=3"}, false, bank, out, err); };
}
Command DiffOf(const std::string& bank, const std::string& single) {
  return [=](std::ostream& out, std::ostream& err) { return tool::Diff(single, bank, false, out, err); };
}
// The bank stands second, the place merge writes to; base and the other side are both the single
// patch.
Command MergeInto(const std::string& bank, const std::string& single) {
  return [=](std::ostream& out, std::ostream& err) { return tool::Merge(single, bank, single, out, err); };
}

// Stops before the path that follows in the real message. Four refusals use it as a start, and
// RefusalsNameTheCountAndTheWayToNameOne builds the full text from it.
const std::string kThree = ": holds 3 patches; name the one to write as ";

// In the damaged bank patch 1 fills 423 bytes and 200 bytes of patch 2 follow, so the next message
// begins at byte 423 + 200 + 1 = 624, counted from 1. Only writing commands appear without @N,
// since show lists a whole bank instead of refusing it.
INSTANTIATE_TEST_SUITE_P(
    Commands, BankRefusals,
    ::testing::Values(RefusalCase{"ShowAt0", ShowOf, "@0", ": the patches of a bank are numbered from 1"},
                      RefusalCase{"ShowAt4Of3", ShowOf, "@4", ": the file holds 3 patches"},
                      RefusalCase{"ShowAtX", ShowOf, "@x", ": \"x\" is no patch number (a whole number from 1, as in "},
                      RefusalCase{"DiffAt4Of3", DiffOf, "@4", ": the file holds 3 patches"},
                      RefusalCase{"FixAt0", FixOf, "@0", ": the patches of a bank are numbered from 1"},
                      RefusalCase{"FixAt4Of3", FixOf, "@4", ": the file holds 3 patches"},
                      RefusalCase{"SetIntoAt4Of3", SetInto, "@4", ": the file holds 3 patches"},
                      RefusalCase{"BrokenGroupShown", ShowOf, "@2",
                                  ": patch 2 is not a whole patch (byte 624: an exclusive message begins after 200 "
                                  "bytes of this patch, a patch has 423)"},
                      RefusalCase{"BrokenGroupFixed", FixOf, "@2", ": patch 2 is not a whole patch (byte 624: "},
                      RefusalCase{"FixWithoutN", FixOf, "", kThree}, RefusalCase{"SetWithoutN", SetOf, "", kThree},
                      RefusalCase{"SetIntoWithoutN", SetInto, "", kThree},
                      RefusalCase{"MergeIntoWithoutN", MergeInto, "", kThree}),
    [](const auto& info) { return info.param.name; });

TEST_F(BankFile, RefusalsNameTheCountAndTheWayToNameOne) {
  const Output o = Capture([&](auto& out, auto& err) { return tool::Fix(bank_, {}, out, err); });
  // Compared in full, with the path four times and the range 1 to 3, because the table above
  // checks only how the message starts.
  EXPECT_EQ(o.err, "corvan-patch: " + bank_ + kThree + bank_ + "@N (" + bank_ + "@1 to " + bank_ + "@3)\n");
}

// A name holding "@" that exists as a file is that file.
TEST_F(BankFile, AnExistingFileNamedWithAnAtIsThatFile) {
  // There is no "odd.syx" in the folder, so taking "@2" as a patch number would leave nothing to
  // open. The file is a whole patch under its full name, for writing as well as reading.
  const std::string odd = Put("odd.syx@2", Second().Bytes());
  ASSERT_EQ(Capture([&](auto& out, auto& err) { return tool::Fix(odd, {}, out, err); }).status, 0);
  EXPECT_EQ(ReadBytes(odd), SecondFixed().Bytes());
  const Output show = Capture([&](auto& out, auto& err) { return tool::Show(odd, true, out, err); });
  EXPECT_EQ(json::parse(show.out)["name"], "Clean        ");
}

// ---- check and show of a whole bank ----

struct CheckBankCase {
  std::string name;
  Bytes bytes;
  int status;
  std::vector<std::string> lines;  // after "FILE", as "@N: byte B: text"
};

std::ostream& operator<<(std::ostream& out, const CheckBankCase& c) { return out << c.name; }

class BankCheck : public ::testing::TestWithParam<CheckBankCase> {};

TEST_P(BankCheck, ReportsEachGroupByItsNumber) {
  TempFolder folder;
  const std::string file = folder.Path("bank.syx");
  WriteBytes(file, GetParam().bytes);
  const Output o = Capture([&](auto& out, auto& err) { return tool::Check({file}, out, err); });
  EXPECT_EQ(o.status, GetParam().status) << o.err;
  std::vector<std::string> lines;
  // Takes the path off the front, as the folder's name differs from run to run. A line shorter
  // than the path would make substr throw.
  for (const std::string& line : Lines(o.out)) lines.push_back(line.substr(file.size()));
  EXPECT_EQ(lines, GetParam().lines);
}

Bytes A() { return Named("A", 1).Bytes(); }
Bytes B() { return Named("B", 2).Bytes(); }
Bytes C() { return Named("C", 3).Bytes(); }

// Bytes count from 1. In BrokenInTheMiddle 423 + 100 = 523 bytes come first, so the break is at
// 524; patch 4 starts after 523 + 423 = 946 bytes, and its checksum is byte 946 + 254 = 1200. In
// CutLastPatch 846 + 260 = 1106 bytes are there, so 1107 is the first one lacking. A broken group
// keeps its number, which is why the last patch is @4. With no patch at all there is no @N to
// report.
INSTANTIATE_TEST_SUITE_P(
    Banks, BankCheck,
    ::testing::Values(
        CheckBankCase{"TwoPatches", Join({A(), B()}), 0, {}},
        CheckBankCase{
            "ThreeWithJunkAndOthersBetween", Join({A(), Junk(2), B(), OtherExclusive(), C(), Junk(1)}), 0, {}},
        CheckBankCase{"BrokenInTheMiddle",
                      Join({A(), Cut(B(), 100), C(), Second().Bytes()}),
                      1,
                      {"@2: byte 524: an exclusive message begins after 100 bytes of this patch, a patch has 423",
                       "@4: byte 1200: " + device::CheckPatch(Second(), kPatchSize).front().text}},
        CheckBankCase{"CutLastPatch",
                      Join({A(), B(), Cut(C(), 260)}),
                      1,
                      {"@3: byte 1107: the file ends after 260 bytes of this patch, a patch has 423"}},
        CheckBankCase{"OnlyJunk", Junk(500), 1, {": byte 1: holds no patch (500 bytes, none of them a patch)"}},
        CheckBankCase{"OnePatch", A(), 0, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(BankFile, ShowListsEachPatchOnALine) {
  const Bytes bytes = Join({Named("Lead Crunch", 1).Bytes(), Cut(B(), 100), OtherExclusive(), Second().Bytes()});
  const std::string file = Put("list.syx", bytes);
  const Output o = Capture([&](auto& out, auto& err) { return tool::Show(file, false, out, err); });
  // Listing succeeds although one patch is broken and another has a wrong checksum; finding faults
  // is left to check.
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 6u) << o.out;
  // 423 + 100 + 6 + 423 = 952. The broken group counts among the 3 patches but not among the 2
  // whole ones.
  EXPECT_EQ(lines[0], "Length:     952 bytes, a bank of 3 patches (2 whole)");
  EXPECT_EQ(lines[2].rfind("  1  \"Lead Crunch  \"  CLEAN TWIN", 0), 0u) << lines[2];
  EXPECT_EQ(
      lines[3],
      "  2  not a whole patch  byte 524: an exclusive message begins after 100 bytes of this patch, a patch has 423");
  EXPECT_NE(lines[4].find("\"Clean        \""), std::string::npos) << lines[4];
  // 423 + 100 + 6 = 529 bytes lie before this patch, and 529 + 254 = 783.
  EXPECT_NE(lines[4].find("byte 783: checksum of the first message"), std::string::npos) << lines[4];
  // The same byte 524 as in the line of patch 2: the message that ends the broken group is itself
  // listed as skipped.
  EXPECT_EQ(lines[5], "Skipped:   byte 524: another exclusive message (6 bytes) skipped");
}

// ---- split and join ----

TEST(SplitFileName, IsNumberAndNameWithWhatNoFileNameHoldsReplaced) {
  struct Case {
    int number;
    std::size_t count;
    std::string name;
    std::string file;
  };
  // The number has at least two digits and as many as the count needs: 7 of 120 gives "007".
  // Blanks at both ends go, and each character a file name cannot hold becomes one "_", so "AC/DC:
  // Solo? " gives "AC_DC_ Solo_". A blank name leaves the number alone, and dots stay as they are.
  for (const Case& c : std::vector<Case>{{3, 3, "Lead Crunch  ", "03 Lead Crunch.syx"},
                                         {1, 2, "AC/DC: Solo? ", "01 AC_DC_ Solo_.syx"},
                                         {2, 9, "a\\b*c\"<d>|", "02 a_b_c__d__.syx"},
                                         {1, 1, "  Tab\tBell\x7F", "01 Tab_Bell_.syx"},
                                         {5, 9, "             ", "05.syx"},
                                         {7, 120, "..", "007 ...syx"},
                                         {12, 12, "Fuzz", "12 Fuzz.syx"}}) {
    EXPECT_EQ(tool::SplitFileName(c.number, c.count, c.name), c.file) << c.name;
  }
}

class SplitJoin : public BankFile {
 protected:
  // Has nothing between its patches: split writes patches only, so stray bytes could not come
  // back. The second name holds a "/" and the third patch a wrong checksum, to take both through
  // the round trip.
  Bytes Clean() const { return Join({Named("Lead Crunch", 80).Bytes(), Named("AC/DC", 70).Bytes(), Second().Bytes()}); }
};

TEST_F(SplitJoin, SplitThenJoinGivesTheBankBackByteForByte) {
  const std::string bank = Put("clean.syx", Clean());
  // Not created beforehand, so split has to make the folder itself.
  const std::string dir = Path("patches");
  const Output split = Capture([&](auto& out, auto& err) { return tool::Split(bank, dir, out, err); });
  ASSERT_EQ(split.status, 0) << split.err;
  const std::vector<std::string> names{"01 Lead Crunch.syx", "02 AC_DC.syx", "03 Clean.syx"};
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(dir + "/" + name);
  // Split prints the paths it wrote, one on each line in bank order. The same list is then handed
  // to join, whose result depends on that order.
  EXPECT_EQ(Lines(split.out), files);
  EXPECT_EQ(ReadBytes(files[1]), Named("AC/DC", 70).Bytes());
  // A wrong checksum goes as it stands, both ways.
  EXPECT_EQ(ReadBytes(files[2]), Second().Bytes());

  const std::string joined = Path("joined.syx");
  const Output join = Capture([&](auto& out, auto& err) { return tool::Join(joined, files, out, err); });
  ASSERT_EQ(join.status, 0) << join.err;
  EXPECT_EQ(ReadBytes(joined), Clean());
}

TEST_F(SplitJoin, SplitReplacesNoFileAndThenWritesNone) {
  const std::string bank = Put("clean.syx", Clean());
  const std::string dir = Path("patches");
  std::filesystem::create_directory(dir);
  // The name in the way is the last of the three. A split that wrote as it went would have left 01
  // and 02 behind by then, so their absence shows that all names are looked at before the first
  // write.
  WriteText(dir + "/03 Clean.syx", "mine");
  const Output split = Capture([&](auto& out, auto& err) { return tool::Split(bank, dir, out, err); });
  EXPECT_EQ(split.status, 2);
  EXPECT_EQ(split.err, "corvan-patch: " + dir +
                           "/03 Clean.syx: exists already; split replaces no file, and nothing was written\n");
  EXPECT_FALSE(Exists(dir + "/01 Lead Crunch.syx"));
  EXPECT_FALSE(Exists(dir + "/02 AC_DC.syx"));
  EXPECT_EQ(Slurp(dir + "/03 Clean.syx"), "mine");
}

TEST_F(SplitJoin, SplitLeavesABrokenPatchOutAndSaysSo) {
  const std::string bank =
      Put("broken.syx",
          Join({Named("One", 1).Bytes(), Cut(Named("Two", 2).Bytes(), 99), Junk(3), Named("Three", 3).Bytes()}));
  const std::string dir = Path("patches");
  const Output split = Capture([&](auto& out, auto& err) { return tool::Split(bank, dir, out, err); });
  // 1 stands for a split done in part: the whole patches are written, and the broken one is
  // reported on standard error. The third patch keeps its number 03, so the file names still match
  // the places in the bank.
  EXPECT_EQ(split.status, 1);
  EXPECT_EQ(Lines(split.out), (std::vector<std::string>{dir + "/01 One.syx", dir + "/03 Three.syx"}));
  EXPECT_EQ(split.err.rfind("corvan-patch: " + bank + "@2: patch 2 is not a whole patch (byte ", 0), 0u) << split.err;
  EXPECT_EQ(ReadBytes(dir + "/03 Three.syx"), Named("Three", 3).Bytes());
}

TEST_F(SplitJoin, JoinTakesPatchesBanksAndTheirNumberedPatches) {
  const std::string joined = Path("joined.syx");
  const Output join = Capture([&](auto& out, auto& err) {
    // Arguments are taken in the order given, and a bank without @N stands for all its patches.
    // The result is 1 + 1 + 3 + 1 = 6 patches: the bank's stray bytes are left out, patches named
    // twice appear twice, and the wrong checksum of patch 2 is kept.
    return tool::Join(joined, {At(3), single_, bank_, At(1)}, out, err);
  });
  ASSERT_EQ(join.status, 0) << join.err;
  EXPECT_EQ(ReadBytes(joined),
            Join({Named("Solo", 90).Bytes(), Named("Single", 33).Bytes(), Named("Lead Crunch", 80).Bytes(),
                  Second().Bytes(), Named("Solo", 90).Bytes(), Named("Lead Crunch", 80).Bytes()}));
}

TEST_F(SplitJoin, JoinRefusesABrokenPatchAndWritesNothing) {
  const std::string broken = Put("broken.syx", Join({Named("One", 1).Bytes(), Cut(Named("Two", 2).Bytes(), 99)}));
  const std::string shortFile = Put("short.syx", Cut(Named("Two", 2).Bytes(), 300));
  const std::string joined = Path("joined.syx");
  // The same damage reached in three ways: inside a whole bank, by its number, and as a file of
  // its own with 300 of 423 bytes. The whole single patch comes first each time, so a join that
  // wrote while reading would leave a file behind.
  for (const std::string& file : {broken, broken + "@2", shortFile}) {
    SCOPED_TRACE(file);
    const Output join = Capture([&](auto& out, auto& err) { return tool::Join(joined, {single_, file}, out, err); });
    EXPECT_EQ(join.status, 2);
    EXPECT_NE(join.err.find("is not a whole patch (byte "), std::string::npos) << join.err;
    EXPECT_FALSE(Exists(joined));
  }
}

}  // namespace
}  // namespace corvan::testing
