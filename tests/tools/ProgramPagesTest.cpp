// Each installed program against its documentation: --version states the licence that LICENSE
// holds, the reference page quotes --help as the program prints it, and the man page made from
// that page renders without a roff warning.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "PatchToolFixtures.h"

namespace corvan::testing {
namespace {

struct Program {
  const char* name;
  const char* binary;
  const char* page;     // the reference page in docs/
  const char* manPage;  // made from it at build time
};

std::ostream& operator<<(std::ostream& out, const Program& p) { return out << p.name; }

class ProgramPages : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramPages, VersionNamesTheProgramItsVersionAndTheLicenceOfLicenseFile) {
  const Program& p = GetParam();
  const RunResult r = RunProgram(p.binary, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], std::string(p.name) + " " + CORVAN_PROJECT_VERSION);
  EXPECT_NE(r.out.find("License GPL-3.0-or-later: GNU GPL version 3 or later"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NO WARRANTY"), std::string::npos) << r.out;

  const std::string licence = Slurp(CORVAN_LICENSE_FILE);
  EXPECT_NE(licence.find("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"),
            std::string::npos)
      << "LICENSE is not the GNU GPL version 3 that --version names";
}

TEST_P(ProgramPages, ReferencePageQuotesTheHelpAsTheProgramPrintsIt) {
  const Program& p = GetParam();
  const RunResult r = RunProgram(p.binary, {"--help"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = Slurp(p.page);
  ASSERT_FALSE(page.empty()) << p.page;
  EXPECT_NE(page.find(r.out), std::string::npos) << p.page << " lacks the output of " << p.name << " --help:\n"
                                                 << r.out;
}

// A line of the page that roff takes for a request (an example's "...") is lost from the man
// page and makes groff warn.
TEST_P(ProgramPages, ManPageRendersWithoutWarningsUnderItsName) {
  const Program& p = GetParam();
  const RunResult r =
      RunProgram("/bin/sh", {"-c", std::string("zcat '") + p.manPage + "' | groff -man -Tutf8 -ww -P-c -P-b -P-u"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "") << p.manPage;
  // The text is justified: the spaces around the dash vary.
  EXPECT_TRUE(std::regex_search(r.out, std::regex("NAME\n +" + std::string(p.name) + " +- "))) << r.out.substr(0, 400);
  EXPECT_NE(r.out.find("EXIT STATUS"), std::string::npos) << p.manPage;
}

INSTANTIATE_TEST_SUITE_P(
    Installed, ProgramPages,
    ::testing::Values(Program{"corvan-editor", CORVAN_EDITOR_PROGRAM, CORVAN_DOCS "/corvan-editor.md",
                              CORVAN_MAN_DIR "/corvan-editor.1.gz"},
                      Program{"corvan-patch", CORVAN_PATCH_PROGRAM, CORVAN_DOCS "/corvan-patch.md",
                              CORVAN_MAN_DIR "/corvan-patch.1.gz"},
                      Program{"corvan-device", CORVAN_DEVICE_PROGRAM, CORVAN_DOCS "/corvan-device.md",
                              CORVAN_MAN_DIR "/corvan-device.1.gz"}),
    [](const ::testing::TestParamInfo<Program>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

}  // namespace
}  // namespace corvan::testing
