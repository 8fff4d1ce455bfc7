// The audition's rule without a window: what waits for a busy output, what an edit drops, and
// that a question asked inside an open never opens a second patch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "librarywindow/Audition.h"

namespace corvan {
namespace {

using library::PatchRef;

struct Bench {
  bool free = true;
  std::vector<PatchRef> opened;
  std::function<void()> insideOpen;  // runs while a patch opens (a question's event loop)
  Audition audition{[this] { return free; },
                    [this](const PatchRef& p) {
                      opened.push_back(p);
                      if (insideOpen) insideOpen();
                    }};
};

PatchRef Row(int n) { return {"/lib/" + std::to_string(n) + ".syx", 1}; }

// Each step: select a row, or make the output free or busy, or an edit; then the patches opened
// so far.
struct Step {
  enum Kind { Select, Free, Busy, Edit } kind;
  int row = 0;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<int> opened;  // rows, in order
  bool waitingAtEnd;
};

class AuditionRule : public ::testing::TestWithParam<Case> {};

TEST_P(AuditionRule, OnlyTheLatestSelectionWaitsForTheOutput) {
  Bench bench;
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::Select: bench.audition.Select(Row(step.row)); break;
      case Step::Free: bench.free = true; break;
      case Step::Busy: bench.free = false; break;
      case Step::Edit: bench.audition.Drop(); break;
    }
    bench.audition.Poll();
  }
  std::vector<PatchRef> want;
  for (int r : GetParam().opened) want.push_back(Row(r));
  EXPECT_EQ(bench.opened, want);
  EXPECT_EQ(bench.audition.Waiting(), GetParam().waitingAtEnd);
  EXPECT_EQ(bench.audition.Opened(), static_cast<int>(want.size()));
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Steps, AuditionRule,
    ::testing::Values(
        Case{"FreeOutputOpensEachAtOnce", {{S::Select, 1}, {S::Select, 2}, {S::Select, 3}}, {1, 2, 3}, false},
        Case{"HeldKeyOpensOnlyTheLast",
             {{S::Select, 1}, {S::Busy}, {S::Select, 2}, {S::Select, 3}, {S::Select, 4}, {S::Free}},
             {1, 4},
             false},
        Case{"BusyToTheEndLeavesTheLastWaiting", {{S::Busy}, {S::Select, 1}, {S::Select, 2}}, {}, true},
        Case{"AnEditDropsWhatWaits", {{S::Busy}, {S::Select, 1}, {S::Edit}, {S::Free}}, {}, false},
        Case{"ASelectionAfterTheEditStillGoes",
             {{S::Busy}, {S::Select, 1}, {S::Edit}, {S::Select, 2}, {S::Free}},
             {2},
             false},
        Case{"BackToTheSameRowGoesAgain",
             {{S::Select, 1}, {S::Busy}, {S::Select, 2}, {S::Select, 1}, {S::Free}},
             {1, 1},
             false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Audition, APollInsideAnOpenOpensNothingMore) {
  Bench bench;
  // The open asks "Save changes to the patch?"; its event loop runs the poll timer, and the
  // user's next key press selects meanwhile.
  bench.insideOpen = [&] {
    bench.insideOpen = nullptr;
    bench.audition.Select(Row(2));
    bench.audition.Poll();
  };
  bench.audition.Select(Row(1));
  EXPECT_EQ(bench.opened, std::vector<PatchRef>{Row(1)});
  EXPECT_TRUE(bench.audition.Waiting());
  bench.audition.Poll();
  EXPECT_EQ(bench.opened, (std::vector<PatchRef>{Row(1), Row(2)}));
}

}  // namespace
}  // namespace corvan
