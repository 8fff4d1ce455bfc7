#include "librarywindow/LibraryWorker.h"

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "device/PatchCheck.h"

namespace corvan {

LibraryWorker::LibraryWorker(std::string storePath, std::function<void(std::function<void()>)> deliver)
    : storePath_(std::move(storePath)), deliver_(std::move(deliver)), thread_([this] { Run(); }) {}

LibraryWorker::~LibraryWorker() {
  // The changes posted last (a tag typed just before the editor closes) are still written; a
  // scan running or waiting is left, as its rows have no window to go to.
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  stopScan_ = true;
  wake_.notify_all();
  thread_.join();
}

void LibraryWorker::ReleaseFreedMemory() {
#ifdef __GLIBC__
  Post([](library::Store*) { malloc_trim(0); });
#endif
}

bool LibraryWorker::Ending() {
  const std::lock_guard lock(mutex_);
  return ending_;
}

void LibraryWorker::Post(Job job) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void LibraryWorker::Post(Job job, std::function<void()> then) {
  Post([this, job = std::move(job), then = std::move(then)](library::Store* store) {
    job(store);
    deliver_(then);
  });
}

void LibraryWorker::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    try {
      job(StoreForJob());
    } catch (const std::exception& error) {
      // A change the database refuses (it went read-only, another editor holds it too long)
      // is told once; the files stay listed.
      const std::string text = error.what();
      deliver_([this, text] {
        if (OnStoreMessage) OnStoreMessage(text);
      });
    }
  }
  store_.reset();
}

library::Store* LibraryWorker::StoreForJob() {
  if (!storeTried_) {
    storeTried_ = true;
    library::OpenedStore opened = library::OpenStore(storePath_);
    store_ = std::move(opened.store);
    if (!opened.message.empty())
      deliver_([this, message = opened.message] {
        if (OnStoreMessage) OnStoreMessage(message);
      });
  }
  return store_.get();
}

void LibraryWorker::RemoveFolder(std::string folder) {
  Post([this, folder = std::move(folder)](library::Store* store) {
    std::erase(memoryFolders_, folder);
    if (store) store->RemoveFolder(folder);
  });
}

void LibraryWorker::Scan(std::vector<std::string> add, std::function<void(LibrarySnapshot)> done) {
  const int asked = ++scansAsked_;
  stopScan_ = true;
  Post([this, add = std::move(add), done = std::move(done), asked](library::Store* store) {
    // The folders added are the user's change, kept whatever becomes of the scan.
    for (const std::string& folder : add) {
      if (store) store->AddFolder(folder);
      if (std::find(memoryFolders_.begin(), memoryFolders_.end(), folder) == memoryFolders_.end())
        memoryFolders_.push_back(folder);
    }
    // Only the newest scan asked for runs to its end, and none once the window goes.
    if (asked != scansAsked_.load() || Ending()) return;
    stopScan_ = false;
    if (Ending()) return;
    LibrarySnapshot snapshot;
    snapshot.folders = store ? store->Folders() : memoryFolders_;
    const library::ScanCache cache = store ? store->LoadCache() : memoryCache_;
    library::ScanOptions options;
    options.check = [](const PatchImage& image) { return device::CheckPatch(image, kPatchSize); };
    options.stop = &stopScan_;
    progress_ = 0;
    options.progress = [this](std::size_t files) { progress_.store(files, std::memory_order_relaxed); };
    snapshot.scan = library::Scan(snapshot.folders, cache, options);
    if (snapshot.scan.stopped) return;
    for (const std::string& folder : snapshot.folders) {
      snapshot.directories.push_back(folder);
      std::error_code error;
      // Links to folders are not followed, as the scan does not follow them.
      for (std::filesystem::recursive_directory_iterator
               it(folder, std::filesystem::directory_options::skip_permission_denied, error),
           end;
           !error && it != end; it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error)) snapshot.directories.push_back(it->path().string());
    }
    if (store) {
      store->ApplyScan(snapshot.folders, snapshot.scan.files);
      snapshot.tags = store->AllTags();
      snapshot.favourites = store->Favourites();
      snapshot.setLists = store->SetLists();
      for (const library::SetList& list : snapshot.setLists)
        snapshot.setListItems[list.id] = store->SetListItems(list.id);
    } else {
      memoryCache_.clear();
      for (const library::FileEntry& file : snapshot.scan.files) memoryCache_[file.path] = file;
    }
    snapshot.rows = LibraryModel::MakeRows(snapshot.scan.files, snapshot.tags, snapshot.favourites);
    // A scan asked for meanwhile lists what this one found too, and more: this one would only
    // show the window an older list for a moment.
    if (asked != scansAsked_.load()) return;
    deliver_([done, snapshot = std::move(snapshot)]() mutable { done(std::move(snapshot)); });
  });
}

}  // namespace corvan
