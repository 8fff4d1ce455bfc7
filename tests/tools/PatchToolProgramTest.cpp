// The real corvan-patch program run with arguments: exit statuses, what goes to standard output
// and to standard error, CLI11's parse errors as status 2, and the README's copy of --help.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PatchToolFixtures.h"

namespace corvan::testing {
namespace {

const std::string kProgram = CORVAN_PATCH_PROGRAM;

struct ProgramCase {
  const char* name;
  std::vector<std::string> args;  // "@good", "@bad", "@fifo", "@out" stand for the test's files
  int status;
  bool out;  // something on standard output
  bool err;  // something on standard error
};

class ProgramCases : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramCases, EndWithTheirStatus) {
  const ProgramCase& c = GetParam();
  TempFolder folder;
  const std::string good = folder.Path("good.syx"), bad = folder.Path("bad.syx"), fifo = folder.Path("fifo"),
                    out = folder.Path("out.syx");
  WriteBytes(good, CorrectPatch().Bytes());
  WriteBytes(bad, WrongChecksumPatch().Bytes());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> args;
  for (const std::string& a : c.args)
    args.push_back(a == "@good" ? good : a == "@bad" ? bad : a == "@fifo" ? fifo : a == "@out" ? out : a);
  // A FIFO opened to wait for a writer would hang: the time limit turns that into a failure.
  const RunResult r = RunProgram(kProgram, args, std::chrono::seconds(20));
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(!r.out.empty(), c.out) << r.out;
  EXPECT_EQ(!r.err.empty(), c.err) << r.err;
  if (c.status == 2) {
    EXPECT_FALSE(Exists(out));
  }
  EXPECT_EQ(ReadBytes(bad), WrongChecksumPatch().Bytes());
}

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

TEST(Program, ShowPrintsTheIssuesExamples) {
  TempFolder folder;
  const std::string file = folder.Path("p.syx");
  WriteBytes(file, CorrectPatch().Bytes());
  ASSERT_EQ(RunProgram(kProgram, {"set", file, "RevType=HALL 1", "--shown", "CompTone=0"}).status, 0);
  const RunResult r = RunProgram(kProgram, {"show", file});
  ASSERT_EQ(r.status, 0) << r.err;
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

// The README shows the output of corvan-patch --help and of each command's --help; they must
// be what the program prints.
TEST(Program, TheReadmeQuotesTheHelpAsTheProgramPrintsIt) {
  const std::string readme = Slurp(CORVAN_README);
  ASSERT_FALSE(readme.empty());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"set", "--help"}, {"import", "--help"}, {"send", "--help"}}) {
    const RunResult r = RunProgram(kProgram, args);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(readme.find(r.out), std::string::npos)
        << "the README lacks the output of corvan-patch " << args[0] << "\n"
        << r.out;
  }
}

}  // namespace
}  // namespace corvan::testing
