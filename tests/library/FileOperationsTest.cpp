// The library window's file operations on files the tests make: each with its refusals (a
// taken name, a folder, a FIFO, a broken patch), on a file of one patch and on a bank's row, with
// tags following a rename and a move; and a set list exported as a bank and as numbered files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "device/PatchCheck.h"
#include "library/FileOperations.h"
#include "library/SetListExport.h"
#include "library/Store.h"
#include "tests/library/LibraryFixtures.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan::testing {
namespace {

namespace fs = std::filesystem;
using library::FileOperationError;
using library::PatchRef;

// Stray bytes and another device's message between the patches, so that a write that moves
// or drops a byte outside its group shows.
const Bytes kJunk{0x6A, 0x6A, 0xF0, 0x43, 0x10, 0xF7};

// Lays junk before, between and after three whole patches: 6 + 3 × (423 + 6) = 1293 bytes.
// GroupOffset and GroupBytes compute positions from this layout, so a change to the order or to
// the junk's length has to keep them in step.
Bytes JunkyBank() {
  Bytes bank = kJunk;
  for (const char* name : {"One", "Two", "Three"}) {
    const Bytes p = PatchBytes(name);
    bank.insert(bank.end(), p.begin(), p.end());
    bank.insert(bank.end(), kJunk.begin(), kJunk.end());
  }
  return bank;
}

// Patches count from 1 and each takes 423 bytes plus the junk that follows it, so patches 1, 2 and
// 3 start at 6, 435 and 864.
std::size_t GroupOffset(int number) {
  return kJunk.size() + static_cast<std::size_t>(number - 1) * (423 + kJunk.size());
}

// Works only on a bank laid out as JunkyBank lays it out, with number from 1 to 3; nothing checks
// the range, and a larger number would read past the end.
Bytes GroupBytes(const Bytes& bank, int number) {
  const auto begin = bank.begin() + static_cast<std::ptrdiff_t>(GroupOffset(number));
  return Bytes(begin, begin + 423);
}

class FileOperationsTest : public ::testing::Test {
 protected:
  // The entries are chosen to collide: sub/lead.syx has the name that a move of lead.syx into sub
  // would need, and folder.syx and pipe.syx carry the patch extension without being regular files.
  // A new file here must also go into the list of names that ChangeNothing expects.
  void SetUp() override {
    MakeFolders(folder.Path("sub"));
    WriteFileBytes(folder.Path("lead.syx"), PatchBytes("Lead"));
    WriteFileBytes(folder.Path("taken.syx"), PatchBytes("Taken"));
    WriteFileBytes(folder.Path("bank.syx"), JunkyBank());
    WriteFileBytes(folder.Path("sub/lead.syx"), PatchBytes("Other lead"));
    fs::create_directory(folder.Path("folder.syx"));
    // Opening a FIFO for reading blocks until a writer comes, and none does here. A fatal failure
    // in SetUp keeps the test's body from running without it.
    ASSERT_EQ(::mkfifo(folder.Path("pipe.syx").c_str(), 0600), 0);
  }

  // Runs work in a child with a bound, so that an operation that opens the FIFO fails the
  // test instead of hanging it.
  static void Bounded(const std::function<void()>& work) {
    ASSERT_NE(RunWithin(20,
                        [&] {
                          // Only the time counts here. A refusal throws, and that is swallowed so
                          // the child still ends normally; the callers check the refusal itself in
                          // a call of their own.
                          try {
                            work();
                          } catch (...) {
                          }
                          return 0;
                        }),
              kTimedOut)
        << "the operation waited on the FIFO";
  }

  // Google Test builds a new fixture object for each test, so what one test renames or writes is
  // not seen by the next.
  TempFolder folder;
};

// Each operation that refuses leaves every file as it was.
struct Refusal {
  const char* what;
  // Takes the folder as an argument because the cases are built before any test has made its
  // folder.
  std::function<void(const TempFolder&)> run;
};

// Google Test prints a parameter with this operator when a case fails; without it the report would
// not show which refusal it was.
std::ostream& operator<<(std::ostream& out, const Refusal& r) { return out << r.what; }

class FileOperationRefusals : public FileOperationsTest, public ::testing::WithParamInterface<Refusal> {};

// The operation runs twice on the same files, first in the bounded child and then in this process,
// where the exception can be seen. The bytes are taken before both runs, so damage done by either
// one shows. The FIFO is left out of the comparison, since reading it would block.
TEST_P(FileOperationRefusals, ChangeNothing) {
  std::map<std::string, Bytes> before;
  for (const char* name : {"lead.syx", "taken.syx", "bank.syx", "sub/lead.syx"})
    before[name] = ReadFileBytes(folder.Path(name));
  Bounded([&] { GetParam().run(folder); });
  EXPECT_ANY_THROW(GetParam().run(folder));
  for (const auto& [name, bytes] : before) EXPECT_EQ(ReadFileBytes(folder.Path(name)), bytes) << name;
  // Catches what the byte comparison can't: an output file left behind, such as out.syx from a
  // refused export, or an entry that was renamed away.
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"bank.syx", "folder.syx", "lead.syx", "pipe.syx", "sub", "taken.syx"}));
}

// Each lambda is generic only to save spelling the folder's type. The limits tested sit just past
// what is allowed: a name holds 13 characters and "FOURTEEN CHARS" has 14; the bytes E2 82 AC are
// one UTF-8 character, U+20AC, above Latin-1's last, U+00FF; patch 4 is one past the bank's three,
// and patch 0 one before the first.
INSTANTIATE_TEST_SUITE_P(
    EachOperation, FileOperationRefusals,
    ::testing::Values(
        Refusal{"rename to a taken name", [](auto& f) { library::RenameFile(f.Path("lead.syx"), "taken.syx"); }},
        Refusal{"rename to a taken name, .syx added",
                [](auto& f) { library::RenameFile(f.Path("lead.syx"), "taken"); }},
        Refusal{"rename onto a folder", [](auto& f) { library::RenameFile(f.Path("lead.syx"), "folder.syx"); }},
        Refusal{"rename to a name with a slash", [](auto& f) { library::RenameFile(f.Path("lead.syx"), "sub/x"); }},
        Refusal{"rename to nothing", [](auto& f) { library::RenameFile(f.Path("lead.syx"), ""); }},
        Refusal{"rename to ..", [](auto& f) { library::RenameFile(f.Path("lead.syx"), ".."); }},
        Refusal{"rename a folder", [](auto& f) { library::RenameFile(f.Path("folder.syx"), "x"); }},
        Refusal{"rename a FIFO", [](auto& f) { library::RenameFile(f.Path("pipe.syx"), "x"); }},
        Refusal{"rename a missing file", [](auto& f) { library::RenameFile(f.Path("gone.syx"), "x"); }},
        Refusal{"move onto a taken name", [](auto& f) { library::MoveFile(f.Path("lead.syx"), f.Path("sub")); }},
        Refusal{"move into a file", [](auto& f) { library::MoveFile(f.Path("taken.syx"), f.Path("lead.syx")); }},
        Refusal{"move a FIFO", [](auto& f) { library::MoveFile(f.Path("pipe.syx"), f.Path("sub")); }},
        Refusal{"move a folder", [](auto& f) { library::MoveFile(f.Path("folder.syx"), f.Path("sub")); }},
        Refusal{"name of 14 characters",
                [](auto& f) { library::SetPatchName(f.Path("lead.syx"), 1, "FOURTEEN CHARS"); }},
        Refusal{"name with a control character", [](auto& f) { library::SetPatchName(f.Path("lead.syx"), 1, "a\tb"); }},
        Refusal{"name beyond Latin-1", [](auto& f) { library::SetPatchName(f.Path("lead.syx"), 1, "\xE2\x82\xAC"); }},
        Refusal{"name of patch 4 of 3", [](auto& f) { library::SetPatchName(f.Path("bank.syx"), 4, "X"); }},
        Refusal{"name in a FIFO", [](auto& f) { library::SetPatchName(f.Path("pipe.syx"), 1, "X"); }},
        Refusal{"name in a folder", [](auto& f) { library::SetPatchName(f.Path("folder.syx"), 1, "X"); }},
        Refusal{"duplicate patch 0", [](auto& f) { library::DuplicatePatch(f.Path("bank.syx"), 0); }},
        Refusal{"duplicate a FIFO", [](auto& f) { library::DuplicatePatch(f.Path("pipe.syx"), 1); }},
        Refusal{"export a set list with a missing patch",
                [](auto& f) {
                  // The first item is good and the second asks for patch 9 of a bank of three, so
                  // the bad item comes after one that could have been exported.
                  library::ExportSetListAsFiles({{f.Path("lead.syx"), 1}, {f.Path("bank.syx"), 9}}, f.Path("sub"));
                }},
        Refusal{"export an empty set list", [](auto& f) { library::ExportSetListAsBank({}, f.Path("out.syx")); }},
        Refusal{"export a set list holding a FIFO", [](auto& f) {
                  library::ExportSetListAsBank({{f.Path("pipe.syx"), 1}}, f.Path("out.syx"));
                }}));

// The name of a refusal says what is wrong, for the window's report.
TEST_F(FileOperationsTest, ARefusalSaysWhy) {
  // Caught by hand because EXPECT_ANY_THROW would not give access to the text. The name asked for
  // is "taken", and the message must show it with the extension added, as the name that really
  // collides.
  try {
    library::RenameFile(folder.Path("lead.syx"), "taken");
    FAIL() << "a taken name was not refused";
  } catch (const FileOperationError& e) {
    EXPECT_EQ(std::string(e.what()),
              folder.path() + " already holds a file named \"taken.syx\"; no file is ever replaced");
  }
  try {
    library::SetPatchName(folder.Path("bank.syx"), 4, "X");
    FAIL();
  } catch (const FileOperationError& e) {
    // The bank is named by its file name alone, followed by @ and the patch number asked for.
    EXPECT_EQ(std::string(e.what()), "bank.syx@4: the file holds 3 patches now");
  }
}

TEST_F(FileOperationsTest, RenameKeepsTheBytesAndAddsTheExtension) {
  const Bytes lead = ReadFileBytes(folder.Path("lead.syx"));
  // Each call starts from the path the one before it returned. "Crunch" gains .syx, "Loud.SYX"
  // already has the extension in capitals and gains nothing, and a file's own name does not count
  // as taken.
  EXPECT_EQ(library::RenameFile(folder.Path("lead.syx"), "Crunch"), folder.Path("Crunch.syx"));
  EXPECT_EQ(library::RenameFile(folder.Path("Crunch.syx"), "Loud.SYX"), folder.Path("Loud.SYX"));
  EXPECT_EQ(library::RenameFile(folder.Path("Loud.SYX"), "Loud.SYX"), folder.Path("Loud.SYX")) << "its own name";
  EXPECT_FALSE(fs::exists(folder.Path("lead.syx")));
  EXPECT_EQ(ReadFileBytes(folder.Path("Loud.SYX")), lead);
}

// Tags, favourites and set-list places of every patch of a bank go with a rename and a move.
TEST_F(FileOperationsTest, MarksFollowARenameAndAMoveOfABank) {
  TempFolder data;
  // The database lies in a folder of its own, apart from the patch files that the test renames and
  // moves.
  library::Store store(data.Path("library.sqlite3"));
  const std::string bank = folder.Path("bank.syx");
  // The marks are spread over patches 1, 2 and 3, so an operation that carried over only the first
  // patch's marks would fail. The tag on lead.syx is the control: it belongs to another file and
  // must not move.
  store.AddTag({bank, 1}, "gig");
  store.AddTag({bank, 3}, "solo");
  store.SetFavourite({bank, 3}, true);
  const std::int64_t list = store.CreateSetList("Friday");
  store.AppendToSetList(list, {bank, 2});
  store.AddTag({folder.Path("lead.syx"), 1}, "stays");

  // The store is passed so that the marks follow the file. The move takes the path the rename
  // returned, as the old one no longer exists.
  const std::string renamed = library::RenameFile(bank, "live", &store);
  const std::string moved = library::MoveFile(renamed, folder.Path("sub"), &store);
  EXPECT_EQ(moved, folder.Path("sub/live.syx"));
  EXPECT_EQ(ReadFileBytes(moved), JunkyBank()) << "a bank is moved whole";
  EXPECT_EQ(store.Tags({moved, 1}), std::vector<std::string>{"gig"});
  EXPECT_EQ(store.Tags({moved, 3}), std::vector<std::string>{"solo"});
  EXPECT_EQ(store.Favourites(), (std::set<PatchRef>{{moved, 3}}));
  EXPECT_EQ(store.SetListItems(list), (std::vector<PatchRef>{{moved, 2}}));
  // The marks must be moved, not copied: the old path keeps none.
  EXPECT_TRUE(store.Tags({bank, 1}).empty());
  EXPECT_EQ(store.Tags({folder.Path("lead.syx"), 1}), std::vector<std::string>{"stays"});
}

// Setting a name writes the patch in its place with checksums that check, and no other byte:
// on a file of one patch, on a bank's patch between junk, and on a patch with bytes around it.
struct NameCase {
  const char* what;
  Bytes file;
  int number;
  // Counted from 0, while number counts patches from 1.
  std::size_t offset;  // of the patch within the file
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.what; }

class SetPatchNameTest : public FileOperationsTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SetPatchNameTest, WritesOnlyThatPatchsNameAndChecksums) {
  const NameCase& c = GetParam();
  WriteFileBytes(folder.Path("x.syx"), c.file);
  // The name goes in as UTF-8, where é is the two bytes C3 A9, and is expected in the patch as
  // Latin-1, the single character E9 given to the fixture below.
  library::SetPatchName(folder.Path("x.syx"), c.number, "Caf\xC3\xA9 Lead");
  const Bytes after = ReadFileBytes(folder.Path("x.syx"));
  // Fatal, because the slices further down index after by offsets taken from the original file.
  ASSERT_EQ(after.size(), c.file.size());

  Bytes want = c.file;
  const Bytes named = NamedPatch("Caf\xE9 Lead").Bytes();
  const Bytes old(c.file.begin() + static_cast<std::ptrdiff_t>(c.offset),
                  c.file.begin() + static_cast<std::ptrdiff_t>(c.offset + 423));
  // The fixture's patches differ only in their names and checksums.
  for (std::size_t k = 0; k < 423; ++k) {
    // k counts from 0 within the patch. Bytes 17 to 42 are 26 bytes, two for each of the name's 13
    // characters, and 253 and 408 are the checksums. For the bank's second patch the name
    // therefore starts at 435 + 17 = 452 in the file.
    const bool nameOrSum = (k >= 17 && k <= 42) || k == 253 || k == 408;
    if (nameOrSum) want[c.offset + k] = named[k];
  }
  EXPECT_EQ(after, want);
  PatchImage image;
  // PatchImage counts its bytes from 1 and the vector from 0, hence the minus one.
  for (int i = 1; i <= 423; ++i) image[i] = after[c.offset + static_cast<std::size_t>(i) - 1];
  EXPECT_TRUE(device::CheckPatch(image, 423).empty());
  // Guards the comparison with want, which would also hold with nothing written if a case's patch
  // already had the new name.
  EXPECT_NE(old, Bytes(after.begin() + static_cast<std::ptrdiff_t>(c.offset),
                       after.begin() + static_cast<std::ptrdiff_t>(c.offset + 423)));
}

// Three bytes come before the patch, which is why the case that uses this gives offset 3, and two
// after it, 428 in all.
Bytes Around(const Bytes& patch) {
  Bytes file{0x01, 0x02, 0x03};
  file.insert(file.end(), patch.begin(), patch.end());
  file.insert(file.end(), {0x6A, 0x6B});
  return file;
}

INSTANTIATE_TEST_SUITE_P(EachKindOfFile, SetPatchNameTest,
                         ::testing::Values(NameCase{"a file of one patch", PatchBytes("Lead"), 1, 0},
                                           NameCase{"the middle patch of a bank", JunkyBank(), 2, GroupOffset(2)},
                                           NameCase{"the last patch of a bank", JunkyBank(), 3, GroupOffset(3)},
                                           NameCase{"one patch with bytes around", Around(PatchBytes("Lead")), 1, 3}));

TEST_F(FileOperationsTest, ABrokenPatchGetsNoName) {
  Bytes bank = JunkyBank();
  // Breaks one byte inside the second patch, at 435 + 99 = 534 in the file, and leaves its
  // neighbours whole.
  bank[GroupOffset(2) + 99] = 26;
  WriteFileBytes(folder.Path("bank.syx"), bank);
  try {
    library::SetPatchName(folder.Path("bank.syx"), 2, "X");
    FAIL();
  } catch (const FileOperationError& e) {
    // rfind with position 0 tests for a prefix, so the text after "(byte " is left open.
    EXPECT_EQ(std::string(e.what()).rfind("bank.syx@2: patch 2 is not a whole patch (byte ", 0), 0u) << e.what();
  }
  EXPECT_EQ(ReadFileBytes(folder.Path("bank.syx")), bank);
  EXPECT_THROW(library::DuplicatePatch(folder.Path("bank.syx"), 2), FileOperationError);
}

// A duplicate is a new file with that patch alone, named after the file (one patch) or the
// patch (a bank's), never replacing one.
TEST_F(FileOperationsTest, DuplicatesNeverReplaceAFile) {
  EXPECT_EQ(library::DuplicatePatch(folder.Path("lead.syx"), 1), folder.Path("lead copy.syx"));
  EXPECT_EQ(library::DuplicatePatch(folder.Path("lead.syx"), 1), folder.Path("lead copy 2.syx"));
  EXPECT_EQ(ReadFileBytes(folder.Path("lead copy 2.syx")), PatchBytes("Lead"));
  // The copy of a bank's patch takes the patch's name, "Three", where a file of one patch lends
  // its own file name.
  EXPECT_EQ(library::DuplicatePatch(folder.Path("bank.syx"), 3), folder.Path("Three copy.syx"));
  EXPECT_EQ(ReadFileBytes(folder.Path("Three copy.syx")), GroupBytes(JunkyBank(), 3));
  WriteFileBytes(folder.Path("one.syx"), Around(PatchBytes("One")));
  EXPECT_EQ(ReadFileBytes(library::DuplicatePatch(folder.Path("one.syx"), 1)), PatchBytes("One")) << "the patch alone";
  EXPECT_EQ(ReadFileBytes(folder.Path("lead.syx")), PatchBytes("Lead"));
}

TEST_F(FileOperationsTest, CopyInTakesPatchFilesAndRefusesTheRest) {
  TempFolder outside;
  WriteFileBytes(outside.Path("new.syx"), PatchBytes("New"));
  WriteFileBytes(outside.Path("LOUD.SYX"), PatchBytes("Loud"));
  WriteFileBytes(outside.Path("lead.syx"), PatchBytes("Not mine"));
  WriteFileBytes(outside.Path("notes.txt"), PatchBytes("Notes"));
  fs::create_directory(outside.Path("dir.syx"));
  ASSERT_EQ(::mkfifo(outside.Path("fifo.syx").c_str(), 0600), 0);
  // Good and bad files alternate, with LOUD.SYX after four that are refused, so a copy that
  // stopped at the first refusal would miss it. taken.syx already lies in the target folder, and
  // gone.syx was not made.
  const std::vector<std::string> dropped{outside.Path("new.syx"),  outside.Path("lead.syx"), outside.Path("notes.txt"),
                                         outside.Path("dir.syx"),  outside.Path("fifo.syx"), outside.Path("LOUD.SYX"),
                                         folder.Path("taken.syx"), outside.Path("gone.syx")};
  // The FIFO is tried first in the bounded child, into a folder of its own, so that a wait fails
  // there and the target folder stays as it was for the real call.
  Bounded([&] {
    TempFolder elsewhere;
    library::CopyFilesIn({outside.Path("fifo.syx")}, elsewhere.path());
  });
  const library::CopyResult result = library::CopyFilesIn(dropped, folder.path());
  // Refusals come back in the result instead of as an exception, and both lists keep the order of
  // the dropped files.
  EXPECT_EQ(result.copied, (std::vector<std::string>{folder.Path("new.syx"), folder.Path("LOUD.SYX")}));
  std::vector<std::string> refused;
  for (const library::ScanFailure& f : result.refused) refused.push_back(fs::path(f.path).filename().string());
  EXPECT_EQ(refused,
            (std::vector<std::string>{"lead.syx", "notes.txt", "dir.syx", "fifo.syx", "taken.syx", "gone.syx"}));
  EXPECT_EQ(ReadFileBytes(folder.Path("lead.syx")), PatchBytes("Lead")) << "a taken name is never replaced";
  EXPECT_EQ(ReadFileBytes(folder.Path("new.syx")), PatchBytes("New"));
  // notes.txt holds a good patch, so its extension alone is what gets it refused.
  EXPECT_EQ(result.refused[1].text, "is not a .syx file");
}

TEST(TrashQuestion, NamesTheFileAndABanksPatches) {
  // The question is built from the entry's fields alone, so no file is needed.
  library::FileEntry single;
  single.relative = "sub/lead.syx";
  single.patches.resize(1);
  library::FileEntry bank;
  bank.relative = "bank.syx";
  bank.bank = true;
  bank.patches.resize(12);
  EXPECT_EQ(library::TrashQuestion(single), "Move \"sub/lead.syx\" to the trash?");
  EXPECT_EQ(library::TrashQuestion(bank), "Move the bank \"bank.syx\" to the trash, with all 12 of its patches?");
}

struct NamePart {
  const char* name;
  const char* part;
};

class FileNamePartTest : public ::testing::TestWithParam<NamePart> {};

TEST_P(FileNamePartTest, FitsAFileName) { EXPECT_EQ(library::FileNamePart(GetParam().name), GetParam().part); }

INSTANTIATE_TEST_SUITE_P(Names, FileNamePartTest,
                         ::testing::Values(NamePart{"Lead Crunch  ", "Lead Crunch"}, NamePart{"             ", ""},
                                           NamePart{" A/B\\C:D*E?  ", "A_B_C_D_E_"}, NamePart{"..hidden", "_.hidden"},
                                           NamePart{"Caf\xC3\xA9", "Caf\xC3\xA9"}, NamePart{"<\"|>", "____"}));

class SetListExportTest : public FileOperationsTest {
 protected:
  // The same patch stands first and last, so an export that dropped repeats or sorted by file
  // would fail.
  std::vector<PatchRef> Items() const {
    return {{folder.Path("bank.syx"), 3}, {folder.Path("lead.syx"), 1}, {folder.Path("bank.syx"), 3}};
  }
};

// join's format: the patches one after another, the same one twice where it stands twice.
TEST_F(SetListExportTest, AsOneBank) {
  library::ExportSetListAsBank(Items(), folder.Path("out.syx"));
  // The exported bank holds three patches and nothing else, 3 × 423 = 1269 bytes: the junk around
  // the source patches is not carried over.
  Bytes want = GroupBytes(JunkyBank(), 3);
  const Bytes lead = PatchBytes("Lead");
  want.insert(want.end(), lead.begin(), lead.end());
  want.insert(want.end(), want.begin(), want.begin() + 423);
  EXPECT_EQ(ReadFileBytes(folder.Path("out.syx")), want);
}

TEST_F(SetListExportTest, AsNumberedFilesNeverReplacing) {
  MakeFolders(folder.Path("gig"));
  // The number in front keeps the set's order and lets the repeated patch have two files, 01 and
  // 03.
  EXPECT_EQ(library::ExportSetListAsFiles(Items(), folder.Path("gig")),
            (std::vector<std::string>{folder.Path("gig/01 Three.syx"), folder.Path("gig/02 Lead.syx"),
                                      folder.Path("gig/03 Three.syx")}));
  EXPECT_EQ(ReadFileBytes(folder.Path("gig/02 Lead.syx")), PatchBytes("Lead"));
  EXPECT_EQ(ReadFileBytes(folder.Path("gig/03 Three.syx")), GroupBytes(JunkyBank(), 3));

  // Frees the first name while 02 and 03 stay taken. An export that checked each name only as it
  // came to write it would create 01 before failing on 02.
  fs::remove(folder.Path("gig/01 Three.syx"));
  EXPECT_THROW(library::ExportSetListAsFiles(Items(), folder.Path("gig")), FileOperationError);
  EXPECT_FALSE(fs::exists(folder.Path("gig/01 Three.syx"))) << "nothing written when one name is taken";

  // With 100 items the numbers grow to three digits, 001 to 100, where three items got two, so the
  // files still sort in the set's order.
  std::vector<PatchRef> hundred(100, {folder.Path("lead.syx"), 1});
  MakeFolders(folder.Path("long"));
  const std::vector<std::string> paths = library::ExportSetListAsFiles(hundred, folder.Path("long"));
  EXPECT_EQ(paths.front(), folder.Path("long/001 Lead.syx"));
  EXPECT_EQ(paths.back(), folder.Path("long/100 Lead.syx"));
}

}  // namespace
}  // namespace corvan::testing
