// The library window's file operations on its rows (rename, set the patch name, duplicate,
// move to the trash, move by dragging onto a folder, copy in by dropping from the file
// manager) and the export of a set list. Each runs on the library's thread, where the
// database is, so that a big copy never holds the window; the rows follow by a rescan.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>
#include <set>

#include "library/FileOperations.h"
#include "library/SetListExport.h"
#include "librarywindow/LibraryWindow.h"
#include "librarywindow/LibraryWorker.h"

namespace corvan {

namespace {

QString Shown(const std::string& systemPath) { return QFile::decodeName(QByteArray::fromStdString(systemPath)); }
std::string SystemBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
// The texts of the library's errors name paths in the system's bytes.
QString ErrorText(const std::exception& error) { return Shown(error.what()); }

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// A folder item's path, in the system's bytes.
constexpr int kFolderRole = Qt::UserRole + 1;

// The library's folders as drop targets: rows dragged from the list are moved there, files
// dropped from the file manager copied there.
class FolderDrops : public QTreeWidget {
 public:
  using Dropped = std::function<void(const std::string& folder, const QMimeData* data)>;
  explicit FolderDrops(Dropped dropped) : dropped_(std::move(dropped)) {
    setHeaderHidden(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
  }

  // The folder at a point of the viewport, or nothing.
  std::optional<std::string> FolderAt(const QPoint& at) const {
    const QTreeWidgetItem* item = itemAt(at);
    if (!item) return std::nullopt;
    return item->data(0, kFolderRole).toByteArray().toStdString();
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override { Take(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { Take(event); }
  void dropEvent(QDropEvent* event) override {
    const std::optional<std::string> folder = FolderAt(event->position().toPoint());
    if (!folder || !Takes(event->mimeData())) {
      event->ignore();
      return;
    }
    const bool rows = !LibraryModel::DraggedRows(event->mimeData()).empty();
    event->setDropAction(rows ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    dropped_(*folder, event->mimeData());
  }

 private:
  static bool Takes(const QMimeData* data) {
    return data && (data->hasFormat(QLatin1String(LibraryModel::kRowsMimeType)) || data->hasUrls());
  }
  void Take(QDragMoveEvent* event) {
    // A drag enters anywhere; it is taken only over a folder.
    if (!Takes(event->mimeData()) || (event->type() == QEvent::DragMove && !FolderAt(event->position().toPoint()))) {
      event->ignore();
      return;
    }
    const bool rows = !LibraryModel::DraggedRows(event->mimeData()).empty();
    event->setDropAction(rows ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
  }

  Dropped dropped_;
};

// The user's trash as the desktop keeps it ($XDG_DATA_HOME/Trash), made where it is not there
// yet, as the desktop would; the path where it cannot be. Without it the toolkit would put a
// file in a "files" folder of its own choosing, which is no trash the user can find.
std::optional<QString> MissingTrash() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString trash = data + QStringLiteral("/Trash");
  if (data.isEmpty() || !QDir().mkpath(trash + QStringLiteral("/files")) ||
      !QDir().mkpath(trash + QStringLiteral("/info")))
    return trash;
  return std::nullopt;
}

// The local files of a drop from the file manager, and a line for each thing that is none.
struct DroppedFiles {
  std::vector<std::string> files;
  std::vector<QString> refused;
};

DroppedFiles FilesOf(const QMimeData* data) {
  DroppedFiles dropped;
  if (!data) return dropped;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile())
      dropped.files.push_back(SystemBytes(url.toLocalFile()));
    else
      dropped.refused.push_back(url.toDisplayString() + QStringLiteral(": is not a file on this computer"));
  }
  return dropped;
}

// The files of rows, each once, in the rows' order: a bank's rows are one file.
std::vector<std::string> FilesOfRows(const std::vector<library::PatchRef>& rows) {
  std::vector<std::string> files;
  for (const library::PatchRef& ref : rows)
    if (std::find(files.begin(), files.end(), ref.path) == files.end()) files.push_back(ref.path);
  return files;
}

// Tags, favourite marks and set-list places go with a file renamed or moved; where the
// database refuses that, the file has still moved, and the user is told what stayed behind.
void Follow(library::Store* store, const std::string& from, const std::string& to, std::vector<QString>& refused) {
  if (!store || from == to) return;
  try {
    store->FollowFile(from, to);
  } catch (const std::exception& error) {
    refused.push_back(Shown(to) + QStringLiteral(": its tags, favourite mark and set-list places stay with ") +
                      Shown(from) + QStringLiteral(" (") + ErrorText(error) + QLatin1Char(')'));
  }
}

// Hands the rows' drag and drop events to the window, ahead of the view, which would take a
// drop as a change of the model.
class DropFilter : public QObject {
 public:
  DropFilter(QObject* parent, std::function<bool(QEvent*)> drop) : QObject(parent), drop_(std::move(drop)) {}
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: return drop_(event);
      default: return false;
    }
  }

 private:
  std::function<bool(QEvent*)> drop_;
};

}  // namespace

// What a file operation on the library's thread hands back to the window's.
struct LibraryWindow::FilesDone {
  std::vector<std::pair<std::string, std::string>> followed;  // old path, new path ("" gone)
  std::vector<QString> refused;                               // a line each, in one message
  std::vector<std::pair<library::PatchRef, QString>> named;   // patches given a name
  QString done;                                               // what the status line says
};

QWidget* LibraryWindow::BuildFileOperations() {
  const auto action = [this](const char* name, const QKeySequence& keys, std::function<void()> work) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(keys);
    // Only while the rows have the keys: Delete in the search field deletes a character.
    a->setShortcutContext(Qt::WidgetShortcut);
    connect(a, &QAction::triggered, this, std::move(work));
    view_->addAction(a);
    rowsMenu_->addAction(a);
    fileActions_.push_back(a);
    return a;
  };
  action("RenameFile", QKeySequence(Qt::Key_F2), [this] { AskRename(); });
  action("SetPatchName", QKeySequence(), [this] { AskPatchName(); });
  action("DuplicatePatch", QKeySequence(), [this] { DuplicateSelected(); });
  action("DeleteFile", QKeySequence(QKeySequence::Delete), [this] { DeleteSelected(); });
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ShowFileActions(); });
  ShowFileActions();

  // Rows are dragged onto a folder; files from the file manager dropped on the rows or a folder.
  view_->setDragEnabled(true);
  view_->setDragDropMode(QAbstractItemView::DragDrop);
  view_->viewport()->setAcceptDrops(true);
  view_->viewport()->installEventFilter(new DropFilter(this, [this](QEvent* event) { return DropOnRows(event); }));

  auto* tree = new FolderDrops([this](const std::string& folder, const QMimeData* data) {
    const std::vector<library::PatchRef> rows = LibraryModel::DraggedRows(data);
    if (!rows.empty()) {
      MoveTo(rows, folder);
      return;
    }
    const DroppedFiles dropped = FilesOf(data);
    CopyIn(dropped.files, folder);
  });
  tree->setObjectName(QStringLiteral("LibraryFolders"));
  tree->setToolTip(
      QStringLiteral("Drag rows onto a folder to move their files there; drop files from the file "
                     "manager to copy them in"));
  folderTree_ = tree;
  return tree;
}

QPushButton* LibraryWindow::BuildExport() {
  auto* button = new QPushButton(QStringLiteral("Export Set List..."), this);
  button->setObjectName(QStringLiteral("ExportSetList"));
  auto* menu = new QMenu(button);
  QAction* bank = menu->addAction(QStringLiteral("As One Bank File..."));
  bank->setObjectName(QStringLiteral("ExportAsBank"));
  connect(bank, &QAction::triggered, this, [this] { AskExport(true); });
  QAction* files = menu->addAction(QStringLiteral("As Numbered Files in a Folder..."));
  files->setObjectName(QStringLiteral("ExportAsFiles"));
  connect(files, &QAction::triggered, this, [this] { AskExport(false); });
  button->setMenu(menu);
  return button;
}

QAction* LibraryWindow::FileAction(const QString& name) const {
  for (QAction* a : fileActions_)
    if (a->objectName() == name) return a;
  return nullptr;
}

// The actions say what they act on: a file, a bank file whole, or several rows; rename and
// set name take one row only.
void LibraryWindow::ShowFileActions() {
  const std::vector<library::PatchRef> rows = SelectedPatches();
  const std::vector<std::string> files = FilesOfRows(rows);
  const bool one = rows.size() == 1;
  const bool bank = one && model_.Row(model_.RowOf(rows.front())).bank;
  QAction* rename = FileAction(QStringLiteral("RenameFile"));
  rename->setText(bank ? QStringLiteral("Rename Bank File...") : QStringLiteral("Rename File..."));
  rename->setEnabled(one);
  QAction* name = FileAction(QStringLiteral("SetPatchName"));
  name->setText(QStringLiteral("Set Patch Name..."));
  name->setEnabled(one);
  QAction* duplicate = FileAction(QStringLiteral("DuplicatePatch"));
  duplicate->setText(rows.size() > 1 ? QStringLiteral("Duplicate %1 Patches").arg(rows.size())
                                     : QStringLiteral("Duplicate"));
  duplicate->setEnabled(!rows.empty());
  QAction* trash = FileAction(QStringLiteral("DeleteFile"));
  trash->setText(files.size() > 1 ? QStringLiteral("Move %1 Files to the Trash...").arg(files.size())
                 : bank           ? QStringLiteral("Move Bank File to the Trash...")
                                  : QStringLiteral("Move to the Trash..."));
  trash->setEnabled(!rows.empty());
}

void LibraryWindow::ShowFolderTree(const std::vector<std::string>& folders,
                                   const std::vector<std::string>& directories) {
  // Built again only when a folder came or went, so that what is open stays open.
  if (directories == treeDirectories_ && folderTree_->topLevelItemCount() == static_cast<int>(folders.size())) return;
  treeDirectories_ = directories;
  folderTree_->clear();
  for (const std::string& folder : folders) {
    auto* top = new QTreeWidgetItem(folderTree_, QStringList{Shown(folder)});
    top->setData(0, kFolderRole, QByteArray::fromStdString(folder));
    top->setToolTip(0, Shown(folder));
    std::map<std::string, QTreeWidgetItem*> items{{folder, top}};
    std::vector<std::string> under;
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& d : directories)
      if (d.size() > prefix.size() && d.starts_with(prefix)) under.push_back(d);
    // A parent before its children.
    std::sort(under.begin(), under.end());
    for (const std::string& d : under) {
      const std::string parent = FolderOf(d);
      const auto found = items.find(parent);
      QTreeWidgetItem* above = found != items.end() ? found->second : top;
      auto* item = new QTreeWidgetItem(above, QStringList{Shown(std::filesystem::path(d).filename().string())});
      item->setData(0, kFolderRole, QByteArray::fromStdString(d));
      item->setToolTip(0, Shown(d));
      items[d] = item;
    }
    top->setExpanded(true);
  }
}

library::PatchRef LibraryWindow::Followed(library::PatchRef ref) const {
  if (const auto found = followed_.find(ref.path); found != followed_.end() && !found->second.empty())
    ref.path = found->second;
  return ref;
}

void LibraryWindow::RunFiles(std::function<void(library::Store*, FilesDone&)> work, QString refusal) {
  auto done = std::make_shared<FilesDone>();
  worker_->Post([work = std::move(work), done](library::Store* store) { work(store, *done); },
                [this, done, refusal = std::move(refusal)] { FilesFinished(*done, refusal); });
}

void LibraryWindow::FilesFinished(const FilesDone& done, const QString& refusal) {
  for (const auto& [from, to] : done.followed) {
    followed_[from] = to;
    if (lastSelected_ && lastSelected_->path == from) {
      if (to.empty())
        lastSelected_.reset();
      else
        lastSelected_->path = to;
    }
    if (hooks_.fileMoved) hooks_.fileMoved(from, to);
  }
  for (const auto& [ref, name] : done.named)
    if (hooks_.nameSet) hooks_.nameSet(ref, name);
  if (!done.done.isEmpty()) status_->setText(done.done);
  if (!done.refused.empty()) {
    QStringList lines{refusal};
    for (const QString& line : done.refused) lines << line;
    Tell(lines.join(QLatin1Char('\n')));
  }
  Rescan();
}

void LibraryWindow::AskRename() {
  const std::vector<library::PatchRef> rows = SelectedPatches();
  if (rows.size() != 1) return;
  const LibraryRow& row = model_.Row(model_.RowOf(rows.front()));
  const bool bank = row.bank;
  const QString file = Shown(std::filesystem::path(row.ref.path).filename().string());
  const QString label =
      bank ? QStringLiteral("New name of the bank file %1 (all of its patches go with it):").arg(Quoted(file))
           : QStringLiteral("New name of %1:").arg(Quoted(file));
  const QString title = bank ? QStringLiteral("Rename Bank File") : QStringLiteral("Rename File");
  const QString stem = Shown(std::filesystem::path(row.ref.path).stem().string());
  std::optional<QString> name;
  if (questions_.askName) {
    name = questions_.askName(title, label, stem);
  } else {
    bool ok = false;
    const QString text = QInputDialog::getText(this, title, label, QLineEdit::Normal, stem, &ok);
    if (ok) name = text;
  }
  if (name) RenameSelected(*name);
}

void LibraryWindow::RenameSelected(const QString& name) {
  const std::vector<library::PatchRef> rows = SelectedPatches();
  if (rows.size() != 1) {
    Tell(QStringLiteral("Rename takes one row at a time; %1 rows are selected.").arg(rows.size()));
    return;
  }
  const std::string path = rows.front().path;
  const std::string newName = SystemBytes(name);
  RunFiles(
      [path, newName](library::Store* store, FilesDone& done) {
        try {
          const std::string to = library::RenameFile(path, newName);
          if (to == path) return;
          done.followed.emplace_back(path, to);
          Follow(store, path, to, done.refused);
          done.done = QStringLiteral("Renamed %1 to %2.").arg(Shown(path), Shown(to));
        } catch (const std::exception& error) {
          done.refused.push_back(ErrorText(error));
        }
      },
      QStringLiteral("%1 was not renamed:").arg(Shown(path)));
}

void LibraryWindow::AskPatchName() {
  const std::vector<library::PatchRef> rows = SelectedPatches();
  if (rows.size() != 1) return;
  const LibraryRow& row = model_.Row(model_.RowOf(rows.front()));
  const QString title = QStringLiteral("Set Patch Name");
  const QString label = QStringLiteral("Name of %1 (at most 13 characters):").arg(Quoted(model_.NameOf(row.ref)));
  const QString current = QString::fromStdString(row.summary.name).trimmed();
  std::optional<QString> name;
  if (questions_.askName) {
    name = questions_.askName(title, label, current);
  } else {
    bool ok = false;
    const QString text = QInputDialog::getText(this, title, label, QLineEdit::Normal, current, &ok);
    if (ok) name = text;
  }
  if (name) SetPatchNameOfSelected(*name);
}

void LibraryWindow::SetPatchNameOfSelected(const QString& name) {
  const std::vector<library::PatchRef> rows = SelectedPatches();
  if (rows.size() != 1) {
    Tell(QStringLiteral("Set Patch Name takes one row at a time; %1 rows are selected.").arg(rows.size()));
    return;
  }
  const library::PatchRef& ref = rows.front();
  RunFiles(
      [ref, name](library::Store*, FilesDone& done) {
        try {
          library::SetPatchName(ref.path, ref.number, name.toStdString());
          done.named.emplace_back(ref, name);
          done.done = QStringLiteral("Named the patch %1.").arg(Quoted(name));
        } catch (const std::exception& error) {
          done.refused.push_back(ErrorText(error));
        }
      },
      QStringLiteral("The patch name was not set:"));
}

void LibraryWindow::DuplicateSelected() {
  const std::vector<library::PatchRef> rows = SelectedPatches();
  if (rows.empty()) return;
  RunFiles(
      [rows](library::Store*, FilesDone& done) {
        std::size_t made = 0;
        for (const library::PatchRef& ref : rows) {
          try {
            library::DuplicatePatch(ref.path, ref.number);
            ++made;
          } catch (const std::exception& error) {
            done.refused.push_back(ErrorText(error));
          }
        }
        done.done = QStringLiteral("%1 of %2 patches duplicated.").arg(made).arg(rows.size());
      },
      QStringLiteral("Not duplicated:"));
}

void LibraryWindow::DeleteSelected() {
  const std::vector<library::PatchRef> rows = SelectedPatches();
  const std::vector<std::string> files = FilesOfRows(rows);
  if (files.empty()) return;
  // The question names each file, and for a bank how many patches go with it.
  const auto entry = [this](const std::string& path) {
    library::FileEntry file;
    file.path = path;
    int patches = 0;
    for (int r = 0; r < model_.rowCount(); ++r)
      if (model_.Row(r).ref.path == path) {
        ++patches;
        file.relative = std::string(model_.Row(r).File());
        file.bank = model_.Row(r).bank;
      }
    file.patches.resize(static_cast<std::size_t>(std::max(patches, 1)));
    return file;
  };
  QString question;
  if (files.size() == 1) {
    question = Shown(library::TrashQuestion(entry(files.front())));
  } else {
    QStringList lines{QStringLiteral("Move these %1 files to the trash?").arg(files.size())};
    for (const std::string& path : files) {
      const library::FileEntry file = entry(path);
      lines << (file.bank ? QStringLiteral("the bank %1, with all %2 of its patches")
                                .arg(Quoted(Shown(file.relative)))
                                .arg(file.patches.size())
                          : Quoted(Shown(file.relative)));
    }
    question = lines.join(QLatin1Char('\n'));
  }
  const bool yes = questions_.confirm
                       ? questions_.confirm(question)
                       : QMessageBox::question(this, QStringLiteral("Move to the Trash"), question,
                                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  if (!yes) return;
  RunFiles(
      [files](library::Store*, FilesDone& done) {
        if (const std::optional<QString> missing = MissingTrash()) {
          done.refused.push_back(
              QStringLiteral("This desktop has no trash (%1 cannot be made); nothing was deleted.").arg(*missing));
          return;
        }
        std::size_t trashed = 0;
        for (const std::string& path : files) {
          // Only a regular file goes: one replaced by a folder or a pipe since the scan stays.
          struct stat status {};
          if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            done.refused.push_back(Shown(path) + QStringLiteral(": is no longer a patch file; nothing was deleted"));
            continue;
          }
          QFile file(Shown(path));
          if (!file.moveToTrash()) {
            // No trash for that file (it lies on a disk without one): it stays where it is.
            done.refused.push_back(Shown(path) + QStringLiteral(": there is no trash for it on this desktop (") +
                                   file.errorString() + QStringLiteral("); the file was not deleted"));
            continue;
          }
          ++trashed;
          done.followed.emplace_back(path, std::string());
        }
        done.done = QStringLiteral("%1 of %2 files moved to the trash.").arg(trashed).arg(files.size());
      },
      QStringLiteral("Not moved to the trash:"));
}

void LibraryWindow::MoveSelectedTo(const std::string& folder) { MoveTo(SelectedPatches(), folder); }

void LibraryWindow::MoveTo(const std::vector<library::PatchRef>& rows, const std::string& folder) {
  const std::vector<std::string> files = FilesOfRows(rows);
  if (files.empty()) return;
  RunFiles(
      [files, folder](library::Store* store, FilesDone& done) {
        std::size_t moved = 0;
        for (const std::string& path : files) {
          try {
            const std::string to = library::MoveFile(path, folder);
            if (to == path) continue;
            ++moved;
            done.followed.emplace_back(path, to);
            Follow(store, path, to, done.refused);
          } catch (const std::exception& error) {
            done.refused.push_back(ErrorText(error));
          }
        }
        done.done = QStringLiteral("%1 of %2 files moved to %3.").arg(moved).arg(files.size()).arg(Shown(folder));
      },
      QStringLiteral("Not moved to %1:").arg(Shown(folder)));
}

void LibraryWindow::CopyIn(const std::vector<std::string>& files, const std::string& folder) {
  if (files.empty()) return;
  RunFiles(
      [files, folder](library::Store*, FilesDone& done) {
        try {
          const library::CopyResult result = library::CopyFilesIn(files, folder);
          for (const library::ScanFailure& refused : result.refused)
            done.refused.push_back(Shown(refused.path) + QStringLiteral(": ") + Shown(refused.text));
          done.done = QStringLiteral("%1 of %2 files copied into %3.")
                          .arg(result.copied.size())
                          .arg(files.size())
                          .arg(Shown(folder));
        } catch (const std::exception& error) {
          done.refused.push_back(ErrorText(error));
        }
      },
      QStringLiteral("Not copied into %1:").arg(Shown(folder)));
}

// Files from the file manager dropped on the rows go into the folder of the row under them,
// or the folder chosen in the tree, or the library's first.
bool LibraryWindow::DropOnRows(QEvent* event) {
  auto* drag = static_cast<QDropEvent*>(event);
  const QMimeData* data = drag->mimeData();
  // The rows' own drag is a move onto a folder, not a copy onto themselves.
  if (!data || !data->hasUrls() || data->hasFormat(QLatin1String(LibraryModel::kRowsMimeType))) {
    drag->ignore();
    return true;
  }
  drag->setDropAction(Qt::CopyAction);
  drag->accept();
  if (event->type() != QEvent::Drop) return true;
  std::string folder;
  if (const QModelIndex at = view_->indexAt(drag->position().toPoint()); at.isValid())
    folder = FolderOf(model_.Row(filter_.mapToSource(at).row()).ref.path);
  else if (const QTreeWidgetItem* item = folderTree_->currentItem())
    folder = item->data(0, kFolderRole).toByteArray().toStdString();
  else if (!folders_.empty())
    folder = folders_.front();
  const DroppedFiles dropped = FilesOf(data);
  if (folder.empty()) {
    Tell(QStringLiteral("Add a folder to the library first: the files were not copied."));
    return true;
  }
  if (!dropped.refused.empty()) {
    QStringList lines{QStringLiteral("Not copied into %1:").arg(Shown(folder))};
    for (const QString& line : dropped.refused) lines << line;
    Tell(lines.join(QLatin1Char('\n')));
  }
  CopyIn(dropped.files, folder);
  return true;
}

void LibraryWindow::AskExport(bool asBank) {
  const std::optional<std::int64_t> id = ShownSetList();
  if (!id) {
    Tell(QStringLiteral("Choose a set list to export first."));
    return;
  }
  std::optional<QString> where;
  if (asBank) {
    const QString suggested = setLists_->currentText() + QStringLiteral(".syx");
    if (questions_.askBankPath) {
      where = questions_.askBankPath(suggested);
    } else {
      // The dialog asks before a file is replaced, with the suffix it adds.
      QFileDialog dialog(this, QStringLiteral("Export Set List as One Bank File"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setNameFilter(QStringLiteral("Patch files (*.syx)"));
      dialog.setDefaultSuffix(QStringLiteral("syx"));
      dialog.selectFile(suggested);
      if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        where = dialog.selectedFiles().front();
    }
  } else if (questions_.askExportFolder) {
    where = questions_.askExportFolder();
  } else {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Export Set List as Numbered Files into a Folder"));
    if (!folder.isEmpty()) where = folder;
  }
  if (!where) return;
  if (asBank)
    ExportSetListAsBank(SystemBytes(*where));
  else
    ExportSetListAsFiles(SystemBytes(*where));
}

void LibraryWindow::ExportSetListAsBank(const std::string& path) {
  const std::optional<std::int64_t> id = ShownSetList();
  if (!id) return;
  const std::vector<library::PatchRef> items = setListItemsById_[*id];
  RunFiles(
      [items, path](library::Store*, FilesDone& done) {
        try {
          library::ExportSetListAsBank(items, path);
          done.done = QStringLiteral("Set list exported: %1 patches in %2.").arg(items.size()).arg(Shown(path));
        } catch (const std::exception& error) {
          done.refused.push_back(ErrorText(error));
        }
      },
      QStringLiteral("The set list was not exported to %1:").arg(Shown(path)));
}

void LibraryWindow::ExportSetListAsFiles(const std::string& folder) {
  const std::optional<std::int64_t> id = ShownSetList();
  if (!id) return;
  const std::vector<library::PatchRef> items = setListItemsById_[*id];
  RunFiles(
      [items, folder](library::Store*, FilesDone& done) {
        try {
          const std::vector<std::string> written = library::ExportSetListAsFiles(items, folder);
          done.done = QStringLiteral("Set list exported: %1 files in %2.").arg(written.size()).arg(Shown(folder));
        } catch (const std::exception& error) {
          done.refused.push_back(ErrorText(error));
        }
      },
      QStringLiteral("The set list was not exported into %1:").arg(Shown(folder)));
}

}  // namespace corvan
