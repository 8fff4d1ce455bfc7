// The real corvan-patch program run with arguments: exit statuses, what goes to standard output
// and to standard error, CLI11's parse errors as status 2, and the reference page's copy of --help.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "PatchToolFixtures.h"

namespace corvan::testing {
namespace {

// Drives the built corvan-patch as a user would: RunProgram starts it as a child process, and the
// tests judge only its exit status, its two streams and the files it leaves. The table-driven
// cases write arguments with "@" words, which each test body turns into paths in a fresh temporary
// folder before the run, so no case sees another's files. Further tests cover output that cannot
// be written, files holding several patches, and help text, also against the reference page. The
// program's path is fixed at build time and goes to execv, which does not search PATH.
const std::string kProgram = CORVAN_PATCH_PROGRAM;

// One run and what it must end with. The streams are judged only as empty or not, so a change of
// wording does not break these cases; the exact texts are checked in the tests further down.
struct ProgramCase {
  const char* name;
  std::vector<std::string> args;  // "@good", "@bad", "@fifo", "@out" stand for the test's files
  // 0 is success, 1 a finding such as a problem met by check, 2 bad usage or a failed read or
  // write. A program that could not be started gives 127 and one killed at the time limit gives
  // -1, so neither can pass for an expected status.
  int status;
  bool out;  // something on standard output
  bool err;  // something on standard error
};

class ProgramCases : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramCases, EndWithTheirStatus) {
  const ProgramCase& c = GetParam();
  TempFolder folder;
  // out is only named here and never created by the test, so if it exists after the run the
  // program made it.
  const std::string good = folder.Path("good.syx"), bad = folder.Path("bad.syx"), fifo = folder.Path("fifo"),
                    out = folder.Path("out.syx");
  WriteBytes(good, CorrectPatch().Bytes());
  WriteBytes(bad, WrongChecksumPatch().Bytes());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> args;
  // Only a whole argument equal to an "@" word is replaced; options, settings such as "AmpVol=101"
  // and misspelt commands reach the program as written.
  for (const std::string& a : c.args)
    args.push_back(a == "@good" ? good : a == "@bad" ? bad : a == "@fifo" ? fifo : a == "@out" ? out : a);
  // A FIFO opened to wait for a writer would hang: the time limit turns that into a failure.
  const RunResult r = RunProgram(kProgram, args, std::chrono::seconds(20));
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(!r.out.empty(), c.out) << r.out;
  EXPECT_EQ(!r.err.empty(), c.err) << r.err;
  // A refused command must not leave an output file behind, not even an empty one. SetThenNo is
  // the case that puts this to the test: it names @out but asks for a value that is refused.
  if (c.status == 2) {
    EXPECT_FALSE(Exists(out));
  }
  // No case may touch its input: set and fix read @bad here but write to @out.
  EXPECT_EQ(ReadBytes(bad), WrongChecksumPatch().Bytes());
}

// @good and @bad differ in one checksum byte only. So DiffSame expects 0 and silence, since diff
// does not count checksums, while CheckBad expects 1 and a report. ShowJson succeeds on @bad
// because show does not judge a patch. In CheckFifo the unreadable file decides the status
// although the other file is correct.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ProgramCases,
    ::testing::Values(ProgramCase{"Version", {"--version"}, 0, true, false},
                      ProgramCase{"Help", {"--help"}, 0, true, false},
                      ProgramCase{"SubcommandHelp", {"set", "--help"}, 0, true, false},
                      ProgramCase{"NoCommand", {}, 2, false, true},
                      ProgramCase{"UnknownCommand", {"shw", "@good"}, 2, false, true},
                      ProgramCase{"UnknownOption", {"show", "--jsn", "@good"}, 2, false, true},
                      ProgramCase{"MissingFile", {"show"}, 2, false, true},
                      ProgramCase{"ImportWithoutOutput", {"import", "@good"}, 2, false, true},
                      ProgramCase{"SendWithoutPort", {"send", "@good"}, 2, false, true},
                      ProgramCase{"SendToNoSuchPort", {"send", "@good", "--port", "no-such-port:in"}, 2, false, true},
                      ProgramCase{"ShowGood", {"show", "@good"}, 0, true, false},
                      ProgramCase{"ShowJson", {"show", "--json", "@bad"}, 0, true, false},
                      ProgramCase{"ShowFifo", {"show", "@fifo"}, 2, false, true},
                      ProgramCase{"CheckGood", {"check", "@good"}, 0, false, false},
                      ProgramCase{"CheckBad", {"check", "@good", "@bad"}, 1, true, false},
                      ProgramCase{"CheckFifo", {"check", "@fifo", "@good"}, 2, false, true},
                      ProgramCase{"DiffSame", {"diff", "@good", "@bad"}, 0, false, false},
                      ProgramCase{"SetThenNo", {"set", "@bad", "AmpVol=101", "-o", "@out"}, 2, false, true},
                      ProgramCase{"SetGood", {"set", "@bad", "--shown", "CompTone=0", "-o", "@out"}, 0, false, false},
                      ProgramCase{"FixToOut", {"fix", "@bad", "-o", "@out"}, 0, false, false},
                      ProgramCase{"ExportFifo", {"export", "@fifo"}, 2, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets one parameter by its text and one by its displayed number, then reads both back. With
// --shown, CompTone=0 means the 0 of the display, which is stored as 50; show prints the stored
// value first and the displayed one after it.
TEST(Program, ShowPrintsTheIssuesExamples) {
  TempFolder folder;
  const std::string file = folder.Path("p.syx");
  WriteBytes(file, CorrectPatch().Bytes());
  // Without -o, set rewrites the file in place, which is why the next run shows the same file.
  // "RevType=HALL 1" is a single argument: no shell is involved, so the space needs no quoting.
  ASSERT_EQ(RunProgram(kProgram, {"set", file, "RevType=HALL 1", "--shown", "CompTone=0"}).status, 0);
  const RunResult r = RunProgram(kProgram, {"show", file});
  ASSERT_EQ(r.status, 0) << r.err;
  // The newlines at both ends make this match a whole line, column widths included.
  EXPECT_NE(r.out.find("\nReverb            Type              RevType            2  HALL 1\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nCompressor        Tone              CompTone          50  0\n"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST(Program, ParseErrorsSayWhatIsWrongOnStandardError) {
  const RunResult r = RunProgram(kProgram, {"diff", "only-one.syx"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("B is required"), std::string::npos) << r.err;
}

// ---- output that cannot be written ----

struct OutputCase {
  const char* name;
  std::vector<std::string> args;  // "@good", "@bad" as above
};

// Writes the two patches into folder if they are not there yet and returns the arguments with
// their paths. A test may call it several times with one folder, and must keep that folder alive
// until the program has run.
std::vector<std::string> WithFiles(const std::vector<std::string>& args, const TempFolder& folder) {
  const std::string good = folder.Path("good.syx"), bad = folder.Path("bad.syx");
  if (!Exists(good)) WriteBytes(good, CorrectPatch().Bytes());
  if (!Exists(bad)) WriteBytes(bad, WrongChecksumPatch().Bytes());
  std::vector<std::string> out;
  for (const std::string& a : args) out.push_back(a == "@good" ? good : a == "@bad" ? bad : a);
  return out;
}

class FullOutput : public ::testing::TestWithParam<OutputCase> {};

// Compared byte for byte with the end or the whole of standard error, so the final newline is part
// of it.
const std::string kNoSpace = "corvan-patch: cannot write to standard output: no space left on the device\n";

// On Linux, opening /dev/full succeeds and each write to it fails for lack of space. The program
// must therefore notice the failed write or flush itself; output left in a buffer and lost at exit
// would otherwise end with status 0.
TEST_P(FullOutput, OnAFullDeviceEndsWithTwoAndSaysWhy) {
  TempFolder folder;
  const RunResult r = RunProgram(kProgram, WithFiles(GetParam().args, folder), std::chrono::seconds(20), "/dev/full");
  EXPECT_EQ(r.status, 2);
  // Compares only the tail, since other messages may come first. The message is 75 bytes long, so
  // from 100 bytes of error text the last 75 are taken, starting at 25. With shorter text the
  // start is 0, because the unsigned subtraction would wrap and substr would throw.
  EXPECT_EQ(r.err.substr(r.err.size() > kNoSpace.size() ? r.err.size() - kNoSpace.size() : 0), kNoSpace) << r.err;
}

// Each command here has to print something, or no write could fail. That is why check gets @bad,
// as it is silent on a correct patch, and why diff uses --json: its plain form prints nothing for
// these two files.
INSTANTIATE_TEST_SUITE_P(Commands, FullOutput,
                         ::testing::Values(OutputCase{"Export", {"export", "@good"}},
                                           OutputCase{"Show", {"show", "@good"}},
                                           OutputCase{"ShowJson", {"show", "--json", "@good"}},
                                           OutputCase{"Check", {"check", "@bad"}},
                                           OutputCase{"Diff", {"diff", "--json", "@good", "@bad"}},
                                           OutputCase{"Help", {"--help"}}, OutputCase{"Version", {"--version"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A small file system with room for one page more: the read-out of show (some 4.5 kB) is cut
// there, an export then finds no room at all; each says so.
TEST(Program, AFullFileSystemIsReportedAndNothingPassesForSuccess) {
  TempFolder folder;
  const std::string mountPoint = folder.Path("small");
  std::filesystem::create_directory(mountPoint);
  // Mounting needs privileges that an ordinary user or a container often lacks, so a refusal skips
  // the test instead of failing it.
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=8k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  // Unmounts on every way out of the test, a failed assertion included. It is declared after
  // folder and so destroyed before it: the mount is gone by the time the folder itself is cleaned
  // up.
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount(path.c_str()); }
  } unmount{mountPoint};
  // With pages of 4096 bytes, 8k is two pages. The filler takes one, which leaves 4096 bytes for
  // show's output. The input patches lie in folder, outside the small file system, and use none of
  // that room.
  WriteText(mountPoint + "/filler", std::string(4096, 'x'));
  const RunResult shown =
      RunProgram(kProgram, WithFiles({"show", "@good"}, folder), std::chrono::seconds(20), mountPoint + "/p.txt");
  EXPECT_EQ(shown.status, 2);
  EXPECT_EQ(shown.err, kNoSpace);
  // 8192 minus the filler's 4096: the first part of the output did get written, so only the status
  // and the message tell that it is incomplete.
  EXPECT_EQ(std::filesystem::file_size(mountPoint + "/p.txt"), 4096u);  // cut, and not passed off as done
  const std::vector<std::string> args = WithFiles({"export", "@good"}, folder);
  const RunResult exported = RunProgram(kProgram, args, std::chrono::seconds(20), mountPoint + "/p.json");
  EXPECT_EQ(exported.status, 2);
  EXPECT_EQ(exported.err, kNoSpace);
  // The file system is full now: a patch written there fails as a whole, the old file intact.
  const RunResult set =
      RunProgram(kProgram, WithFiles({"set", "@good", "AmpVol=3", "-o", mountPoint + "/p.syx"}, folder));
  EXPECT_EQ(set.status, 2);
  // A failure on a file given with -o names that file, where kNoSpace names standard output.
  EXPECT_EQ(set.err, "corvan-patch: " + mountPoint + "/p.syx: no space left on the device\n");
}

// ---- bad usage said as bad usage ----

struct UsageCase {
  const char* name;
  std::vector<std::string> args;  // "@good", "@bad", "@json", "@bank", "@out"
  // Searched for anywhere in the text, so a case can leave out the temporary folder's path that
  // precedes "bank.syx".
  std::string message;            // a part of standard error
};

class Usage : public ::testing::TestWithParam<UsageCase> {};

// A two-patch file (a bank) and a patch are left as they were, and no output is made.
TEST_P(Usage, EndsWithTwoAndWritesNothing) {
  const UsageCase& c = GetParam();
  TempFolder folder;
  // Two patches of 423 bytes one after the other make a bank of 846 bytes. The second has a wrong
  // checksum, so the halves differ.
  Bytes bank = CorrectPatch().Bytes();
  const Bytes second = WrongChecksumPatch().Bytes();
  bank.insert(bank.end(), second.begin(), second.end());
  const std::string good = folder.Path("good.syx"), json = folder.Path("p.json"), bankFile = folder.Path("bank.syx"),
                    out = folder.Path("out.syx");
  // Here "@good" has a wrong checksum on purpose: a fix that wrongly wrote in place would change
  // its bytes and be caught by the comparison below. On a correct patch it could rewrite the same
  // bytes unnoticed.
  WriteBytes(good, WrongChecksumPatch().Bytes());
  WriteBytes(bankFile, bank);
  WriteText(json, RunProgram(kProgram, {"export", good}).out);
  std::vector<std::string> args;
  // "@bank@" at the start of an argument picks one patch of the bank. substr(5) drops "@bank" and
  // keeps the rest, so "@bank@3" becomes the bank's path followed by "@3".
  for (const std::string& a : c.args)
    args.push_back(a == "@good"                ? good
                   : a == "@json"              ? json
                   : a == "@bank"              ? bankFile
                   : a.rfind("@bank@", 0) == 0 ? bankFile + a.substr(5)
                   : a == "@out"               ? out
                                               : a);
  const RunResult r = RunProgram(kProgram, args);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  // rfind with position 0 can match only at the very start, so this is a prefix test. It holds for
  // the argument parser's own errors too, not just for those the commands raise.
  EXPECT_EQ(r.err.rfind("corvan-patch: ", 0), 0u) << r.err;
  EXPECT_EQ(ReadBytes(good), WrongChecksumPatch().Bytes());
  EXPECT_EQ(ReadBytes(bankFile), bank);
  EXPECT_FALSE(Exists(out));
}

// A bank is refused both as the patch to change and as the file to write. Giving -o @out does not
// help, since it still leaves open which patch is meant, and writing one patch over a bank would
// lose the others. For merge the second file is the one written, so the bank stands there. Patch
// numbers run from 1 to the count, so 0 and 3 of 2 are both refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Usage,
    ::testing::Values(
        UsageCase{"SetEmptyOutput", {"set", "@good", "AmpVol=3", "-o", ""}, "-o names no file (an empty name)"},
        UsageCase{"FixEmptyOutput", {"fix", "@good", "-o", ""}, "-o names no file (an empty name)"},
        UsageCase{"ImportEmptyOutput", {"import", "@json", "-o", ""}, "-o names no file (an empty name)"},
        UsageCase{"ShowEmptyName", {"show", ""}, "an empty file name is no file"},
        UsageCase{"FixBank", {"fix", "@bank"}, "bank.syx: holds 2 patches; name the one to write as"},
        UsageCase{"FixBankToOut", {"fix", "@bank", "-o", "@out"}, "holds 2 patches"},
        UsageCase{"SetBank", {"set", "@bank", "AmpVol=3"}, "holds 2 patches"},
        UsageCase{"SetBankToOut", {"set", "@bank", "AmpVol=3", "-o", "@out"}, "holds 2 patches"},
        UsageCase{"SetOverABank", {"set", "@good", "AmpVol=3", "-o", "@bank"}, "bank.syx: holds 2 patches"},
        UsageCase{"ImportOverABank", {"import", "@json", "-o", "@bank"}, "bank.syx: holds 2 patches"},
        UsageCase{"MergeIntoABank", {"merge", "@good", "@bank", "@good"}, "bank.syx: holds 2 patches"},
        UsageCase{"SetAt0", {"set", "@bank@0", "AmpVol=3"}, "bank.syx@0: the patches of a bank are numbered from 1"},
        UsageCase{"SetAt3Of2", {"set", "@bank@3", "AmpVol=3"}, "bank.syx@3: the file holds 2 patches"},
        UsageCase{"ImportAtX", {"import", "@json", "-o", "@bank@x"}, "bank.syx@x: \"x\" is no patch number"},
        UsageCase{"ParseErrorPrefixed", {"shw", "@good"}, "corvan-patch: The following arguments were not expected"},
        UsageCase{"RequiredPrefixed", {"diff", "@good"}, "corvan-patch: B is required"}),
    [](const auto& info) { return std::string(info.param.name); });

// show lists a bank's patches; check reports its groups by number, and passes a correct bank.
TEST(Program, ShowAndCheckTakeABankGroupByGroup) {
  TempFolder folder;
  Bytes bank = CorrectPatch().Bytes();
  bank.insert(bank.end(), bank.begin(), bank.end());
  const std::string file = folder.Path("bank.syx");
  WriteBytes(file, bank);
  const RunResult show = RunProgram(kProgram, {"show", file});
  EXPECT_EQ(show.status, 0);
  // One header line, an empty line, then a line for each patch with its number, its name in quotes
  // at the full 13 characters, and its amplifier type.
  EXPECT_EQ(Lines(show.out),
            (std::vector<std::string>{"Length:     846 bytes, a bank of 2 patches", "",
                                      "  1  \"INIT PATCH   \"  CLEAN TWIN", "  2  \"INIT PATCH   \"  CLEAN TWIN"}))
      << show.out;
  const RunResult check = RunProgram(kProgram, {"check", file});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "");
  bank.resize(bank.size() - 10);
  WriteBytes(file, bank);
  const RunResult cut = RunProgram(kProgram, {"check", file});
  EXPECT_EQ(cut.status, 1);
  // Cutting 10 bytes leaves 836: the first patch takes 423 and the second has 413. The byte
  // reported is the first missing one, counted from 1 over the whole file, hence 837, while 413
  // counts within the patch. A cut file is a finding of check, so the status is 1 and the text
  // goes to standard output.
  EXPECT_EQ(cut.out, file + "@2: byte 837: the file ends after 413 bytes of this patch, a patch has 423\n");
}

struct HelpCase {
  std::vector<std::string> args;
  // Matched byte for byte, line breaks included, so wrapping the help differently can break a case
  // even if its words stay the same.
  std::string text;  // a part of the help
};

class Help : public ::testing::TestWithParam<HelpCase> {};

TEST_P(Help, SaysWhatTheCommandTakesAndReturns) {
  const RunResult r = RunProgram(kProgram, GetParam().args);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(GetParam().text), std::string::npos) << r.out;
}

// The cases carry no name and some commands occur twice, so they are named by position, from Case0
// on. Inserting one in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Commands, Help,
    ::testing::Values(
        HelpCase{{"send", "--help"},
                 "Usage: corvan-patch send [OPTIONS] FILE --port NAME\n   or: corvan-patch send --list-ports\n"},
        HelpCase{{"show", "--help"}, "checksums (hex)"},
        HelpCase{{"show", "--help"}, "Exit status: 0 shown; 2 bad usage"},
        HelpCase{{"check", "--help"}, "Exit status: 0 no problem in any file; 1 a problem found; 2"},
        HelpCase{{"diff", "--help"}, "Exit status: 0 the patches are the same; 1 they differ; 2"},
        HelpCase{{"set", "--help"}, "Exit status: 0 written; 2"},
        HelpCase{{"merge", "--help"}, "1 a parameter was changed differently on both\nsides"},
        HelpCase{{"send", "--help"}, "Exit status: 0 sent; 1 the system did not take everything; 2"},
        HelpCase{{"--help"}, "merge found conflicts"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Without a JACK server and without an ALSA sequencer there is no port: said on standard error,
// and no error.
TEST(Program, ListingNoPortSaysSo) {
  const RunResult r = RunProgram(kProgram, {"--list-ports"});
  EXPECT_EQ(r.status, 0);
  // Any output means that ports were found, and then there is no message to check.
  if (!r.out.empty()) GTEST_SKIP() << "this machine has MIDI output ports";
  EXPECT_EQ(r.err, "corvan-patch: no MIDI output port (neither a JACK server nor the ALSA sequencer lists one)\n");
}

// The reference page (and so the man page) shows the output of corvan-patch --help and of each
// command's --help; they must be what the program prints.
TEST(Program, TheReferencePageQuotesTheHelpAsTheProgramPrintsIt) {
  // Slurp gives an empty string for a file it cannot open, so the assertion after it catches a
  // wrong path before the comparisons.
  const std::string page = Slurp(CORVAN_PATCH_PAGE);
  ASSERT_FALSE(page.empty());
  // Help newly quoted on the page is compared only once its command is added to this list.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"},
                                                                                    {"set", "--help"},
                                                                                    {"import", "--help"},
                                                                                    {"split", "--help"},
                                                                                    {"join", "--help"},
                                                                                    {"send", "--help"}}) {
    const RunResult r = RunProgram(kProgram, args);
    ASSERT_EQ(r.status, 0);
    // The whole output must occur in the page as one unbroken piece, so indenting or wrapping the
    // quoted text there fails the test just as a changed option does.
    EXPECT_NE(page.find(r.out), std::string::npos)
        << "docs/corvan-patch.md lacks the output of corvan-patch " << args[0] << "\n"
        << r.out;
  }
}

}  // namespace
}  // namespace corvan::testing
