// The library's database on real SQLite files made by the tests: fresh, migrated, damaged in
// each way that is moved aside, unwritable, shared by two connections; and tags following a
// file moved outside the editor.
#include <gtest/gtest.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "library/Store.h"
#include "tests/library/LibraryFixtures.h"

namespace corvan::testing {
namespace {

namespace fs = std::filesystem;
using library::PatchRef;

// The folders' entries as a scan finds them, recorded in the store.
void ScanInto(library::Store& store, const std::string& folder) {
  // The store's cache spares the scan files whose size and time are unchanged, so a test that
  // alters a file in place must change one of the two to be noticed.
  const library::ScanResult result = library::Scan({folder}, store.LoadCache());
  // A failed ASSERT returns from this helper only: ApplyScan is skipped, but the calling test goes
  // on.
  ASSERT_TRUE(result.failures.empty());
  store.ApplyScan({folder}, result.files);
}

class StoreTest : public ::testing::Test {
 protected:
  // The corvan-editor folder does not exist at first. OpenStore makes it, while a test that puts a
  // file there beforehand has to call MakeFolders.
  std::string DbPath() const { return data.Path("corvan-editor/library.sqlite3"); }
  TempFolder data;
};

TEST_F(StoreTest, AFreshDatabaseIsMadeInWalModeAtTheLatestSchema) {
  const library::OpenedStore opened = library::OpenStore(DbPath());
  ASSERT_TRUE(opened.store) << opened.message;
  EXPECT_EQ(opened.message, "");
  EXPECT_EQ(opened.store->SchemaVersion(), library::Store::kSchemaVersion);
  // SQLite keeps WAL mode in the database file, so a second connection, even a read-only one,
  // reports what the store set.
  SQLite::Database check(DbPath(), SQLite::OPEN_READONLY);
  EXPECT_EQ(check.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST_F(StoreTest, TagsFavouritesFoldersAndSetListsAreKeptAcrossOpens) {
  {
    // The block closes this store before the same file is opened again, so what is checked below
    // was read back from the file and not from the first object.
    library::Store store(data.Path("db.sqlite3"));
    store.AddFolder("/music/patches");
    store.AddTag({"/music/a.syx", 1}, "gig");
    store.AddTag({"/music/a.syx", 1}, "gig");  // once only
    store.AddTag({"/music/bank.syx", 3}, "solo");
    store.SetFavourite({"/music/bank.syx", 3}, true);
    const std::int64_t list = store.CreateSetList("Friday");
    store.AppendToSetList(list, {"/music/a.syx", 1});
    store.AppendToSetList(list, {"/music/bank.syx", 3});
    store.AppendToSetList(list, {"/music/a.syx", 1});  // the same patch twice
    // Positions count from 0. The list is a, bank, a; moving position 2 to 0 gives a, a, bank, and
    // removing position 1 leaves a, bank. Without the move the removal would leave a, a, so the
    // final check covers both calls.
    store.MoveInSetList(list, 2, 0);
    store.RemoveFromSetList(list, 1);
  }
  library::Store store(data.Path("db.sqlite3"));
  EXPECT_EQ(store.Folders(), std::vector<std::string>{"/music/patches"});
  EXPECT_EQ(store.Tags({"/music/a.syx", 1}), std::vector<std::string>{"gig"});
  EXPECT_EQ(store.Tags({"/music/bank.syx", 2}), std::vector<std::string>{});
  EXPECT_EQ(store.Favourites(), (std::set<PatchRef>{{"/music/bank.syx", 3}}));
  ASSERT_EQ(store.SetLists().size(), 1u);
  EXPECT_EQ(store.SetLists()[0].name, "Friday");
  EXPECT_EQ(store.SetListItems(store.SetLists()[0].id),
            (std::vector<PatchRef>{{"/music/a.syx", 1}, {"/music/bank.syx", 3}}));
  // Set-list names are unique, and a second "Friday" is refused with an exception instead of
  // giving back the first list.
  EXPECT_THROW(store.CreateSetList("Friday"), library::StoreError);
  // The list holds two items, so position 5 is outside it and must be reported, not ignored.
  EXPECT_THROW(store.RemoveFromSetList(store.SetLists()[0].id, 5), library::StoreError);
  store.RemoveTag({"/music/a.syx", 1}, "gig");
  store.SetFavourite({"/music/bank.syx", 3}, false);
  // A patch that loses its last tag has no key in AllTags, not a key with an empty value.
  EXPECT_TRUE(store.AllTags().count({"/music/bank.syx", 3}));
  EXPECT_FALSE(store.AllTags().count({"/music/a.syx", 1}));
  EXPECT_TRUE(store.Favourites().empty());
}

// The tables of the first schema, as a database of that version holds them: written out here,
// not taken from the store's migrations, so that a change there cannot hide in the test.
const std::string kSchemaOneTables = R"(CREATE TABLE folders(path TEXT PRIMARY KEY NOT NULL);
       CREATE TABLE files(path TEXT PRIMARY KEY NOT NULL, size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL,
                          hash INTEGER NOT NULL, bank INTEGER NOT NULL);
       CREATE TABLE patches(path TEXT NOT NULL REFERENCES files(path) ON DELETE CASCADE, number INTEGER NOT NULL,
                            name TEXT NOT NULL, pre_amp TEXT NOT NULL, blocks_on TEXT NOT NULL,
                            openable INTEGER NOT NULL, problems TEXT NOT NULL, PRIMARY KEY(path, number));
       CREATE TABLE tags(path TEXT NOT NULL, number INTEGER NOT NULL, tag TEXT NOT NULL, PRIMARY KEY(path, number, tag));
       CREATE TABLE favourites(path TEXT NOT NULL, number INTEGER NOT NULL, PRIMARY KEY(path, number));
)";

// A database of the first schema, as the first library wrote it, is brought up to date with
// what it holds.
TEST_F(StoreTest, AnOlderSchemaIsMigratedKeepingItsData) {
  // SQLite creates a missing database file but not the folder it lies in.
  MakeFolders(data.Path("corvan-editor"));
  {
    SQLite::Database old(DbPath(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The version is set by hand, as it is what tells OpenStore how old the tables are.
    old.exec(kSchemaOneTables + R"(
       INSERT INTO tags VALUES('/m/a.syx', 1, 'gig');
       INSERT INTO favourites VALUES('/m/a.syx', 1);
       PRAGMA user_version = 1;)");
  }
  const library::OpenedStore opened = library::OpenStore(DbPath());
  ASSERT_TRUE(opened.store) << opened.message;
  EXPECT_EQ(opened.message, "");
  EXPECT_EQ(opened.store->SchemaVersion(), library::Store::kSchemaVersion);
  EXPECT_EQ(opened.store->Tags({"/m/a.syx", 1}), std::vector<std::string>{"gig"});
  EXPECT_EQ(opened.store->Favourites().size(), 1u);
  // The first schema has no set-list tables, so making and filling a list shows that the migration
  // added them.
  const std::int64_t list = opened.store->CreateSetList("Live");
  opened.store->AppendToSetList(list, {"/m/a.syx", 1});
  EXPECT_EQ(opened.store->SetListItems(list).size(), 1u);
}

// A database of the second schema, whose cache holds hashes taken byte by byte: the user's
// folders, tags, favourites and set lists stay; the cached rows go and the next scan makes them
// again with the hashes a move outside the editor is then followed by.
TEST_F(StoreTest, TheSecondSchemaDropsItsCachedRowsAndKeepsTheUsersMarks) {
  TempFolder patches;
  const std::string lead = patches.Path("lead.syx");
  const Bytes bytes = PatchBytes("Lead");
  WriteFileBytes(lead, bytes);
  std::uint64_t byteWise = 14695981039346656037ull;  // the hash schema 2 cached
  // The byte is mixed in before the multiplication, and the unsigned product wraps modulo 2^64.
  // Swapping the two steps would give another hash.
  for (const std::uint8_t b : bytes) byteWise = (byteWise ^ b) * 1099511628211ull;
  struct stat st {};
  // Taken after the file's last write, so that the time put in the cached row is the one the scan
  // will find.
  ASSERT_EQ(::stat(lead.c_str(), &st), 0);
  MakeFolders(data.Path("corvan-editor"));
  {
    SQLite::Database old(DbPath(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The second schema is the first one's tables plus the set lists and an index on the hash. The
    // list's items are keyed by list and position, so a list cannot hold two items at one
    // position.
    old.exec(kSchemaOneTables + R"(
       CREATE TABLE set_lists(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
       CREATE TABLE set_list_items(set_list INTEGER NOT NULL REFERENCES set_lists(id) ON DELETE CASCADE,
                                   position INTEGER NOT NULL, path TEXT NOT NULL, number INTEGER NOT NULL,
                                   PRIMARY KEY(set_list, position));
       CREATE INDEX files_by_hash ON files(hash);
       PRAGMA user_version = 2;)");
    SQLite::Statement folder(old, "INSERT INTO folders VALUES(?)");
    folder.bind(1, patches.path());
    folder.exec();
    // The file's row as schema 2 cached it: its size and time as they are, so that only the
    // migration makes the scan read it again.
    SQLite::Statement file(old, "INSERT INTO files VALUES(?, ?, ?, ?, 0)");
    file.bind(1, lead);
    file.bind(2, static_cast<std::int64_t>(bytes.size()));
    // The time is one count of nanoseconds: 2 s and 5 ns give 2'000'000'005. The seconds are
    // widened before the multiplication, so the product is computed in 64 bits.
    file.bind(3, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
    // SQLite's integers are signed 64-bit. The cast keeps the bits, so a hash of 2^63 or more is
    // stored as a negative number.
    file.bind(4, static_cast<std::int64_t>(byteWise));
    file.exec();
    // The name is one the file does not hold, so a cached row that outlived the migration would
    // show in the check of the name below.
    SQLite::Statement patch(old, "INSERT INTO patches VALUES(?, 1, 'Stale row', '', '', 1, '')");
    patch.bind(1, lead);
    patch.exec();
    for (const char* sql :
         {"INSERT INTO tags VALUES(?1, 1, 'gig')", "INSERT INTO favourites VALUES(?1, 1)",
          "INSERT INTO set_lists VALUES(7, 'Friday')", "INSERT INTO set_list_items VALUES(7, 0, ?1, 1)"}) {
      SQLite::Statement q(old, sql);
      // The statement that makes the set list has no parameter, and binding one to it would throw.
      if (q.getBindParameterCount() > 0) q.bind(1, lead);
      q.exec();
    }
  }

  const library::OpenedStore opened = library::OpenStore(DbPath());
  ASSERT_TRUE(opened.store) << opened.message;
  EXPECT_EQ(opened.message, "");
  library::Store& store = *opened.store;
  EXPECT_EQ(store.SchemaVersion(), library::Store::kSchemaVersion);
  EXPECT_EQ(store.Folders(), std::vector<std::string>{patches.path()});
  EXPECT_EQ(store.Tags({lead, 1}), std::vector<std::string>{"gig"});
  EXPECT_EQ(store.Favourites(), (std::set<PatchRef>{{lead, 1}}));
  // The list must keep its id 7, since its items refer to it by that number.
  EXPECT_EQ(store.SetListItems(7), (std::vector<PatchRef>{{lead, 1}}));
  EXPECT_TRUE(store.LoadCache().empty());

  // The cache is empty, so the file is read although its size and time are those the old row held.
  const library::ScanResult rebuilt = library::Scan({patches.path()}, store.LoadCache());
  EXPECT_EQ(rebuilt.read, 1u);
  store.ApplyScan({patches.path()}, rebuilt.files);
  const library::ScanCache cache = store.LoadCache();
  ASSERT_EQ(cache.count(lead), 1u);
  EXPECT_EQ(cache.at(lead).hash, library::ContentHash(bytes));
  // Guards the test itself: if both hashes were equal, a row kept from the second schema could not
  // be told from a new one.
  EXPECT_NE(cache.at(lead).hash, byteWise);
  EXPECT_EQ(cache.at(lead).patches.at(0).summary.name, "Lead         ");

  // The marks can follow this rename only because the scan above recorded the new hash under the
  // old path. With the byte-wise hash still cached, the renamed file would match nothing and the
  // tag would stay behind.
  fs::rename(lead, patches.Path("Lead Crunch.syx"));
  ScanInto(store, patches.path());
  EXPECT_EQ(store.Tags({patches.Path("Lead Crunch.syx"), 1}), std::vector<std::string>{"gig"});
  EXPECT_EQ(store.SetListItems(7), (std::vector<PatchRef>{{patches.Path("Lead Crunch.syx"), 1}}));
}

// One way to spoil a database, and the traces it must leave in the moved-aside name and in the
// message. The maker finds the folder already there and must have closed the file when it returns,
// because the test reads the bytes straight away.
struct DamageCase {
  std::string name;
  std::function<void(const std::string& path)> make;
  std::string word;    // in the moved-aside name
  std::string reason;  // in the message
};

std::ostream& operator<<(std::ostream& out, const DamageCase& c) { return out << c.name; }

class DamageTable : public ::testing::TestWithParam<DamageCase> {};

// Never deleted: the damaged file is found beside the new one under a name that says why,
// byte for byte as it was; the user is told where; the new database works.
TEST_P(DamageTable, IsMovedAsideAndRebuilt) {
  TempFolder data;
  const std::string path = data.Path("corvan-editor/library.sqlite3");
  MakeFolders(data.Path("corvan-editor"));
  GetParam().make(path);
  const Bytes before = ReadFileBytes(path);

  const library::OpenedStore opened = library::OpenStore(path);
  // Damage does not cost the caller a store: a new one comes back along with the message, unlike
  // the folder that cannot be made, where the store is null.
  ASSERT_TRUE(opened.store) << opened.message;
  ASSERT_FALSE(opened.movedAside.empty());
  // Only the start of the new name is fixed, such as "library.sqlite3.damaged-"; what follows the
  // hyphen is left open here.
  EXPECT_NE(opened.movedAside.find("library.sqlite3." + GetParam().word + "-"), std::string::npos) << opened.movedAside;
  EXPECT_NE(opened.message.find(opened.movedAside), std::string::npos) << opened.message;
  EXPECT_NE(opened.message.find(GetParam().reason), std::string::npos) << opened.message;
  EXPECT_EQ(ReadFileBytes(opened.movedAside), before);
  opened.store->AddTag({"/m/a.syx", 1}, "gig");
  EXPECT_EQ(opened.store->Tags({"/m/a.syx", 1}), std::vector<std::string>{"gig"});
}

std::vector<DamageCase> DamageCases() {
  return {
      {"Garbage",
       [](const std::string& path) {
         Bytes garbage(8192);
         // The bytes run 7, 38, 69 and so on, wrapping at 256, so the file does not begin with
         // SQLite's header text.
         for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 31 + 7);
         WriteFileBytes(path, garbage);
       },
       "damaged", "file is not a database"},
      {"TextFile", [](const std::string& path) { WriteFileBytes(path, Bytes(3000, 'x')); }, "damaged",
       "file is not a database"},
      {"FailedIntegrityCheck",
       [](const std::string& path) {
         {
           SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
           // The index holds the text column a second time, which gives the integrity check two
           // structures to compare and adds pages to the file.
           db.exec("PRAGMA user_version = 2; CREATE TABLE t(x TEXT); CREATE INDEX t_x ON t(x);");
           SQLite::Transaction transaction(db);
           SQLite::Statement insert(db, "INSERT INTO t VALUES(?)");
           for (int i = 0; i < 2000; ++i) {
             // 7919 and 2000 share no factor, so each number from 0 to 1999 comes up once, in
             // scattered order: 0, 1919, 1838. The 40 letters make a row at least 45 characters
             // long, so 2000 rows take over 90,000 bytes, far beyond the six pages needed below.
             insert.bind(1, "row " + std::to_string(i * 7919 % 2000) + std::string(40, 'p'));
             insert.exec();
             // A statement that has run must be reset before SQLite accepts new values for it.
             insert.reset();
           }
           // Without the commit the transaction's destructor rolls the rows back, and the file
           // would be too small for the size check below.
           transaction.commit();
         }
         // Page 3 onwards hold the table's and index's pages; a scrambled one fails the check.
         Bytes bytes = ReadFileBytes(path);
         const std::size_t page = 4096;
         // Keeps the scrambled range inside the file. A failure leaves only this lambda, so the
         // test would then go on with an undamaged database.
         ASSERT_GT(bytes.size(), 6 * page);
         // Covers bytes 12388 to 14287, all within one page. The first page stays whole, so the
         // file still opens as a database and only the integrity check finds the damage.
         for (std::size_t i = 3 * page + 100; i < 3 * page + 2000; ++i) bytes[i] = static_cast<std::uint8_t>(i);
         WriteFileBytes(path, bytes);
       },
       "damaged", "its integrity check fails: "},
      {"NewerSchema",
       [](const std::string& path) {
         SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         // Nothing in this file is broken. Its version alone, above the store's own, sends it
         // aside, and so the word in its name is not "damaged".
         db.exec("CREATE TABLE future(x); PRAGMA user_version = 99;");
       },
       "newer-schema", "its schema 99 is newer than this editor's " + std::to_string(library::Store::kSchemaVersion)},
  };
}

// The case names become part of the test names, where googletest accepts only letters, digits and
// underscores, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Databases, DamageTable, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(StoreTest, ASecondDamageTheSameSecondGetsANameOfItsOwn) {
  MakeFolders(data.Path("corvan-editor"));
  WriteFileBytes(DbPath(), Bytes(3000, 'x'));
  // The OpenedStore is a temporary, so its new database is closed at the end of this statement,
  // before the next line writes over that file.
  const std::string first = library::OpenStore(DbPath()).movedAside;
  // Other content than the first time, so that the checks below can tell the two moved files
  // apart. Had the second move reused the first name, the first file's bytes would be gone.
  WriteFileBytes(DbPath(), Bytes(3000, 'y'));
  const std::string second = library::OpenStore(DbPath()).movedAside;
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadFileBytes(first), Bytes(3000, 'x'));
  EXPECT_EQ(ReadFileBytes(second), Bytes(3000, 'y'));
}

// A folder that cannot be made binds root too: its parent is a regular file.
TEST_F(StoreTest, AnUnwritableFolderLeavesTheLibraryWorkingFromTheFiles) {
  WriteFileBytes(data.Path("plain-file"), {1, 2, 3});
  const library::OpenedStore opened = library::OpenStore(data.Path("plain-file/corvan-editor/library.sqlite3"));
  // This failure is told by a null store and a message, not by an exception, so callers have to
  // test the store before using it.
  EXPECT_FALSE(opened.store);
  EXPECT_NE(opened.message.find("works from the files alone for this run"), std::string::npos) << opened.message;
  EXPECT_NE(opened.message.find(data.Path("plain-file/corvan-editor")), std::string::npos) << opened.message;
  EXPECT_EQ(ReadFileBytes(data.Path("plain-file")), (Bytes{1, 2, 3}));

  TempFolder patches;
  WriteFileBytes(patches.Path("a.syx"), PatchBytes("Still here"));
  // Scan needs no store: without a cache it reads every patch file it finds.
  EXPECT_EQ(library::Scan({patches.path()}).files.size(), 1u);
}

// Two editors at once: each writes in its own transactions while the other does, and neither
// loses a change or finds the file damaged.
TEST_F(StoreTest, TwoConnectionsShareTheDatabase) {
  library::OpenedStore a = library::OpenStore(DbPath());
  // The second open finds the database just made by the first and must take it as current while
  // the first still holds it open.
  library::OpenedStore b = library::OpenStore(DbPath());
  ASSERT_TRUE(a.store && b.store) << a.message << b.message;
  a.store->AddTag({"/m/a.syx", 1}, "from a");
  EXPECT_EQ(b.store->Tags({"/m/a.syx", 1}), std::vector<std::string>{"from a"});

  constexpr int kEach = 60;
  // The id belongs to the database and not to the connection that made it, so both writers can use
  // it.
  const std::int64_t list = a.store->CreateSetList("Shared");
  auto writer = [&](library::Store& store, const std::string& who, std::string& error) {
    // An exception that leaves a thread's function ends the whole program, so the error is carried
    // out as text and checked after the join.
    try {
      for (int i = 0; i < kEach; ++i) {
        store.AddTag({"/m/" + who + ".syx", 1}, std::to_string(i));
        // Both threads append to one list, so each append must choose its position and write it as
        // one step. Two that chose the same position would collide or lose an item.
        store.AppendToSetList(list, {"/m/" + who + ".syx", i});
      }
    } catch (const library::StoreError& e) {
      error = e.what();
    }
  };
  // Each thread writes its own string, and both are read only after the joins, so no lock is
  // needed.
  std::string errorA;
  std::string errorB;
  std::thread ta([&] { writer(*a.store, "a", errorA); });
  std::thread tb([&] { writer(*b.store, "b", errorB); });
  ta.join();
  tb.join();
  EXPECT_EQ(errorA, "");
  EXPECT_EQ(errorB, "");
  EXPECT_EQ(a.store->Tags({"/m/b.syx", 1}).size(), static_cast<std::size_t>(kEach));
  // One more than the 60 of the loop, for the tag "from a" set before the threads started. The
  // list below gets 60 items from each writer, 120 in all.
  EXPECT_EQ(b.store->Tags({"/m/a.syx", 1}).size(), static_cast<std::size_t>(kEach) + 1);
  EXPECT_EQ(b.store->SetListItems(list).size(), 2u * kEach);

  // Both connections are closed first, so the next open starts from the file as the two left it.
  a.store.reset();
  b.store.reset();
  const library::OpenedStore again = library::OpenStore(DbPath());
  ASSERT_TRUE(again.store);
  EXPECT_EQ(again.message, "");  // the integrity check passes
}

// The two variables as a case sets them, and the path that must follow. A null xdg means the
// variable is unset and "" means it is set but empty; both fall back to the home folder, and so
// does a path that is not absolute.
struct PathCase {
  const char* xdg;
  const char* home;
  std::string want;
};

TEST(DefaultStorePath, FollowsTheDesktopsDataFolder) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copied at once, because the later setenv calls may invalidate what getenv returned. The
  // pointer itself is used afterwards only to tell whether the variable was set.
  const std::string xdg = savedXdg ? savedXdg : "";
  const std::string home = savedHome ? savedHome : "";
  for (const PathCase& c : {PathCase{"/data", "/home/u", "/data/corvan-editor/library.sqlite3"},
                            PathCase{nullptr, "/home/u", "/home/u/.local/share/corvan-editor/library.sqlite3"},
                            PathCase{"", "/home/u", "/home/u/.local/share/corvan-editor/library.sqlite3"},
                            PathCase{"relative", "/home/u", "/home/u/.local/share/corvan-editor/library.sqlite3"}}) {
    if (c.xdg)
      ::setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", c.home, 1);
    // An EXPECT, so that a wrong path does not leave the test before the environment is put back
    // for the tests that follow.
    EXPECT_EQ(library::DefaultStorePath(), c.want) << (c.xdg ? c.xdg : "(unset)");
  }
  if (savedXdg)
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", home.c_str(), 1);
}

// Tags, favourites and set-list places follow a file renamed or moved outside the editor when
// exactly one new file has its content; otherwise they stay with its path.
class FollowTest : public ::testing::Test {
 protected:
  // The scan comes before the marks and records each file's hash under its path, which is what a
  // later scan compares new files with. The list then holds the bank's second patch at position 0
  // and the lead at position 1.
  void SetUp() override {
    MakeFolders(patches.Path("sub"));
    WriteFileBytes(patches.Path("lead.syx"), PatchBytes("Lead"));
    WriteFileBytes(patches.Path("bank.syx"), BankBytes({"One", "Two"}));
    WriteFileBytes(patches.Path("other.syx"), PatchBytes("Other"));
    ScanInto(store, patches.path());
    store.AddTag({patches.Path("lead.syx"), 1}, "gig");
    store.SetFavourite({patches.Path("lead.syx"), 1}, true);
    store.AddTag({patches.Path("bank.syx"), 2}, "solo");
    list = store.CreateSetList("Set");
    store.AppendToSetList(list, {patches.Path("bank.syx"), 2});
    store.AppendToSetList(list, {patches.Path("lead.syx"), 1});
  }

  TempFolder patches;
  TempFolder data;
  // Declared after data, whose path it needs. Members are destroyed in reverse order, so the store
  // closes its database before the folder is removed.
  library::Store store{data.Path("library.sqlite3")};
  std::int64_t list = 0;
};

TEST_F(FollowTest, ARenameTakesTheTagsAlong) {
  fs::rename(patches.Path("lead.syx"), patches.Path("Lead Crunch.syx"));
  ScanInto(store, patches.path());
  EXPECT_EQ(store.Tags({patches.Path("Lead Crunch.syx"), 1}), std::vector<std::string>{"gig"});
  EXPECT_TRUE(store.Tags({patches.Path("lead.syx"), 1}).empty());
  EXPECT_EQ(store.Favourites(), (std::set<PatchRef>{{patches.Path("Lead Crunch.syx"), 1}}));
  // The renamed file takes over the old one's place in the list, so the order stays as the user
  // made it.
  EXPECT_EQ(store.SetListItems(list),
            (std::vector<PatchRef>{{patches.Path("bank.syx"), 2}, {patches.Path("Lead Crunch.syx"), 1}}));
}

TEST_F(FollowTest, AMoveIntoASubfolderTakesABanksTagsAlong) {
  fs::rename(patches.Path("bank.syx"), patches.Path("sub/bank.syx"));
  ScanInto(store, patches.path());
  // Only the path changes; the patch keeps its number 2 within the bank.
  EXPECT_EQ(store.Tags({patches.Path("sub/bank.syx"), 2}), std::vector<std::string>{"solo"});
  EXPECT_EQ(store.SetListItems(list)[0], (PatchRef{patches.Path("sub/bank.syx"), 2}));
}

TEST_F(FollowTest, TwoNewFilesWithTheContentLeaveTheTagsWithThePath) {
  // Read before the rename takes the file from this path; the copy makes a second new file with
  // the same content, so neither can be picked as the moved one.
  const Bytes lead = ReadFileBytes(patches.Path("lead.syx"));
  fs::rename(patches.Path("lead.syx"), patches.Path("a.syx"));
  WriteFileBytes(patches.Path("sub/b.syx"), lead);
  ScanInto(store, patches.path());
  EXPECT_EQ(store.Tags({patches.Path("lead.syx"), 1}), std::vector<std::string>{"gig"});
  EXPECT_TRUE(store.Tags({patches.Path("a.syx"), 1}).empty());
  EXPECT_TRUE(store.Tags({patches.Path("sub/b.syx"), 1}).empty());

  // ... and come back with the file.
  fs::rename(patches.Path("a.syx"), patches.Path("lead.syx"));
  ScanInto(store, patches.path());
  EXPECT_EQ(store.Tags({patches.Path("lead.syx"), 1}), std::vector<std::string>{"gig"});
}

// The folder as the user gave it, with a slash at its end or a "./" inside.
TEST_F(FollowTest, TheFolderIsTakenAsTheScanWritesIt) {
  fs::rename(patches.Path("lead.syx"), patches.Path("sub/lead.syx"));
  // The scan gives its files paths without the "/./". Unless ApplyScan brings the folder to the
  // same form, the old path would not count as lying under it, its row would stay and the tag
  // would not move.
  const library::ScanResult result = library::Scan({patches.path() + "/./"}, store.LoadCache());
  store.ApplyScan({patches.path() + "/./"}, result.files);
  EXPECT_EQ(store.Tags({patches.Path("sub/lead.syx"), 1}), std::vector<std::string>{"gig"});
  EXPECT_EQ(store.LoadCache().count(patches.Path("lead.syx")), 0u);
}

TEST_F(FollowTest, ADeletedFileKeepsItsTagsWithThePath) {
  fs::remove(patches.Path("lead.syx"));
  ScanInto(store, patches.path());
  EXPECT_EQ(store.Tags({patches.Path("lead.syx"), 1}), std::vector<std::string>{"gig"});
  // The cached row goes although the tag stays: rows describe files that are there, marks belong
  // to the user.
  EXPECT_EQ(store.LoadCache().count(patches.Path("lead.syx")), 0u);
}

// The cache lists what the rows show at the next start without reading the files again.
TEST_F(FollowTest, TheCacheKeepsTheRowsSummaries) {
  const library::ScanResult fresh = library::Scan({patches.path()});
  const library::ScanResult cached = library::Scan({patches.path()}, store.LoadCache());
  EXPECT_EQ(cached.read, 0u);
  // Compares whole entries, so the hash, the summaries and the problems must come back from the
  // database exactly as a fresh read gives them.
  EXPECT_EQ(cached.files, fresh.files);
}

}  // namespace
}  // namespace corvan::testing
