// The one table from the system's error numbers to the codes and texts the user sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "protocol/FileError.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan {
namespace {

struct TextCase {
  int code;
  const char* text;
};
class FileErrorTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FileErrorTextTest, OneTextPerCode) {
  EXPECT_EQ(FileErrorText(GetParam().code), GetParam().text);
  EXPECT_STREQ(EInOutError(GetParam().code).what(), GetParam().text);
  EXPECT_EQ(EInOutError(GetParam().code).ErrorCode(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Codes, FileErrorTextTest,
                         ::testing::Values(TextCase{2, "File not found"}, TextCase{3, "Invalid filename"},
                                           TextCase{4, "Too many open files"}, TextCase{5, "File access denied"},
                                           TextCase{32, "I/O error 32"}, TextCase{112, "I/O error 112"},
                                           TextCase{0, "I/O error 0"}, TextCase{1117, "I/O error 1117"}));

struct ErrnoCase {
  int err;
  int code;
};
class FileErrorCodeTest : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(FileErrorCodeTest, MapsErrno) {
  testing::TempFolder folder;  // an existing folder: ENOENT there is a missing file
  EXPECT_EQ(FileErrorCode(GetParam().err, folder.Path("p.syx")), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Errnos, FileErrorCodeTest,
    ::testing::Values(ErrnoCase{ENOENT, 2}, ErrnoCase{ENOTDIR, 3}, ErrnoCase{ENAMETOOLONG, 3}, ErrnoCase{ELOOP, 3},
                      ErrnoCase{EMFILE, 4}, ErrnoCase{ENFILE, 4}, ErrnoCase{EACCES, 5}, ErrnoCase{EPERM, 5},
                      ErrnoCase{EISDIR, 5}, ErrnoCase{EROFS, 5}, ErrnoCase{ETXTBSY, 32}, ErrnoCase{EBUSY, 32},
                      ErrnoCase{ENOSPC, 112}, ErrnoCase{EFBIG, 112}, ErrnoCase{EDQUOT, 112}, ErrnoCase{EIO, 1117},
                      // Their own numbers would read as "Too many open files" and "Invalid filename".
                      ErrnoCase{EINTR, 1117}, ErrnoCase{ESRCH, 1117},
                      // Not in the table: the system's own number.
                      ErrnoCase{EXDEV, EXDEV}, ErrnoCase{ENXIO, ENXIO}));

// An errno that the table leaves to its own number must not read as one of the four named
// failures: errno 4 (EINTR, a call cut short by a signal) is no "Too many open files".
TEST(FileErrorCode, OnlyTheirOwnErrnosGiveTheNamedTexts) {
  testing::TempFolder folder;
  const std::vector<std::pair<int, std::vector<int>>> named{
      {2, {ENOENT}}, {3, {ENOTDIR, ENAMETOOLONG, ELOOP}}, {4, {EMFILE, ENFILE}}, {5, {EACCES, EPERM, EISDIR, EROFS}}};
  for (int err = 1; err < 134; ++err) {
    const int code = FileErrorCode(err, folder.Path("p.syx"));
    for (const auto& [text, errnos] : named) {
      if (code == text) {
        EXPECT_NE(std::find(errnos.begin(), errnos.end(), err), errnos.end())
            << "errno " << err << " reads as \"" << FileErrorText(code) << "\"";
      }
    }
  }
}

TEST(FileErrorCode, NotFoundDependsOnTheFolder) {
  testing::TempFolder folder;
  EXPECT_EQ(FileErrorCode(ENOENT, folder.Path("p.syx")), 2);
  EXPECT_EQ(FileErrorCode(ENOENT, folder.Path("missing/p.syx")), 3);
  testing::WriteFileBytes(folder.Path("file"), {1});
  EXPECT_EQ(FileErrorCode(ENOENT, folder.Path("file/p.syx")), 3);  // a file is no folder
  EXPECT_EQ(FileErrorCode(ENOENT, "no-such-file-here.syx"), 2);    // the working directory
  EXPECT_EQ(FileErrorCode(ENOENT, "/no-such-file-here.syx"), 2);   // the root folder
}

}  // namespace
}  // namespace corvan

namespace corvan {
namespace {

// A file's error box names the file after the text the code gives.
TEST(EInOutError, NamesItsFileAfterTheText) {
  const EInOutError named(file_error::kFileNotFound, "/home/me/Lead.syx");
  EXPECT_STREQ(named.what(), "File not found (/home/me/Lead.syx)");
  EXPECT_EQ(named.ErrorCode(), file_error::kFileNotFound);
  EXPECT_STREQ(EInOutError(file_error::kDiskFull, "a b.syx").what(), "I/O error 112 (a b.syx)");
  EXPECT_STREQ(EInOutError(file_error::kAccessDenied).what(), "File access denied");
}

}  // namespace
}  // namespace corvan
