/*
 * Shows the library's patches in a searchable table beside its folders and set lists, and
 * auditions what the user chooses in either list. A scan runs in the worker and comes back as a
 * snapshot to ScanDone, which replaces rows, set lists and watched folders together. Most edits
 * change the window's own data first and are then posted to the worker's Store, which is null when
 * the database is not open; creating and renaming a set list go to the Store first. restoring_
 * marks selection changes made by the code itself, so that SelectionMoved does not audition them.
 */
#include "librarywindow/LibraryWindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "device/BlockCopy.h"
#include "librarywindow/LibraryWorker.h"

namespace corvan {

namespace {

// Paths are the system's bytes, so they are decoded as file names; fromStdString would take them
// for UTF-8.
QString Shown(const std::string& systemPath) { return QFile::decodeName(QByteArray::fromStdString(systemPath)); }

// How soon after the last change in a watched folder the library looks again: a git checkout
// or a copy of many files is one rescan, and a change still shows within a second.
constexpr int kWatchDebounceMs = 250;
// A scan that takes longer than this shows its progress.
constexpr int kSlowScanMs = 500;
// How often a waiting selection asks the output whether the patch before it has left.
constexpr int kAuditionPollMs = 2;

// The library's list: the first Down (or Up) with no row selected selects the first row, as a
// guitarist expects of a list just opened; the toolkit would take the row it made current on
// focus and move past it.
class LibraryView : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  // Selecting the row and making it current reaches SelectionMoved like a user's own move, so the
  // first row is auditioned too. With a modifier held, a selection present or no rows to show, the
  // toolkit's own handling applies.
  void keyPressEvent(QKeyEvent* event) override {
    const bool move = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (move && event->modifiers() == Qt::NoModifier && selectionModel() && !selectionModel()->hasSelection() &&
        model() && model()->rowCount() > 0) {
      const QModelIndex first = model()->index(0, 0);
      selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      event->accept();
      return;
    }
    QTableView::keyPressEvent(event);
  }
};

// The set list's items: Page Down and Page Up step one item (each step an audition), and a
// drag moves an item, told to the window so that the database keeps the order.
class SetListSteps : public QListWidget {
 public:
  SetListSteps(std::function<void(int)> step, std::function<void(int, int)> moved)
      : step_(std::move(step)), moved_(std::move(moved)) {
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    // The event ends here, because step_ moves the current row itself; passing the key on as well
    // would move it twice. Keys with a modifier go to the toolkit.
    if (event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_PageDown || key == Qt::Key_PageUp || key == Qt::Key_Down || key == Qt::Key_Up)) {
      step_(key == Qt::Key_PageDown || key == Qt::Key_Down ? 1 : -1);
      event->accept();
      return;
    }
    QListWidget::keyPressEvent(event);
  }
  void dropEvent(QDropEvent* event) override {
    // The current row is read before and after the base class moves the item: 1 and then 3 means
    // that the item now stands at 3. moved_ comes last because it leads to MoveInSetList, which
    // builds the items anew. A drop that changes nothing is not reported.
    const int from = currentRow();
    QListWidget::dropEvent(event);
    const int to = currentRow();
    if (from >= 0 && to >= 0 && from != to) moved_(from, to);
  }

 private:
  std::function<void(int)> step_;
  std::function<void(int, int)> moved_;
};

// "live, lead,,live" gives "lead" and "live": empty parts go, blanks around a word go, a repeated
// word is taken once, and the rest is sorted. A text without words gives an empty list, which
// SetTagsOfSelection takes as removing the tags.
std::vector<std::string> TagWords(const QString& text) {
  std::vector<std::string> words;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const std::string word = part.trimmed().toStdString();
    if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
  }
  std::sort(words.begin(), words.end());
  return words;
}

}  // namespace

// The audition's two functions look into hooks_ at each call, so a hook left null is allowed:
// without outputFree the output counts as free, and without open a choice does nothing. The
// constructor asks for no scan itself; rows come with the first Rescan or AddFolder.
LibraryWindow::LibraryWindow(std::string storePath, LibraryHooks hooks, QWidget* parent)
    : LibraryPanel(parent, Qt::Window),
      hooks_(std::move(hooks)),
      audition_([this] { return !hooks_.outputFree || hooks_.outputFree(); },
                [this](const library::PatchRef& patch) {
                  if (hooks_.open) hooks_.open(patch);
                }) {
  setObjectName(QStringLiteral("PatchLibrary"));
  setWindowTitle(QStringLiteral("Patch Library"));
  // The worker hands its results to this window's thread; a result for a window already gone
  // is dropped by the toolkit.
  QPointer<LibraryWindow> self(this);
  worker_ = std::make_unique<LibraryWorker>(std::move(storePath), [self](std::function<void()> fn) {
    if (self) QMetaObject::invokeMethod(self.data(), std::move(fn), Qt::QueuedConnection);
  });
  worker_->OnStoreMessage = [this](const std::string& message) { Tell(QString::fromStdString(message)); };
  Build();
}

LibraryWindow::~LibraryWindow() {
  // The thread ends before the model and the view it reports to.
  worker_.reset();
}

void LibraryWindow::Build() {
  filter_.setSourceModel(&model_);
  filter_.setSortRole(LibraryModel::kSortRole);
  filter_.setSortCaseSensitivity(Qt::CaseInsensitive);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("LibrarySearch"));
  search_->setPlaceholderText(QStringLiteral("Search name, file, tag or pre-amp; \"fav\" for favourites"));
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { filter_.SetQuery(text); });
  // Ctrl+F finds, as everywhere on the desktop; Enter goes on to the rows found.
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
  });
  connect(search_, &QLineEdit::returnPressed, this, [this] { view_->setFocus(Qt::OtherFocusReason); });

  auto* addFolder = new QPushButton(QStringLiteral("Add Folder..."), this);
  addFolder->setObjectName(QStringLiteral("AddFolder"));
  connect(addFolder, &QPushButton::clicked, this, [this] { AskFolder(); });
  auto* removeFolder = new QPushButton(QStringLiteral("Remove Folder..."), this);
  removeFolder->setObjectName(QStringLiteral("RemoveFolder"));
  connect(removeFolder, &QPushButton::clicked, this, [this] { AskRemoveFolder(); });

  view_ = new LibraryView(this);
  view_->setObjectName(QStringLiteral("LibraryRows"));
  view_->setModel(&filter_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setSortingEnabled(true);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
  view_->horizontalHeader()->setStretchLastSection(false);
  view_->horizontalHeader()->setSortIndicatorShown(true);
  view_->sortByColumn(LibraryModel::File, Qt::AscendingOrder);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both signals are needed: a row can become current without being selected, and a row that is
  // current already can become selected. SelectionMoved therefore often runs twice for one move,
  // and AuditionPatch sorts that out.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionMoved(); });
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionMoved(); });

  tags_ = new QLineEdit(this);
  tags_->setObjectName(QStringLiteral("LibraryTags"));
  tags_->setPlaceholderText(QStringLiteral("Tags of the selected rows, comma-separated; Enter sets them"));
  connect(tags_, &QLineEdit::returnPressed, this, [this] { SetTagsOfSelection(tags_->text()); });
  favourite_ = new QCheckBox(QStringLiteral("Favourite"), this);
  favourite_->setObjectName(QStringLiteral("LibraryFavourite"));
  // clicked comes from the user alone, unlike toggled, so ShowCurrentTags can set the box for a
  // new selection without writing a favourite back to the rows. The menu's action uses triggered
  // for the same reason.
  connect(favourite_, &QCheckBox::clicked, this, [this](bool on) { SetFavouriteOfSelection(on); });

  rowsMenu_ = new QMenu(this);
  rowsMenu_->setObjectName(QStringLiteral("LibraryRowsMenu"));
  QAction* favourite = rowsMenu_->addAction(QStringLiteral("Favourite"));
  favourite->setCheckable(true);
  connect(rowsMenu_, &QMenu::aboutToShow, this, [this, favourite] { favourite->setChecked(favourite_->isChecked()); });
  connect(favourite, &QAction::triggered, this, [this](bool on) { SetFavouriteOfSelection(on); });
  QAction* addToSet = rowsMenu_->addAction(QStringLiteral("Add to Set List"));
  connect(addToSet, &QAction::triggered, this, [this] { AddSelectedToSetList(); });
  BuildBlockItems();
  // The file operations of the selected rows go here, after a separator.
  rowsMenu_->addSeparator();
  QWidget* folders = BuildFileOperations();
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { rowsMenu_->popup(view_->viewport()->mapToGlobal(at)); });

  // The set-list panel.
  setLists_ = new QComboBox(this);
  setLists_->setObjectName(QStringLiteral("SetLists"));
  // A newly shown list starts over, so its first step goes to its first or last item. The handler
  // uses setListItems_, which is made just below; the combo box is still empty here, so the signal
  // cannot come before it exists.
  connect(setLists_, &QComboBox::currentIndexChanged, this, [this] {
    stepped_ = false;
    ShowSetListItems();
  });
  setListItems_ =
      new SetListSteps([this](int step) { StepSetList(step); }, [this](int from, int to) { MoveInSetList(from, to); });
  setListItems_->setObjectName(QStringLiteral("SetListItems"));
  // A click or a step is an audition; the row the toolkit makes current when the list takes
  // the focus is not.
  connect(setListItems_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { AuditionSetListItem(setListItems_->row(item)); });
  auto button = [this](const char* text, const char* name, std::function<void()> work) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, std::move(work));
    return b;
  };
  QPushButton* newList = button("&New...", "NewSetList", [this] {
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("New Set List"), QStringLiteral("Name:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok && !name.trimmed().isEmpty()) CreateSetList(name.trimmed());
  });
  QPushButton* renameList = button("Rename...", "RenameSetList", [this] {
    if (!ShownSetList()) return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Rename Set List"), QStringLiteral("Name:"),
                                               QLineEdit::Normal, setLists_->currentText(), &ok);
    if (ok && !name.trimmed().isEmpty()) RenameSetList(name.trimmed());
  });
  QPushButton* deleteList = button("Delete", "DeleteSetList", [this] { DeleteSetList(); });
  QPushButton* addItems = button("&Add Selected", "AddToSetList", [this] { AddSelectedToSetList(); });
  QPushButton* removeItem = button("Remove", "RemoveFromSetList", [this] { RemoveFromSetList(); });

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("LibraryProgress"));
  // A range of 0 to 0 makes the bar a busy sign: the number of files is not known before the scan
  // ends, so the count so far is shown as text.
  progress_->setRange(0, 0);
  progress_->setTextVisible(true);
  progress_->hide();
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("LibraryStatus"));
  status_->setWordWrap(true);

  auto* top = new QHBoxLayout;
  top->addWidget(search_, 1);
  top->addWidget(addFolder);
  top->addWidget(removeFolder);
  auto* rowEdits = new QHBoxLayout;
  auto* tagsLabel = new QLabel(QStringLiteral("&Tags:"), this);
  tagsLabel->setBuddy(tags_);
  rowEdits->addWidget(tagsLabel);
  rowEdits->addWidget(tags_, 1);
  rowEdits->addWidget(favourite_);
  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addLayout(top);
  leftLayout->addWidget(view_, 1);
  leftLayout->addLayout(rowEdits);
  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* setListLabel = new QLabel(QStringLiteral("&Set list (Page Down, Page Up step through it):"), this);
  setListLabel->setBuddy(setListItems_);
  rightLayout->addWidget(setListLabel);
  rightLayout->addWidget(setLists_);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(newList);
  listButtons->addWidget(renameList);
  listButtons->addWidget(deleteList);
  rightLayout->addLayout(listButtons);
  rightLayout->addWidget(setListItems_, 1);
  auto* itemButtons = new QHBoxLayout;
  itemButtons->addWidget(addItems);
  itemButtons->addWidget(removeItem);
  rightLayout->addLayout(itemButtons);
  rightLayout->addWidget(BuildExport());
  auto* split = new QSplitter(this);
  split->addWidget(folders);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 3);
  split->setStretchFactor(2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(BuildKeepRow());
  layout->addWidget(progress_);
  layout->addWidget(status_);
  resize(900, 560);
  // The rows take the keys when the window opens: Down chooses the first.
  view_->setFocus();

  poll_ = new QTimer(this);
  poll_->setInterval(kAuditionPollMs);
  // Runs only while a patch waits: AuditionPatch starts the timer, and the first tick that finds
  // nothing waiting stops it. An idle window therefore does not wake every 2 ms.
  connect(poll_, &QTimer::timeout, this, [this] {
    audition_.Poll();
    if (!audition_.Waiting()) poll_->stop();
  });
  slowScan_ = new QTimer(this);
  slowScan_->setSingleShot(true);
  slowScan_->setInterval(kSlowScanMs);
  progressTick_ = new QTimer(this);
  progressTick_->setInterval(100);
  connect(progressTick_, &QTimer::timeout, this,
          [this] { progress_->setFormat(QStringLiteral("Scanning: %1 files").arg(worker_->Progress())); });
  // A scan asked for while this timer runs starts its 500 ms again. The check of scanning_ keeps
  // the bar from appearing for a scan that has ended, since nothing would hide it until the next
  // one.
  connect(slowScan_, &QTimer::timeout, this, [this] {
    if (!scanning_) return;
    progress_->setFormat(QStringLiteral("Scanning: %1 files").arg(worker_->Progress()));
    progress_->show();
    progressTick_->start();
  });
  debounce_ = new QTimer(this);
  debounce_->setSingleShot(true);
  debounce_->setInterval(kWatchDebounceMs);
  connect(debounce_, &QTimer::timeout, this, [this] { Rescan(); });
  watcher_ = new QFileSystemWatcher(this);
  // start() on a running timer begins its time again, so changes at 0, 100 and 200 ms lead to one
  // rescan at 450 ms.
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { debounce_->start(); });
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { debounce_->start(); });
}

void LibraryWindow::Tell(const QString& text) {
  status_->setText(text);
  if (hooks_.tell) hooks_.tell(text);
}

// stat follows links, so a link to a folder is accepted. A new folder enters folders_ at once, so
// that Remove Folder offers it before the scan is done; the snapshot's list replaces folders_ in
// ScanDone.
void LibraryWindow::AddFolder(const std::string& systemPath) {
  // A mistyped --library is said at once, and kept out of the library for good.
  struct stat status {};
  if (::stat(systemPath.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    Tell(QStringLiteral("%1 is not a folder: nothing was added to the library.").arg(Shown(systemPath)));
    return;
  }
  if (std::find(folders_.begin(), folders_.end(), systemPath) == folders_.end()) folders_.push_back(systemPath);
  scanning_ = true;
  slowScan_->start();
  // The scan carries its own number. With two asked for, the first result comes back with 1 while
  // scansAsked_ is 2, so ScanDone shows its rows but leaves the scan marked as running.
  worker_->Scan({systemPath},
                [this, asked = ++scansAsked_](LibrarySnapshot snapshot) { ScanDone(std::move(snapshot), asked); });
}

// The folder leaves folders_ at once, while its rows stay in the table until a scan's snapshot
// replaces them.
void LibraryWindow::RemoveFolder(const std::string& systemPath) {
  std::erase(folders_, systemPath);
  worker_->RemoveFolder(systemPath);
  Rescan();
}

void LibraryWindow::Rescan() {
  scanning_ = true;
  slowScan_->start();
  worker_->Scan({}, [this, asked = ++scansAsked_](LibrarySnapshot snapshot) { ScanDone(std::move(snapshot), asked); });
}

// The job ignores the Store, so work runs whether the database is open or not. An empty work is
// allowed, for a caller that needs done alone.
void LibraryWindow::AfterPendingWork(std::function<void()> done, std::function<void()> work) {
  worker_->Post(
      [work = std::move(work)](library::Store*) {
        if (work) work();
      },
      std::move(done));
}

void LibraryWindow::ScanDone(LibrarySnapshot snapshot, int asked) {
  // An older scan that ended before a newer one was asked for lists what it found meanwhile;
  // the scan goes on until the newest ends.
  const bool newest = asked == scansAsked_;
  if (newest) {
    scanning_ = false;
    slowScan_->stop();
    progressTick_->stop();
    progress_->hide();
  }
  folders_ = snapshot.folders;
  // The rows the user had stay chosen, found again by their patch; choosing them again is no
  // audition.
  std::optional<library::PatchRef> current;
  // Current row and selection are taken as patches before SetRows, whose reset makes the view
  // forget both and gives the rows new numbers. Each goes through Followed first, as RowOf finds a
  // patch by its exact path and number.
  if (const QModelIndex at = view_->currentIndex(); at.isValid())
    current = Followed(model_.Row(filter_.mapToSource(at).row()).ref);
  std::vector<library::PatchRef> selected = SelectedPatches();
  for (library::PatchRef& ref : selected) ref = Followed(ref);
  if (newest) followed_.clear();
  // Stays set until the set lists are shown: the reset, the selection and the current row all
  // signal SelectionMoved, which would otherwise send a patch to the device after a mere rescan.
  restoring_ = true;
  model_.SetRows(std::move(snapshot.rows));
  QItemSelection again;
  for (const library::PatchRef& ref : selected)
    if (const int row = model_.RowOf(ref); row >= 0) {
      // A row hidden by the search has no index in the filter and drops out of the selection. The
      // others are gathered and selected in one call, so that the view reports one change instead
      // of one for each row.
      const QModelIndex at = filter_.mapFromSource(model_.index(row, 0));
      if (at.isValid()) again.select(at, at);
    }
  view_->selectionModel()->select(again, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // NoUpdate moves the current row alone; another command would disturb the selection just made,
  // which may hold several rows.
  if (current)
    if (const int row = model_.RowOf(*current); row >= 0)
      view_->selectionModel()->setCurrentIndex(filter_.mapFromSource(model_.index(row, 0)),
                                               QItemSelectionModel::NoUpdate);
  // The set lists come after SetRows because their items take the patch names from the model's
  // rows.
  setListNames_ = snapshot.setLists;
  setListItemsById_ = snapshot.setListItems;
  ShowSetList();
  restoring_ = false;
  // SelectionMoved left the tag field alone while restoring_ was set, so it is filled here, from
  // the new rows.
  ShowCurrentTags();
  WatchFolders(snapshot.directories);
  ShowFolderTree(snapshot.folders, snapshot.directories);
  QString line = QStringLiteral("%1 patches in %2 folders").arg(model_.rowCount()).arg(folders_.size());
  if (!snapshot.scan.failures.empty()) {
    const library::ScanFailure& first = snapshot.scan.failures.front();
    line += QStringLiteral("; %1 could not be read (%2: %3)")
                .arg(snapshot.scan.failures.size())
                .arg(Shown(first.path), QString::fromStdString(first.text));
  }
  // A message from Tell stays readable: the count replaces only an empty line or an earlier count,
  // known by its words " patches in ". Changing the wording of the line above means changing this
  // test too.
  if (status_->text().isEmpty() || status_->text().contains(QLatin1String(" patches in "))) status_->setText(line);
  // The snapshot's lists are let go first, so that their memory is part of what the next call can
  // release.
  snapshot = {};
  worker_->ReleaseFreedMemory();
  if (newest) ++scansDone_;
}

// Changes only the difference: with a and b watched and b and c wanted, a is removed, c is added,
// and b stays watched without a gap in which a change could be missed. QFileSystemWatcher warns
// about an empty list, so each call is made only when there is something in it.
void LibraryWindow::WatchFolders(const std::vector<std::string>& directories) {
  QStringList wanted;
  for (const std::string& d : directories) wanted << Shown(d);
  const QStringList watched = watcher_->directories();
  QStringList gone;
  for (const QString& d : watched)
    if (!wanted.contains(d)) gone << d;
  if (!gone.isEmpty()) watcher_->removePaths(gone);
  QStringList added;
  for (const QString& d : wanted)
    if (!watched.contains(d)) added << d;
  if (!added.isEmpty()) watcher_->addPaths(added);
}

// The toolkit promises no order for selected rows, so they are sorted from top to bottom as the
// view shows them; the set list takes them in that order, and the first gives the tag field its
// text. Patches are returned rather than indexes, because an edit can move or hide the rows while
// a caller goes through them.
std::vector<library::PatchRef> LibraryWindow::SelectedPatches() const {
  std::vector<library::PatchRef> refs;
  if (!view_->selectionModel()) return refs;
  QModelIndexList rows = view_->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& at : rows) refs.push_back(model_.Row(filter_.mapToSource(at).row()).ref);
  return refs;
}

// Only a single selected row that is also the current one is auditioned. Extending the selection
// from row 3 to row 4 updates the tags and sends nothing. Between the toolkit's two signals the
// current row and the selection can differ, and that state is passed over as well.
void LibraryWindow::SelectionMoved() {
  if (restoring_) return;
  ShowCurrentTags();
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  const QModelIndex current = view_->currentIndex();
  if (rows.size() != 1 || !current.isValid() || rows.front().row() != current.row()) return;
  AuditionPatch(model_.Row(filter_.mapToSource(current).row()).ref);
}

// After a patch has gone out at once, the second signal finds it in lastSelected_ with nothing
// waiting and ends here. While a patch waits, selecting it again merely replaces it with itself.
// lastSelected_ is set before Select, because Select may call open directly and a signal during
// that call must see the new patch.
void LibraryWindow::AuditionPatch(const library::PatchRef& patch, bool again) {
  // The table tells of one move twice (its current row, its selection).
  if (!again && lastSelected_ == patch && !audition_.Waiting()) return;
  lastSelected_ = patch;
  audition_.Select(patch);
  if (audition_.Waiting()) poll_->start();
}

// The field shows the tags of the topmost selected row, and Enter then gives them to the whole
// selection; the box is checked when every selected row is a favourite. RowOf needs no test for -1
// here, since the patches were just read from the model's rows.
void LibraryWindow::ShowCurrentTags() {
  const std::vector<library::PatchRef> selected = SelectedPatches();
  tags_->setEnabled(!selected.empty());
  favourite_->setEnabled(!selected.empty());
  if (selected.empty()) {
    tags_->clear();
    favourite_->setChecked(false);
    return;
  }
  const LibraryRow& row = model_.Row(model_.RowOf(selected.front()));
  QStringList words;
  for (const std::string& t : row.tags) words << QString::fromStdString(t);
  tags_->setText(words.join(QStringLiteral(", ")));
  favourite_->setChecked(std::all_of(selected.begin(), selected.end(), [this](const library::PatchRef& r) {
    return model_.Row(model_.RowOf(r)).favourite;
  }));
}

void LibraryWindow::SetTagsOfSelection(const QString& text) {
  const std::vector<std::string> words = TagWords(text);
  // The patches are noted before the first change: with "live" in the search field, a row losing
  // that tag can leave the view, and its selection with it, in the middle of the loop.
  const std::vector<library::PatchRef> selected = SelectedPatches();
  for (const library::PatchRef& ref : selected) model_.SetTags(model_.RowOf(ref), words);
  // The job runs later, so it holds copies. With "lead" and "live" stored and "clean" and "live"
  // wanted, it removes "lead" and calls AddTag for both wanted words. Without a Store the new tags
  // last until the next scan replaces the rows.
  worker_->Post([selected, words](library::Store* store) {
    if (!store) return;
    for (const library::PatchRef& ref : selected) {
      for (const std::string& old : store->Tags(ref))
        if (std::find(words.begin(), words.end(), old) == words.end()) store->RemoveTag(ref, old);
      for (const std::string& word : words) store->AddTag(ref, word);
    }
  });
}

void LibraryWindow::SetFavouriteOfSelection(bool favourite) {
  const std::vector<library::PatchRef> selected = SelectedPatches();
  for (const library::PatchRef& ref : selected) model_.SetFavourite(model_.RowOf(ref), favourite);
  // The row menu's action comes here too, so the box has to follow. setChecked does not send
  // clicked, so this cannot call the method again.
  favourite_->setChecked(favourite);
  worker_->Post([selected, favourite](library::Store* store) {
    if (!store) return;
    for (const library::PatchRef& ref : selected) store->SetFavourite(ref, favourite);
  });
}

// The combo box's index is used as an index into setListNames_, so both must keep the same order.
// The range check covers an empty box (-1) and a moment when the names have already been replaced
// by a shorter list.
std::optional<std::int64_t> LibraryWindow::ShownSetList() const {
  const int at = setLists_->currentIndex();
  if (at < 0 || static_cast<std::size_t>(at) >= setListNames_.size()) return std::nullopt;
  return setListNames_[static_cast<std::size_t>(at)].id;
}

void LibraryWindow::ShowSetList() {
  // The shown list's id is taken before clear() loses the index, then looked up among the new
  // entries. If it is not found, the first list is shown, or none if there are no lists.
  const std::optional<std::int64_t> shown = ShownSetList();
  // The old value is put back rather than false: ScanDone calls this with restoring_ already set
  // and needs it to stay so.
  const bool wasRestoring = std::exchange(restoring_, true);
  setLists_->clear();
  int index = -1;
  for (std::size_t i = 0; i < setListNames_.size(); ++i) {
    setLists_->addItem(QString::fromStdString(setListNames_[i].name));
    if (shown && setListNames_[i].id == *shown) index = static_cast<int>(i);
  }
  setLists_->setCurrentIndex(index >= 0 ? index : (setListNames_.empty() ? -1 : 0));
  restoring_ = wasRestoring;
  // The combo box signals only a changed index, so the items are built here in any case, also when
  // the same index shows other contents.
  ShowSetListItems();
}

void LibraryWindow::ShowSetListItems() {
  const bool wasRestoring = std::exchange(restoring_, true);
  // A row number is kept, not a patch: when row 2 of 5 is removed, the item that was row 3 becomes
  // current. If the last row was removed, the number no longer fits and no row is made current
  // here.
  const int keep = setListItems_->currentRow();
  setListItems_->clear();
  if (const std::optional<std::int64_t> id = ShownSetList()) {
    for (const library::PatchRef& ref : setListItemsById_[*id]) {
      const int row = model_.RowOf(ref);
      // A patch the scan no longer lists stays in the set list under its path. A listed one reads
      // like "Lead  (sub/b.syx@3)", and a name of blanks alone falls back to the file.
      const QString name = row >= 0 ? QString::fromStdString(model_.Row(row).summary.name).trimmed() : QString();
      setListItems_->addItem(name.isEmpty() ? model_.NameOf(ref)
                                            : name + QStringLiteral("  (") + model_.NameOf(ref) + QLatin1Char(')'));
    }
    if (keep >= 0 && keep < setListItems_->count()) setListItems_->setCurrentRow(keep);
  }
  restoring_ = wasRestoring;
}

void LibraryWindow::CreateSetList(const QString& name) {
  const std::string text = name.toStdString();
  // The id is made by the Store, so the window adds the list only after the job. Both functions
  // share this number: the job writes it and the second one reads it. 0 means that no list was
  // made, and then nothing is added.
  auto id = std::make_shared<std::int64_t>(0);
  worker_->Post(
      [text, id](library::Store* store) {
        if (!store) throw library::StoreError("Set lists need the library's database, which is not open this run");
        *id = store->CreateSetList(text);
      },
      [this, text, id] {
        if (*id == 0) return;
        setListNames_.push_back({*id, text});
        setListItemsById_[*id] = {};
        ShowSetList();
        // ShowSetList has kept the earlier list in view; the new one was added at the end, so it
        // is chosen by the last index.
        setLists_->setCurrentIndex(static_cast<int>(setListNames_.size()) - 1);
      });
}

// The id is fixed when the user asks, and the entry is searched by it afterwards, since another
// list may be shown or the names replaced by the time the job is done.
void LibraryWindow::RenameSetList(const QString& name) {
  const std::optional<std::int64_t> id = ShownSetList();
  if (!id) return;
  const std::string text = name.toStdString();
  worker_->Post(
      [id = *id, text](library::Store* store) {
        if (store) store->RenameSetList(id, text);
      },
      [this, id = *id, text] {
        for (library::SetList& list : setListNames_)
          if (list.id == id) list.name = text;
        ShowSetList();
      });
}

void LibraryWindow::DeleteSetList() {
  const std::optional<std::int64_t> id = ShownSetList();
  if (!id) return;
  std::erase_if(setListNames_, [&](const library::SetList& list) { return list.id == *id; });
  setListItemsById_.erase(*id);
  // The combo box still has the old index, which now means the list after the deleted one: of A, B
  // and C, deleting B at 1 shows C. Deleting C leaves index 2 past the end, so A is shown.
  ShowSetList();
  worker_->Post([id = *id](library::Store* store) {
    if (store) store->DeleteSetList(id);
  });
}

// Patches go to the end in the order the table shows them. Nothing looks for duplicates, so a
// patch may stand in a set list more than once.
void LibraryWindow::AddSelectedToSetList() {
  const std::optional<std::int64_t> id = ShownSetList();
  if (!id) return;
  const std::vector<library::PatchRef> selected = SelectedPatches();
  std::vector<library::PatchRef>& items = setListItemsById_[*id];
  items.insert(items.end(), selected.begin(), selected.end());
  ShowSetListItems();
  worker_->Post([id = *id, selected](library::Store* store) {
    if (!store) return;
    for (const library::PatchRef& ref : selected) store->AppendToSetList(id, ref);
  });
}

// The item is named by its position, because its patch may occur twice in the list. The Store gets
// the same position, so both sides must hold the items in the same order.
void LibraryWindow::RemoveFromSetList() {
  const std::optional<std::int64_t> id = ShownSetList();
  const int at = setListItems_->currentRow();
  if (!id || at < 0) return;
  std::vector<library::PatchRef>& items = setListItemsById_[*id];
  if (static_cast<std::size_t>(at) >= items.size()) return;
  items.erase(items.begin() + at);
  ShowSetListItems();
  worker_->Post([id = *id, at](library::Store* store) {
    if (store) store->RemoveFromSetList(id, static_cast<std::size_t>(at));
  });
}

// to is the position once the item has been taken out, as the drop reports it: moving 0 to 2 in A,
// B, C, D first leaves B, C, D and then gives B, C, A, D. The patch is copied before the erase,
// which would shift another one into its place.
void LibraryWindow::MoveInSetList(int from, int to) {
  const std::optional<std::int64_t> id = ShownSetList();
  if (!id) return;
  std::vector<library::PatchRef>& items = setListItemsById_[*id];
  if (from < 0 || to < 0 || static_cast<std::size_t>(from) >= items.size() ||
      static_cast<std::size_t>(to) >= items.size())
    return;
  const library::PatchRef moved = items[static_cast<std::size_t>(from)];
  items.erase(items.begin() + from);
  items.insert(items.begin() + to, moved);
  const bool wasRestoring = std::exchange(restoring_, true);
  ShowSetListItems();
  // ShowSetListItems brings back the old row number, which may now be a neighbour's, so the moved
  // item is made current by its new place.
  setListItems_->setCurrentRow(to);
  restoring_ = wasRestoring;
  worker_->Post([id = *id, from, to](library::Store* store) {
    if (store) store->MoveInSetList(id, static_cast<std::size_t>(from), static_cast<std::size_t>(to));
  });
}

void LibraryWindow::StepSetList(int step) {
  const int count = setListItems_->count();
  if (count == 0) return;
  // The first step goes to the list's first item (or its last, stepping back), whatever row
  // the toolkit made current when the list took the focus.
  const int at = stepped_ ? setListItems_->currentRow() : -1;
  // With 5 items, a step down from row 4 is held at 4, equals the row it came from and sends
  // nothing. Before the first step at is -1, so even a list of one item auditions its row 0.
  const int next = at < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(at + step, 0, count - 1);
  if (next == at) return;
  setListItems_->setCurrentRow(next);
  AuditionSetListItem(next);
}

// A click sets stepped_ as well, so the next Page Down goes on from the clicked row. The row is
// checked against the stored items, which are what gets auditioned; the widget holds only their
// texts.
void LibraryWindow::AuditionSetListItem(int row) {
  const std::optional<std::int64_t> id = ShownSetList();
  if (!id || row < 0) return;
  const std::vector<library::PatchRef>& items = setListItemsById_[*id];
  if (static_cast<std::size_t>(row) >= items.size()) return;
  stepped_ = true;
  // A set list's step loads its patch even where it is the one before (the same patch twice).
  AuditionPatch(items[static_cast<std::size_t>(row)], true);
}

// A cancelled dialog returns an empty path, which leaves folder unset, just as the hook's empty
// result does. The path goes back to the system's bytes, the form AddFolder and the worker take.
void LibraryWindow::AskFolder() {
  std::optional<QString> folder;
  if (hooks_.askFolder) {
    folder = hooks_.askFolder();
  } else {
    const QString picked = QFileDialog::getExistingDirectory(this, QStringLiteral("Add Folder to the Library"));
    if (!picked.isEmpty()) folder = picked;
  }
  if (folder) AddFolder(QFile::encodeName(*folder).toStdString());
}

void LibraryWindow::AskRemoveFolder() {
  if (folders_.empty()) return;
  QStringList names;
  for (const std::string& f : folders_) names << Shown(f);
  bool ok = false;
  const QString picked =
      QInputDialog::getItem(this, QStringLiteral("Remove Folder from the Library"),
                            QStringLiteral("Folder (its files stay where they are):"), names, 0, false, &ok);
  if (ok) RemoveFolder(QFile::encodeName(picked).toStdString());
}

LibraryWindowSettings LibraryWindow::Kept() const {
  LibraryWindowSettings kept;
  kept.open = isVisible();
  const QRect frame = frameGeometry();
  // The corner is the frame's and the size is the inner one, matching the toolkit: move() places
  // the frame, while resize() sets the size without it. Using one rectangle for both would shift
  // or grow the window at each restore.
  kept.place = WindowPlace{frame.left(), frame.top(), width(), height()};
  const QHeaderView* header = view_->horizontalHeader();
  kept.sortColumn = header->sortIndicatorSection();
  kept.descending = header->sortIndicatorOrder() == Qt::DescendingOrder;
  // A hidden column reports a width of 0, which is kept as 1.
  for (int c = 0; c < LibraryModel::ColumnCount; ++c) kept.columnWidths.push_back(std::max(1, header->sectionSize(c)));
  for (const device::Block block : KeptBlocks()) kept.keep.emplace_back(device::BlockName(block));
  return kept;
}

// Applies the sort, the column widths and Keep; open and place are not read here. A sort column or
// width beyond the table's columns is passed over. Blocks are matched by name and collected in
// CopyableBlocks' order, so a name that fits no block is dropped.
void LibraryWindow::Restore(const LibraryWindowSettings& settings) {
  if (settings.sortColumn && *settings.sortColumn < LibraryModel::ColumnCount)
    view_->sortByColumn(*settings.sortColumn, settings.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  for (std::size_t c = 0; c < settings.columnWidths.size() && c < LibraryModel::ColumnCount; ++c)
    view_->horizontalHeader()->resizeSection(static_cast<int>(c), settings.columnWidths[c]);
  std::vector<device::Block> keep;
  for (const device::Block block : device::CopyableBlocks())
    if (std::find(settings.keep.begin(), settings.keep.end(), device::BlockName(block)) != settings.keep.end())
      keep.push_back(block);
  SetKeptBlocks(keep);
}

// The hook runs before the window is hidden, so Kept called from it still reads open as true and
// the place as the user left it.
void LibraryWindow::closeEvent(QCloseEvent* event) {
  if (hooks_.closed) hooks_.closed();
  QWidget::closeEvent(event);
}

}  // namespace corvan
