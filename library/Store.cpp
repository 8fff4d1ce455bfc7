/*
 * Keeps tags, favourites, set lists and the scan cache in one SQLite database, and turns SQLite's
 * exceptions into StoreError or its subclass DamagedStore. OpenStore loads the library and builds
 * a Store; for a damaged file it moves that aside and tries once more, and any other failure
 * leaves no store but a message. Changes run through InTransaction and reads through Reading, on
 * the one connection in db_. LoadCache hands out the cached rows for a scan, and ApplyScan writes
 * back what differs. Marks hold a path and number with no foreign key to the cache, so cached rows
 * can be dropped without losing them.
 */
#include "library/Store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <SQLiteCpp/VariadicBind.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "library/SqliteLoader.h"
#include "protocol/SafeFile.h"

namespace corvan::library {

namespace fs = std::filesystem;

namespace {

// Another editor may hold the database's lock, so a call waits up to 5 seconds for it before
// failing with StoreError.
constexpr int kBusyTimeoutMs = 5000;

// Each step takes the schema from the version before it to its own; never edit one that has
// shipped, add the next.
constexpr const char* kMigrations[] = {
    // 1: the library's folders, the scan cache, tags and favourites.
    R"(CREATE TABLE folders(path TEXT PRIMARY KEY NOT NULL);
       CREATE TABLE files(path TEXT PRIMARY KEY NOT NULL, size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL,
                          hash INTEGER NOT NULL, bank INTEGER NOT NULL);
       CREATE TABLE patches(path TEXT NOT NULL REFERENCES files(path) ON DELETE CASCADE, number INTEGER NOT NULL,
                            name TEXT NOT NULL, pre_amp TEXT NOT NULL, blocks_on TEXT NOT NULL,
                            openable INTEGER NOT NULL, problems TEXT NOT NULL, PRIMARY KEY(path, number));
       CREATE TABLE tags(path TEXT NOT NULL, number INTEGER NOT NULL, tag TEXT NOT NULL, PRIMARY KEY(path, number, tag));
       CREATE TABLE favourites(path TEXT NOT NULL, number INTEGER NOT NULL, PRIMARY KEY(path, number));)",
    // 2: set lists, and the content index that tags follow a moved file by.
    R"(CREATE TABLE set_lists(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
       CREATE TABLE set_list_items(set_list INTEGER NOT NULL REFERENCES set_lists(id) ON DELETE CASCADE,
                                   position INTEGER NOT NULL, path TEXT NOT NULL, number INTEGER NOT NULL,
                                   PRIMARY KEY(set_list, position));
       CREATE INDEX files_by_hash ON files(hash);)",
    // 3: the content hash is taken a word at a time: the cached rows, hashed the old way, are
    // dropped and made again by the next scan; what the user made (folders, tags, favourites,
    // set lists) stays.
    R"(DELETE FROM patches;
       DELETE FROM files;)",
};
// Entry i takes version i to i + 1, so the number of entries is the newest version. A step added
// without raising kSchemaVersion, or the reverse, stops the build; otherwise Migrate would leave a
// step out or read past the array.
static_assert(std::size(kMigrations) == Store::kSchemaVersion);

// Just these two codes condemn the file itself and lead to its being moved aside. A lock or a full
// disk says nothing against the data, so it must stay a plain StoreError.
bool IsDamage(const SQLite::Exception& e) {
  return e.getErrorCode() == SQLITE_NOTADB || e.getErrorCode() == SQLITE_CORRUPT;
}

// Being noreturn, it can end the catch blocks of InTransaction and Reading, which otherwise have
// to return a value.
[[noreturn]] void Raise(const SQLite::Exception& e) {
  if (IsDamage(e)) throw DamagedStore(Damage::NotADatabase, e.what());
  throw StoreError(e.what());
}

// Runs work in one transaction that takes the write lock at once, so that two editors never
// both read and then both write; a failure rolls it back whole.
template <typename Work>
auto InTransaction(SQLite::Database& db, Work&& work) {
  // An exception destroys transaction uncommitted, which rolls it back. A StoreError thrown by
  // work is no SQLite::Exception, so it passes this catch unchanged, with the same rollback. Calls
  // must not nest, since SQLite refuses to begin a transaction inside another: work uses helpers
  // such as MoveMarks that rely on the caller's transaction, not ChangeOnce.
  try {
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      transaction.commit();
    } else {
      // Held back until the commit has succeeded, so that a caller never gets, say, the id of a
      // set list that was rolled back.
      auto result = work();
      transaction.commit();
      return result;
    }
  } catch (const SQLite::Exception& e) {
    Raise(e);
  }
}

// One statement with its values bound in order, as a change of its own.
template <typename... Values>
void ChangeOnce(SQLite::Database& db, const char* sql, const Values&... values) {
  // A statement that matches no row still succeeds, so removing an absent tag or renaming an
  // unknown set list changes nothing and raises nothing.
  InTransaction(db, [&] {
    SQLite::Statement q(db, sql);
    SQLite::bind(q, values...);
    q.exec();
  });
}

// Opens no transaction and so takes no write lock. Where work runs several statements, another
// editor may write between them, and each must cope with what the other saw.
template <typename Work>
auto Reading(Work&& work) {
  try {
    return work();
  } catch (const SQLite::Exception& e) {
    Raise(e);
  }
}

// One space parts the names, so a name must hold no whitespace to come back whole from
// SplitBlocks: "Comp" and "Amp" are stored as "Comp Amp". No blocks give an empty text, which
// splits into an empty list again.
std::string JoinBlocks(const std::vector<std::string>& blocks) {
  std::string out;
  for (const std::string& b : blocks) {
    if (!out.empty()) out += ' ';
    out += b;
  }
  return out;
}

std::vector<std::string> SplitBlocks(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// Each problem becomes its byte, a tab, its text and a newline, as in "12", tab, "bad value". The
// text may hold tabs, since SplitProblems cuts at the first one, but a newline in it would end the
// record early.
std::string JoinProblems(const std::vector<device::BankProblem>& problems) {
  std::string out;
  for (const device::BankProblem& p : problems) {
    out += std::to_string(p.byte);
    out += '\t';
    out += p.text;
    out += '\n';
  }
  return out;
}

std::vector<device::BankProblem> SplitProblems(const std::string& text) {
  std::vector<device::BankProblem> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A line without a tab is no record and is passed over. The number parse stops at the tab by
    // itself, so the line need not be cut first.
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    out.push_back({static_cast<std::size_t>(std::strtoull(line.c_str(), nullptr, 10)), line.substr(tab + 1)});
  }
  return out;
}

// The folders as Scan writes them into paths: normal, with one slash after each.
std::vector<std::string> Prefixes(const std::vector<std::string>& folders) {
  std::vector<std::string> prefixes;
  for (const std::string& folder : folders) {
    // Normalizing is by text alone and does not touch the disk: "/music/old/../patches" becomes
    // "/music/patches/". A folder already ending in a slash gets no second one.
    std::string f = fs::path(folder).lexically_normal().string();
    if (f.empty() || f.back() != '/') f += '/';
    prefixes.push_back(std::move(f));
  }
  return prefixes;
}

// The slash that ends each prefix keeps sibling folders apart: "/music/a/" takes in "/music/a/x"
// but not "/music/ab/x". The size test leaves out the folder itself.
bool Under(const std::string& path, const std::vector<std::string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const std::string& p) { return path.size() > p.size() && path.compare(0, p.size(), p) == 0; });
}

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  // The stamp is UTC and 15 characters long, as in 20261221-130501, so it fits with its closing
  // zero.
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
  return buffer;
}

const char* DamageWord(Damage damage) { return damage == Damage::NewerSchema ? "newer-schema" : "damaged"; }

// Moves the database and its -wal and -shm files aside under one free name; never replaces
// a file there. Returns the database's new path.
std::string MoveAside(const std::string& path, Damage damage) {
  const std::string base = path + "." + DamageWord(damage) + "-" + Stamp();
  // The first try has no number and the next ones end in -2, -3 and so on, for databases moved
  // aside within the same second. Only a name already taken leads to another try; a different
  // error, or the thousandth taken name, raises StoreError.
  for (int n = 1;; ++n) {
    std::string target = n == 1 ? base : base + "-" + std::to_string(n);
    if (!RenameNoReplace(path, target)) {
      if (errno == EEXIST && n < 1000) continue;
      throw StoreError("cannot move " + path + " aside: " + std::strerror(errno));
    }
    // The -wal file can hold commits not yet in the main file, so it goes along under the new
    // name, where SQLite looks for it. The database moves first, as its rename is what settles the
    // free name.
    for (const char* side : {"-wal", "-shm"}) (void)RenameNoReplace(path + side, target + side);  // absent is fine
    return target;
  }
}

}  // namespace

Store::Store(const std::string& path) {
  // Must come before the first SQLite call, since the sqlite3_* functions are forwarded to the
  // library loaded here.
  if (const std::string& unloaded = LoadSqlite(); !unloaded.empty()) throw StoreError(unloaded);
  try {
    db_ = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
    // Garbage shows at the first read: "file is not a database".
    const int version = db_->execAndGet("PRAGMA user_version").getInt();
    // Checked before anything is written, so a database from a later editor keeps its contents and
    // its journal mode. DamagedStore is not a SQLite::Exception and leaves the constructor past
    // the catch below.
    if (version > kSchemaVersion)
      throw DamagedStore(Damage::NewerSchema, "its schema " + std::to_string(version) +
                                                  " is newer than this editor's " + std::to_string(kSchemaVersion));
    // A database just made reads as version 0 and has nothing in it to check.
    if (version > 0) {
      std::string integrity = db_->execAndGet("PRAGMA integrity_check").getString();
      if (integrity != "ok") {
        // Its first fault, on one line, is enough to say why.
        std::replace(integrity.begin(), integrity.end(), '\n', ' ');
        // The text ends up in the message shown to the user, so it is kept short.
        if (integrity.size() > 200) integrity.resize(200);
        throw DamagedStore(Damage::FailedIntegrity, "its integrity check fails: " + integrity);
      }
    }
    // SQLite answers with the mode now in force, which may be the old one without any error, so
    // the answer itself is compared.
    const std::string mode = db_->execAndGet("PRAGMA journal_mode=WAL").getString();
    if (mode != "wal") throw StoreError("it cannot be put in WAL mode (" + mode + ")");
    // This is a setting of the connection, not of the file. Without it ON DELETE CASCADE would not
    // run, and deleted files would leave their patches rows behind. SQLite ignores it inside a
    // transaction, so it has to come before Migrate.
    db_->exec("PRAGMA foreign_keys=ON");
    // The database is read whole once a start (the cache) and then changed a row at a time; the
    // system keeps its file's pages anyway, so a page cache of 1 MiB (half SQLite's default) is
    // enough, and the rest stays free while the library is open.
    db_->exec("PRAGMA cache_size=-1024");
    Migrate();
  } catch (const SQLite::Exception& e) {
    if (IsDamage(e)) throw DamagedStore(Damage::NotADatabase, e.what());
    throw StoreError(e.what());
  }
}

// Defined here because the header only declares SQLite::Database, and unique_ptr needs the whole
// type to delete it.
Store::~Store() = default;

void Store::Migrate() {
  InTransaction(*db_, [&] {
    // Read again under the write lock: another editor may have migrated in between.
    int version = db_->execAndGet("PRAGMA user_version").getInt();
    if (version > kSchemaVersion) throw DamagedStore(Damage::NewerSchema, "its schema is newer than this editor's");
    // The entry at version is the step out of that version: a database at 1 runs entries 1 and 2,
    // and one at 3 runs none.
    for (; version < kSchemaVersion; ++version) db_->exec(kMigrations[version]);
    db_->exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
  });
}

int Store::SchemaVersion() const {
  return Reading([&] { return db_->execAndGet("PRAGMA user_version").getInt(); });
}

std::vector<std::string> Store::Folders() const {
  return Reading([&] {
    std::vector<std::string> folders;
    SQLite::Statement q(*db_, "SELECT path FROM folders ORDER BY path");
    while (q.executeStep()) folders.push_back(q.getColumn(0).getString());
    return folders;
  });
}

void Store::AddFolder(const std::string& folder) {
  ChangeOnce(*db_, "INSERT OR IGNORE INTO folders(path) VALUES(?)", folder);
}

// The match is exact, with no normalizing, so folder must be the text that was stored. Only the
// folder's own row goes; tags and cached files under it are left.
void Store::RemoveFolder(const std::string& folder) { ChangeOnce(*db_, "DELETE FROM folders WHERE path = ?", folder); }

// The key is path, number and tag together, so a second add of the same tag is ignored. The patch
// needs no row in files and can be tagged before a scan has recorded it.
void Store::AddTag(const PatchRef& patch, const std::string& tag) {
  ChangeOnce(*db_, "INSERT OR IGNORE INTO tags(path, number, tag) VALUES(?, ?, ?)", patch.path, patch.number, tag);
}

void Store::RemoveTag(const PatchRef& patch, const std::string& tag) {
  ChangeOnce(*db_, "DELETE FROM tags WHERE path = ? AND number = ? AND tag = ?", patch.path, patch.number, tag);
}

std::vector<std::string> Store::Tags(const PatchRef& patch) const {
  return Reading([&] {
    std::vector<std::string> tags;
    SQLite::Statement q(*db_, "SELECT tag FROM tags WHERE path = ? AND number = ? ORDER BY tag");
    q.bind(1, patch.path);
    q.bind(2, patch.number);
    while (q.executeStep()) tags.push_back(q.getColumn(0).getString());
    return tags;
  });
}

std::map<PatchRef, std::vector<std::string>> Store::AllTags() const {
  return Reading([&] {
    std::map<PatchRef, std::vector<std::string>> tags;
    SQLite::Statement q(*db_, "SELECT path, number, tag FROM tags ORDER BY path, number, tag");
    // An entry is made at a patch's first tag, so a patch without tags has no key here. The row
    // order leaves each list sorted by tag, as Tags gives it.
    while (q.executeStep())
      tags[{q.getColumn(0).getString(), q.getColumn(1).getInt()}].push_back(q.getColumn(2).getString());
    return tags;
  });
}

void Store::SetFavourite(const PatchRef& patch, bool favourite) {
  // Both statements take path and then number, so one set of values serves either. Setting or
  // clearing a mark twice is harmless.
  ChangeOnce(*db_,
             favourite ? "INSERT OR IGNORE INTO favourites(path, number) VALUES(?, ?)"
                       : "DELETE FROM favourites WHERE path = ? AND number = ?",
             patch.path, patch.number);
}

std::set<PatchRef> Store::Favourites() const {
  return Reading([&] {
    std::set<PatchRef> favourites;
    SQLite::Statement q(*db_, "SELECT path, number FROM favourites");
    while (q.executeStep()) favourites.insert({q.getColumn(0).getString(), q.getColumn(1).getInt()});
    return favourites;
  });
}

std::int64_t Store::CreateSetList(const std::string& name) {
  return InTransaction(*db_, [&] {
    SQLite::Statement q(*db_, "INSERT INTO set_lists(name) VALUES(?)");
    q.bind(1, name);
    q.exec();
    // Read inside the transaction, straight after the insert, so it is this row's id. A name
    // already in use breaks the UNIQUE rule at exec and comes out as StoreError.
    return db_->getLastInsertRowid();
  });
}

void Store::RenameSetList(std::int64_t id, const std::string& name) {
  ChangeOnce(*db_, "UPDATE set_lists SET name = ? WHERE id = ?", name, id);
}

// The list's items go with it through the cascade.
void Store::DeleteSetList(std::int64_t id) { ChangeOnce(*db_, "DELETE FROM set_lists WHERE id = ?", id); }

std::vector<SetList> Store::SetLists() const {
  return Reading([&] {
    std::vector<SetList> lists;
    SQLite::Statement q(*db_, "SELECT id, name FROM set_lists ORDER BY name, id");
    while (q.executeStep()) lists.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getString()});
    return lists;
  });
}

namespace {

// An index into the result is also the stored position, since appending and rewriting leave no
// gaps. An unknown id gives an empty list, not an error.
std::vector<PatchRef> ItemsOf(SQLite::Database& db, std::int64_t id) {
  std::vector<PatchRef> items;
  SQLite::Statement q(db, "SELECT path, number FROM set_list_items WHERE set_list = ? ORDER BY position");
  q.bind(1, id);
  while (q.executeStep()) items.push_back({q.getColumn(0).getString(), q.getColumn(1).getInt()});
  return items;
}

// Positions are kept 0 to n - 1: the list is written again whole, within the caller's transaction.
void WriteItems(SQLite::Database& db, std::int64_t id, const std::vector<PatchRef>& items) {
  // The old rows must go first: position is part of the primary key, so the new rows would collide
  // with them.
  SQLite::Statement clear(db, "DELETE FROM set_list_items WHERE set_list = ?");
  clear.bind(1, id);
  clear.exec();
  SQLite::Statement insert(db, "INSERT INTO set_list_items(set_list, position, path, number) VALUES(?, ?, ?, ?)");
  for (std::size_t i = 0; i < items.size(); ++i) {
    insert.bind(1, id);
    insert.bind(2, static_cast<std::int64_t>(i));
    insert.bind(3, items[i].path);
    insert.bind(4, items[i].number);
    insert.exec();
    // SQLite refuses new values on a statement that has run and was not reset.
    insert.reset();
  }
}

// Gives a clear message where the foreign key would otherwise fail the insert with SQLite's own
// words.
void RequireSetList(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement q(db, "SELECT 1 FROM set_lists WHERE id = ?");
  q.bind(1, id);
  if (!q.executeStep()) throw StoreError("no set list " + std::to_string(id));
}

// The tags, favourite marks and set-list places of every patch of the file at from go to the
// file at to, within the caller's transaction; marks to already has stay.
void MoveMarks(SQLite::Database& db, const std::string& from, const std::string& to) {
  // Each UPDATE OR IGNORE skips rows that to already has, and the DELETE after it clears those
  // left behind, so the order matters. With "live" and "loud" at from and "live" at to, "loud"
  // moves and the spare "live" is deleted. Set-list items need no such pair: path is not in their
  // key, so a move cannot collide.
  for (const char* sql :
       {"UPDATE OR IGNORE tags SET path = ?2 WHERE path = ?1", "DELETE FROM tags WHERE path = ?1",
        "UPDATE OR IGNORE favourites SET path = ?2 WHERE path = ?1", "DELETE FROM favourites WHERE path = ?1",
        "UPDATE set_list_items SET path = ?2 WHERE path = ?1"}) {
    SQLite::Statement q(db, sql);
    q.bind(1, from);
    // The DELETE statements have one parameter, and binding a second would raise an error.
    if (q.getBindParameterCount() > 1) q.bind(2, to);
    q.exec();
  }
}

}  // namespace

void Store::FollowFile(const std::string& from, const std::string& to) {
  InTransaction(*db_, [&] {
    MoveMarks(*db_, from, to);
    // Its cached rows go; the file is read again under its new name.
    SQLite::Statement drop(*db_, "DELETE FROM files WHERE path = ?");
    drop.bind(1, from);
    drop.exec();
  });
}

std::vector<PatchRef> Store::SetListItems(std::int64_t id) const {
  return Reading([&] { return ItemsOf(*db_, id); });
}

void Store::AppendToSetList(std::int64_t id, const PatchRef& patch) {
  InTransaction(*db_, [&] {
    RequireSetList(*db_, id);
    // MAX over no rows is NULL, so COALESCE starts an empty list at 0; a list with positions 0 to
    // 2 gets 3. The aggregate gives one row even for an empty list, so exactly one item is
    // inserted.
    SQLite::Statement q(*db_,
                        "INSERT INTO set_list_items(set_list, position, path, number) "
                        "SELECT ?1, COALESCE(MAX(position) + 1, 0), ?2, ?3 FROM set_list_items WHERE set_list = ?1");
    q.bind(1, id);
    q.bind(2, patch.path);
    q.bind(3, patch.number);
    q.exec();
  });
}

void Store::RemoveFromSetList(std::int64_t id, std::size_t position) {
  InTransaction(*db_, [&] {
    std::vector<PatchRef> items = ItemsOf(*db_, id);
    // Positions count from 0 but the message counts from 1: position 3 in a list of three is
    // reported as place 4. An unknown set list has no items, so it fails here too.
    if (position >= items.size()) throw StoreError("no place " + std::to_string(position + 1) + " in the set list");
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
    WriteItems(*db_, id, items);
  });
}

void Store::MoveInSetList(std::int64_t id, std::size_t from, std::size_t to) {
  InTransaction(*db_, [&] {
    std::vector<PatchRef> items = ItemsOf(*db_, id);
    if (from >= items.size() || to >= items.size())
      throw StoreError("no place " + std::to_string(std::max(from, to) + 1) + " in the set list");
    PatchRef moved = items[from];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
    // The index to is the place in the finished list, which holds because the item is taken out
    // first. In A B C, moving 0 to 2 leaves B C and then gives B C A; moving 2 to 0 gives C A B.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    WriteItems(*db_, id, items);
  });
}

ScanCache Store::LoadCache() const {
  return Reading([&] {
    ScanCache cache;
    SQLite::Statement files(*db_, "SELECT path, size, mtime_ns, hash, bank FROM files");
    while (files.executeStep()) {
      FileEntry file;
      file.path = files.getColumn(0).getString();
      file.size = files.getColumn(1).getInt64();
      file.mtimeNs = files.getColumn(2).getInt64();
      // SQLite integers are signed, so a hash with its top bit set is stored as a negative number;
      // the cast brings back the same 64 bits.
      file.hash = static_cast<std::uint64_t>(files.getColumn(3).getInt64());
      file.bank = files.getColumn(4).getInt() != 0;
      cache.emplace(file.path, std::move(file));
    }
    SQLite::Statement patches(*db_,
                              "SELECT path, number, name, pre_amp, blocks_on, openable, problems FROM patches "
                              "ORDER BY path, number");
    while (patches.executeStep()) {
      const auto file = cache.find(patches.getColumn(0).getString());
      // Files and patches are read by two statements, so another editor may have added a file in
      // between; its patches are passed over.
      if (file == cache.end()) continue;
      PatchEntry patch;
      patch.number = patches.getColumn(1).getInt();
      patch.summary.name = patches.getColumn(2).getString();
      patch.summary.preAmp = patches.getColumn(3).getString();
      patch.summary.blocksOn = SplitBlocks(patches.getColumn(4).getString());
      patch.summary.openable = patches.getColumn(5).getInt() != 0;
      patch.problems = SplitProblems(patches.getColumn(6).getString());
      file->second.patches.push_back(std::move(patch));
    }
    // A file row whose patches are missing is no use as a cache: it is read again.
    for (auto it = cache.begin(); it != cache.end();) it = it->second.patches.empty() ? cache.erase(it) : std::next(it);
    return cache;
  });
}

// Works in three passes: it reads the old rows under folders, settles the files that vanished,
// then writes those that are new or changed. One transaction holds them all, so marks and cache
// cannot come apart.
std::vector<std::pair<std::string, std::string>> Store::ApplyScan(const std::vector<std::string>& folders,
                                                                  const std::vector<FileEntry>& files) {
  return InTransaction(*db_, [&] {
    struct Old {
      std::int64_t size;
      std::int64_t mtimeNs;
      std::uint64_t hash;
    };
    std::unordered_map<std::string, Old> old;
    const std::vector<std::string> prefixes = Prefixes(folders);
    {
      SQLite::Statement q(*db_, "SELECT path, size, mtime_ns, hash FROM files");
      while (q.executeStep()) {
        std::string path = q.getColumn(0).getString();
        // Rows outside the scanned folders are left out of old, so their absence from files is not
        // taken for deletion.
        if (Under(path, prefixes))
          old.emplace(std::move(path), Old{q.getColumn(1).getInt64(), q.getColumn(2).getInt64(),
                                           static_cast<std::uint64_t>(q.getColumn(3).getInt64())});
      }
    }
    std::unordered_set<std::string> now;
    // Holds pointers into files, which stays unchanged for the whole call.
    std::unordered_map<std::uint64_t, std::vector<const FileEntry*>> added;  // by content
    for (const FileEntry& f : files) {
      now.insert(f.path);
      if (!old.count(f.path)) added[f.hash].push_back(&f);
    }

    std::vector<std::pair<std::string, std::string>> moves;
    for (const auto& [path, was] : old) {
      if (now.count(path)) continue;
      const auto match = added.find(was.hash);
      // Marks move only when the match is beyond doubt. If a vanished file's content turns up in
      // one new file, they go there; if two new files hold it, they stay under the old path and
      // apply again should that file return. Two vanished files with the same content may both
      // lead to one new file, where MoveMarks merges their marks.
      if (match != added.end() && match->second.size() == 1) {
        const std::string& to = match->second.front()->path;
        MoveMarks(*db_, path, to);
        moves.emplace_back(path, to);
      }
      // The cascade removes the file's patches rows as well.
      SQLite::Statement drop(*db_, "DELETE FROM files WHERE path = ?");
      drop.bind(1, path);
      drop.exec();
    }

    SQLite::Statement upsert(*db_,
                             "INSERT INTO files(path, size, mtime_ns, hash, bank) VALUES(?, ?, ?, ?, ?) "
                             "ON CONFLICT(path) DO UPDATE SET size = excluded.size, mtime_ns = excluded.mtime_ns, "
                             "hash = excluded.hash, bank = excluded.bank");
    SQLite::Statement clear(*db_, "DELETE FROM patches WHERE path = ?");
    SQLite::Statement insert(*db_,
                             "INSERT INTO patches(path, number, name, pre_amp, blocks_on, openable, problems) "
                             "VALUES(?, ?, ?, ?, ?, ?, ?)");
    // The file's row is written before its patches, whose foreign key needs it to exist.
    for (const FileEntry& f : files) {
      const auto was = old.find(f.path);
      // Files with the same size, time and hash keep their rows, so a scan that finds nothing new
      // writes nothing here.
      if (was != old.end() && was->second.size == f.size && was->second.mtimeNs == f.mtimeNs &&
          was->second.hash == f.hash)
        continue;
      upsert.bind(1, f.path);
      upsert.bind(2, f.size);
      upsert.bind(3, f.mtimeNs);
      upsert.bind(4, static_cast<std::int64_t>(f.hash));
      upsert.bind(5, f.bank ? 1 : 0);
      upsert.exec();
      upsert.reset();
      // The new contents may have fewer patches: without this, a file going from 5 patches to 3
      // would keep its old rows 4 and 5.
      clear.bind(1, f.path);
      clear.exec();
      clear.reset();
      for (const PatchEntry& p : f.patches) {
        insert.bind(1, f.path);
        insert.bind(2, p.number);
        insert.bind(3, p.summary.name);
        insert.bind(4, p.summary.preAmp);
        insert.bind(5, JoinBlocks(p.summary.blocksOn));
        insert.bind(6, p.summary.openable ? 1 : 0);
        insert.bind(7, JoinProblems(p.problems));
        insert.exec();
        insert.reset();
      }
    }
    return moves;
  });
}

OpenedStore OpenStore(const std::string& path) {
  OpenedStore opened;
  const std::string folder = fs::path(path).parent_path().string();
  // Replaces any earlier message, so a caller that still needs the old one must save it first.
  const auto workingFromFiles = [&](const std::string& why) {
    opened.store.reset();
    opened.message = "The patch library cannot keep its tags, favourites and set lists in " + folder + " (" + why +
                     "); it works from the files alone for this run.";
  };
  // Without libsqlite3 there is no database to keep, wherever its folder: the files still list.
  if (const std::string& unloaded = LoadSqlite(); !unloaded.empty()) {
    opened.message = "The patch library cannot keep its tags, favourites and set lists (" + unloaded +
                     "); it works from the files alone for this run.";
    return opened;
  }
  std::error_code ec;
  // With ec given, failure is reported rather than thrown, and a folder that is already there is
  // no error.
  fs::create_directories(folder, ec);
  if (ec) {
    workingFromFiles(ec.message());
    return opened;
  }
  try {
    opened.store = std::make_unique<Store>(path);
    return opened;
  } catch (const DamagedStore& damaged) {
    // The failed constructor has already destroyed db_, so the connection is closed before the
    // files are renamed.
    try {
      opened.movedAside = MoveAside(path, damaged.Kind());
    } catch (const StoreError& e) {
      workingFromFiles(e.what());
      return opened;
    }
    opened.message = "The patch library's database could not be used (" + std::string(damaged.what()) +
                     "); it was moved to " + opened.movedAside + " and the library is rebuilt from the files.";
  } catch (const StoreError& e) {
    workingFromFiles(e.what());
    return opened;
  }
  // Tried once only. DamagedStore derives from StoreError, so damage found again also ends in
  // working from the files.
  try {
    opened.store = std::make_unique<Store>(path);
  } catch (const StoreError& e) {
    // Saved so that the user still learns where the old database went, followed by why the new one
    // failed.
    const std::string moved = opened.message;
    workingFromFiles(e.what());
    opened.message = moved + " " + opened.message;
  }
  return opened;
}

std::string DefaultStorePath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    // A null HOME counts as empty, since a string cannot be made from a null pointer. With HOME at
    // /home/u the result is /home/u/.local/share/corvan-editor/library.sqlite3.
    base = std::string(home ? home : "") + "/.local/share";
  }
  return base + "/corvan-editor/library.sqlite3";
}

}  // namespace corvan::library
