// corvan-patch in a real git repository: the merge driver merging two branches' edits of a
// patch file and of an export, the conflict when both edit one parameter, and git diff through
// the text conversion showing parameters instead of bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "PatchToolFixtures.h"

namespace corvan::testing {
namespace {

const std::string kProgram = CORVAN_PATCH_PROGRAM;
const std::string kGit = CORVAN_GIT;

class GitRepository : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kGit.empty()) GTEST_SKIP() << "git is not installed (scripts/deps installs it)";
    // The user's and the system's settings stay out of the test.
    ::setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    repo_ = folder_.Path("repo");
    std::filesystem::create_directory(repo_);
    Git({"init", "-q", "-b", "main"});
    Git({"config", "user.name", "Test"});
    Git({"config", "user.email", "test@example.org"});
    Git({"config", "merge.corvan.name", "Corvan patches by parameter"});
    Git({"config", "merge.corvan.driver", "'" + kProgram + "' merge %O %A %B"});
    Git({"config", "diff.corvan.textconv", "'" + kProgram + "' show"});
    WriteText(File(".gitattributes"), "*.syx merge=corvan diff=corvan\n*.corvan.json merge=corvan\n");
  }

  std::string File(const std::string& name) const { return repo_ + "/" + name; }

  RunResult Git(std::vector<std::string> args, bool mustSucceed = true) {
    args.insert(args.begin(), {"-C", repo_});
    RunResult r = RunProgram(kGit, args);
    if (mustSucceed) {
      EXPECT_EQ(r.status, 0) << "git " << args[2] << ": " << r.err;
    }
    return r;
  }
  RunResult Tool(const std::vector<std::string>& args) {
    RunResult r = RunProgram(kProgram, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }
  void Commit(const std::string& message) {
    Git({"add", "-A"});
    Git({"commit", "-q", "-m", message});
  }
  // The patch as the file stands: a patch file, or an export imported.
  nlohmann::json Shown(const std::string& name) {
    std::string patch = File(name);
    if (name.ends_with(".json")) {
      patch = folder_.Path("imported.syx");
      Tool({"import", File(name), "-o", patch});
    }
    const RunResult check = RunProgram(kProgram, {"check", patch});
    EXPECT_EQ(check.status, 0) << check.out;
    return nlohmann::json::parse(Tool({"show", "--json", patch}).out);
  }

  TempFolder folder_;
  std::string repo_;
};

int Value(const nlohmann::json& show, const std::string& name) {
  for (const nlohmann::json& p : show["params"])
    if (p["name"] == name) return p["value"];
  return -1;
}

struct BranchCase {
  const char* what;
  const char* file;                   // p.syx, or p.corvan.json for an export
  std::vector<std::string> ours;      // set on main
  std::vector<std::string> theirs;    // set on the branch merged in
  std::map<std::string, int> values;  // after a clean merge
  std::string conflict;               // "" for a clean merge; else a line git's output holds
};

class Branches : public GitRepository, public ::testing::WithParamInterface<BranchCase> {
 protected:
  // Sets pairs in the repository's patch, whichever form it is kept in.
  void Edit(const std::string& name, const std::vector<std::string>& pairs) {
    const bool json = name.ends_with(".json");
    const std::string patch = json ? folder_.Path("work.syx") : File(name);
    if (json) Tool({"import", File(name), "-o", patch});
    std::vector<std::string> args{"set", patch};
    args.insert(args.end(), pairs.begin(), pairs.end());
    Tool(args);
    if (json) WriteText(File(name), Tool({"export", patch}).out);
  }
};

TEST_P(Branches, MergeByParameterThroughGitsDriver) {
  const BranchCase& c = GetParam();
  WriteBytes(folder_.Path("base.syx"), CorrectPatch().Bytes());
  if (std::string(c.file).ends_with(".json"))
    WriteText(File(c.file), Tool({"export", folder_.Path("base.syx")}).out);
  else
    WriteBytes(File(c.file), CorrectPatch().Bytes());
  Commit("base");
  Git({"checkout", "-q", "-b", "theirs"});
  Edit(c.file, c.theirs);
  Commit("theirs");
  Git({"checkout", "-q", "main"});
  Edit(c.file, c.ours);
  Commit("ours");
  const std::string ours = Slurp(File(c.file));

  const RunResult merge = Git({"merge", "-q", "--no-edit", "theirs"}, false);
  if (c.conflict.empty()) {
    ASSERT_EQ(merge.status, 0) << merge.out << merge.err;
    const nlohmann::json show = Shown(c.file);
    for (const auto& [name, value] : c.values) EXPECT_EQ(Value(show, name), value) << name;
  } else {
    EXPECT_NE(merge.status, 0);
    EXPECT_NE((merge.out + merge.err).find(c.conflict), std::string::npos) << merge.out << merge.err;
    EXPECT_EQ(Slurp(File(c.file)), ours);  // the driver left our side as it was
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, Branches,
    ::testing::Values(
        BranchCase{
            "NeighbouringParameters", "p.syx", {"AmpVol=81"}, {"AmpBass=10"}, {{"AmpVol", 81}, {"AmpBass", 10}}, ""},
        BranchCase{
            "ChecksumLinesOnly", "p.syx", {"AmpVol=81"}, {"CompLevel=10"}, {{"AmpVol", 81}, {"CompLevel", 10}}, ""},
        BranchCase{"Exports", "p.corvan.json", {"AmpVol=81"}, {"AmpBass=10"}, {{"AmpVol", 81}, {"AmpBass", 10}}, ""},
        BranchCase{"SameParameter",
                   "p.syx",
                   {"AmpVol=81"},
                   {"AmpVol=70"},
                   {},
                   "merge conflict in Pre-Amp Volume (AmpVol): base 50 \"50\", ours 81 \"81\", theirs 70 \"70\""},
        BranchCase{"SameParameterInExports",
                   "p.corvan.json",
                   {"AmpVol=81"},
                   {"AmpVol=70"},
                   {},
                   "merge conflict in Pre-Amp Volume (AmpVol): base 50 \"50\", ours 81 \"81\", theirs 70 \"70\""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(GitRepository, DiffShowsParametersThroughTheTextConversion) {
  WriteBytes(File("p.syx"), CorrectPatch().Bytes());
  Commit("base");
  Tool({"set", File("p.syx"), "AmpVol=81"});
  const RunResult diff = Git({"diff"});
  EXPECT_EQ(diff.out.find("Binary files"), std::string::npos) << diff.out;
  EXPECT_NE(diff.out.find("\n-Pre-Amp           Volume            AmpVol            50  50\n"), std::string::npos)
      << diff.out;
  EXPECT_NE(diff.out.find("\n+Pre-Amp           Volume            AmpVol            81  81\n"), std::string::npos)
      << diff.out;
  // Only what changed: the volume and the first message's checksum.
  int changed = 0;
  for (const std::string& line : Lines(diff.out))
    if ((line[0] == '-' || line[0] == '+') && !line.starts_with("---") && !line.starts_with("+++")) ++changed;
  EXPECT_EQ(changed, 4) << diff.out;
}

}  // namespace
}  // namespace corvan::testing
