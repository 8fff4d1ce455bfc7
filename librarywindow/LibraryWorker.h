// The library's own thread: it owns the database connection and runs the scans, so that the
// window's thread never waits on a disk or on SQLite. Jobs run one at a time, in order; what
// they find goes back to the window through the deliver function.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "library/Scanner.h"
#include "library/Store.h"
#include "librarywindow/LibraryModel.h"

namespace corvan {

// What a scan gives the window: the files, and what the database keeps of them.
struct LibrarySnapshot {
  std::vector<std::string> folders;
  std::vector<std::string> directories;  // the folders and every subfolder, to be watched
  library::ScanResult scan;
  std::vector<LibraryRow> rows;  // what the window lists, made here
  std::map<library::PatchRef, std::vector<std::string>> tags;
  std::set<library::PatchRef> favourites;
  std::vector<library::SetList> setLists;
  std::map<std::int64_t, std::vector<library::PatchRef>> setListItems;
};

class LibraryWorker {
 public:
  // storePath is opened by the first job (the library's first use), not here. deliver runs on
  // the worker's thread and must hand its function to the window's thread.
  LibraryWorker(std::string storePath, std::function<void(std::function<void()>)> deliver);
  // Stops a running scan, lets the other jobs posted run, and waits for the thread.
  ~LibraryWorker();
  LibraryWorker(const LibraryWorker&) = delete;
  LibraryWorker& operator=(const LibraryWorker&) = delete;

  // A job with the store, null when the library works from the files alone this run.
  using Job = std::function<void(library::Store* store)>;
  void Post(Job job);
  // Runs on the window's thread once the worker has run job.
  void Post(Job job, std::function<void()> then);

  // Scans folders (the database's own, with extra added, when folders is empty) with the
  // cache, records the scan and delivers what the window lists. progress is set to the files
  // done. A newer scan asked for meanwhile stops this one.
  void Scan(std::vector<std::string> add, std::function<void(LibrarySnapshot)> done);

  // Removes a folder from the library (its files leave the list at the next scan).
  void RemoveFolder(std::string folder);

  // Gives the system back the memory that the data of a scan just shown leaves free (its files
  // and the cache it was made from, many megabytes for a large library, which the allocator
  // would otherwise keep between the rows for as long as the editor runs).
  void ReleaseFreedMemory();

  // Files done by the running scan, for the window's progress.
  std::size_t Progress() const { return progress_.load(std::memory_order_relaxed); }
  // Where the database was opened, and the one message for the user about it.
  std::function<void(const std::string& message)> OnStoreMessage;

 private:
  void Run();
  bool Ending();
  library::Store* StoreForJob();

  std::string storePath_;
  std::function<void(std::function<void()>)> deliver_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool ending_ = false;
  std::atomic<bool> stopScan_{false};
  std::atomic<int> scansAsked_{0};
  std::atomic<std::size_t> progress_{0};
  // The worker thread's own.
  bool storeTried_ = false;
  std::unique_ptr<library::Store> store_;
  std::vector<std::string> memoryFolders_;  // without a database
  library::ScanCache memoryCache_;
  std::thread thread_;
};

}  // namespace corvan
