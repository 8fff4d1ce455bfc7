// The library's database: what the files cannot hold (tags, favourites, set lists, the
// library's folders) and a cache of what the rows show, so that thousands of files list at
// once. SQLite in WAL mode, a versioned schema migrated on open, each change in a transaction.
// The files stay the truth: a damaged database is moved aside and the cache rebuilt from them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "library/Scanner.h"

namespace SQLite {
class Database;
}

namespace corvan::library {

// A patch of the library: a file's path and its group number (1 for a file of one patch).
struct PatchRef {
  std::string path;
  int number = 1;

  bool operator==(const PatchRef&) const = default;
  bool operator<(const PatchRef& other) const { return path != other.path ? path < other.path : number < other.number; }
};

struct SetList {
  std::int64_t id;
  std::string name;

  bool operator==(const SetList&) const = default;
};

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why a database file cannot be used as it is and is moved aside.
enum class Damage : std::uint8_t {
  NotADatabase,     // garbage, or a file of another kind
  FailedIntegrity,  // SQLite's integrity check finds a fault
  NewerSchema,      // written by a later version of the editor
};

class DamagedStore : public StoreError {
 public:
  DamagedStore(Damage damage, const std::string& what) : StoreError(what), damage_(damage) {}
  Damage Kind() const { return damage_; }

 private:
  Damage damage_;
};

class Store {
 public:
  static constexpr int kSchemaVersion = 3;

  // Opens the database at path, made where there is none, and migrates it. Raises DamagedStore
  // for a file that cannot be used as it is, StoreError where it cannot be opened or written
  // or libsqlite3 cannot be loaded.
  explicit Store(const std::string& path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  int SchemaVersion() const;

  std::vector<std::string> Folders() const;
  void AddFolder(const std::string& folder);
  void RemoveFolder(const std::string& folder);

  void AddTag(const PatchRef& patch, const std::string& tag);
  void RemoveTag(const PatchRef& patch, const std::string& tag);
  std::vector<std::string> Tags(const PatchRef& patch) const;
  std::map<PatchRef, std::vector<std::string>> AllTags() const;

  void SetFavourite(const PatchRef& patch, bool favourite);
  std::set<PatchRef> Favourites() const;

  // Set lists: named, ordered; the same patch may stand in one twice. Names are unique
  // (StoreError otherwise).
  std::int64_t CreateSetList(const std::string& name);
  void RenameSetList(std::int64_t id, const std::string& name);
  void DeleteSetList(std::int64_t id);
  std::vector<SetList> SetLists() const;
  std::vector<PatchRef> SetListItems(std::int64_t id) const;
  void AppendToSetList(std::int64_t id, const PatchRef& patch);
  void RemoveFromSetList(std::int64_t id, std::size_t position);
  // The item at from goes to position to, the others keeping their order (a drag).
  void MoveInSetList(std::int64_t id, std::size_t from, std::size_t to);

  // A file renamed or moved by the editor: the tags, favourite marks and set-list places of its
  // patches (every patch of a bank) go with it, and its cached rows are dropped.
  void FollowFile(const std::string& from, const std::string& to);

  // The cached rows of every file, for Scan.
  ScanCache LoadCache() const;

  // Records a scan of folders: their files' rows become these. A file that vanished takes its
  // tags, favourite marks and set-list places to the one new file with its content, where
  // exactly one has it; otherwise they stay with its path. Returns the moves followed (old
  // path, new path).
  std::vector<std::pair<std::string, std::string>> ApplyScan(const std::vector<std::string>& folders,
                                                             const std::vector<FileEntry>& files);

 private:
  void Migrate();

  std::unique_ptr<SQLite::Database> db_;
};

struct OpenedStore {
  std::unique_ptr<Store> store;  // none when the library works from the files alone this run
  std::string message;           // for the user, once; empty when all went well
  std::string movedAside;        // where a damaged database now is
};

// Opens the store at path, making its folder. A damaged database is moved aside beside it
// ("library.sqlite3.damaged-20261221-130501", ".newer-schema-..."; its -wal and -shm with it),
// never deleted, and a new one made; a folder that cannot be written, or a libsqlite3 that
// cannot be loaded, gives no store and the message that says so.
OpenedStore OpenStore(const std::string& path);

// $XDG_DATA_HOME/corvan-editor/library.sqlite3, or ~/.local/share/... where that is unset or
// not an absolute path.
std::string DefaultStorePath();

}  // namespace corvan::library
