// libsqlite3 loaded at run time: what a load says of libraries that are there, absent, of
// another kind or not libraries at all; and the one variadic function, whose three forms must
// reach the loaded library as they were given.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <string>

#include "library/SqliteLoader.h"
#include "tests/support/TempFolder.h"

namespace corvan::testing {
namespace {

constexpr const char* kFailed = "libsqlite3 could not be loaded: ";

struct LoadCase {
  const char* label;
  std::string soname;     // a path where it holds a slash
  std::string saysAfter;  // what the message holds after kFailed; empty: it loads
};

class SqliteLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SqliteLoadTest, SaysWhyALibraryCannotServe) {
  const TempFolder folder;
  std::ofstream(folder.Path("libsqlite3.so.0")) << "not a library\n";
  std::string soname = GetParam().soname;
  if (soname.starts_with("FOLDER/")) soname = folder.Path(soname.substr(7));
  const std::string said = library::ProbeSqlite(soname.c_str());
  if (GetParam().saysAfter.empty()) {
    EXPECT_EQ(said, "");
  } else {
    EXPECT_TRUE(said.starts_with(kFailed)) << said;
    EXPECT_NE(said.find(GetParam().saysAfter, std::string(kFailed).size()), std::string::npos) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, SqliteLoadTest,
                         ::testing::Values(LoadCase{"TheRunTimeName", library::kSqliteSoname, ""},
                                           LoadCase{"Absent", "libcorvan-absent.so.0", "libcorvan-absent.so.0"},
                                           // A library, but not SQLite: the first function it lacks is named.
                                           LoadCase{"AnotherLibrary", "libm.so.6",
                                                    "libm.so.6 has no sqlite3_backup_finish"},
                                           LoadCase{"NotALibrary", "FOLDER/libsqlite3.so.0", "libsqlite3.so.0"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SqliteLoad, TheRunLoadsTheRunTimeNameOnce) {
  EXPECT_EQ(library::LoadSqlite(), "");
  EXPECT_EQ(&library::LoadSqlite(), &library::LoadSqlite());
}

// sqlite3_db_config's arguments after op take one of three forms; each is passed on.
class SqliteDbConfigTest : public ::testing::Test {
 protected:
  SQLite::Database db{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
};

TEST_F(SqliteDbConfigTest, AnIntAndWhereToPutTheSetting) {
  int setting = -1;
  ASSERT_EQ(sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_ENABLE_FKEY, 1, &setting), SQLITE_OK);
  EXPECT_EQ(setting, 1);
  EXPECT_EQ(db.execAndGet("PRAGMA foreign_keys").getInt(), 1);
  ASSERT_EQ(sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_ENABLE_FKEY, 0, &setting), SQLITE_OK);
  EXPECT_EQ(setting, 0);
  EXPECT_EQ(db.execAndGet("PRAGMA foreign_keys").getInt(), 0);
  // -1 leaves it, NULL asks for nothing back.
  ASSERT_EQ(sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_ENABLE_FKEY, -1, nullptr), SQLITE_OK);
  EXPECT_EQ(db.execAndGet("PRAGMA foreign_keys").getInt(), 0);
}

TEST_F(SqliteDbConfigTest, TheMainDatabasesName) {
  static const char kName[] = "patches";
  ASSERT_EQ(sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_MAINDBNAME, kName), SQLITE_OK);
  db.exec("CREATE TABLE patches.t(x)");
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM patches.t").getInt(), 0);
}

TEST_F(SqliteDbConfigTest, TheLookasideBufferSizeAndCount) {
  // The wrapper never sets it; the form is passed on all the same, and the database still works.
  ASSERT_EQ(sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_LOOKASIDE, nullptr, 64, 8), SQLITE_OK);
  db.exec("CREATE TABLE t(x); INSERT INTO t VALUES(1)");
  EXPECT_EQ(db.execAndGet("SELECT x FROM t").getInt(), 1);
}

}  // namespace
}  // namespace corvan::testing
