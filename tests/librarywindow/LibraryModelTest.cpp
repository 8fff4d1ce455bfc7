// The library window's rows without a window: each row's file and name as the columns show
// them, found again by its patch whether the rows come in their patches' order (a scan's) or
// not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "librarywindow/LibraryModel.h"

namespace corvan {
namespace {

using library::FileEntry;
using library::PatchRef;

FileEntry File(const std::string& relative, int patches) {
  FileEntry file;
  file.folder = "/music";
  file.relative = relative;
  file.path = "/music/" + relative;
  file.bank = patches > 1;
  for (int n = 1; n <= patches; ++n)
    file.patches.push_back({n, {"Patch " + std::to_string(n), "", {"Amp", "Delay"}, true}, {}});
  return file;
}

TEST(LibraryRows, NameTheirFileAndPatch) {
  const std::vector<LibraryRow> rows = LibraryModel::MakeRows({File("sub/bank.syx", 2), File("lead.syx", 1)}, {}, {});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].File(), "sub/bank.syx");
  EXPECT_EQ(rows[0].Name(), "sub/bank.syx@1");
  EXPECT_EQ(rows[1].Name(), "sub/bank.syx@2");
  EXPECT_EQ(rows[2].File(), "lead.syx");
  EXPECT_EQ(rows[2].Name(), "lead.syx");
  EXPECT_EQ(rows[2].summary.blocks, "Amp Delay");
  // A name with "@" of its own is a file's name, not a bank's patch.
  const std::vector<LibraryRow> at = LibraryModel::MakeRows({File("a@2.syx", 1)}, {}, {});
  EXPECT_EQ(at[0].Name(), "a@2.syx");
}

struct OrderCase {
  const char* name;
  std::vector<std::string> files;  // in the order the rows are given
};

class LibraryRowOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(LibraryRowOrder, EveryPatchIsFoundAgainAndNoOther) {
  std::vector<FileEntry> files;
  for (const std::string& f : GetParam().files) files.push_back(File(f, f == "bank.syx" ? 3 : 1));
  LibraryModel model;
  model.SetRows(LibraryModel::MakeRows(files, {}, {}));
  for (int row = 0; row < model.rowCount(); ++row) EXPECT_EQ(model.RowOf(model.Row(row).ref), row) << row;
  EXPECT_EQ(model.RowOf({"/music/bank.syx", 4}), -1);
  EXPECT_EQ(model.RowOf({"/music/gone.syx", 1}), -1);
  EXPECT_EQ(model.RowOf({"/music/a.syx", 2}), -1);
}

INSTANTIATE_TEST_SUITE_P(Rows, LibraryRowOrder,
                         ::testing::Values(OrderCase{"AsAScanGivesThem", {"a.syx", "bank.syx", "z.syx"}},
                                           OrderCase{"InAnotherOrder", {"z.syx", "bank.syx", "a.syx"}},
                                           OrderCase{"None", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvan
