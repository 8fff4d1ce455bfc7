// The "Patch Library" window: every patch under the user's folders, one row each, sorted and
// searched; a row made the only current one is auditioned in the main window. Tags,
// favourites and set lists are kept in the library's database, which its own thread owns.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <QString>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "device/Parameters.h"
#include "library/Store.h"
#include "librarywindow/Audition.h"
#include "librarywindow/LibraryModel.h"
#include "librarywindow/LibraryPanel.h"
#include "midi/Settings.h"

class QCheckBox;
class QComboBox;
class QAction;
class QLayout;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class QTreeWidget;
class QEvent;
class QAction;

namespace corvan {

class LibraryWorker;
struct LibrarySnapshot;

// What the file operations and the export ask the user; each one left null is the desktop's
// own dialog. Nothing means cancelled.
struct LibraryFileQuestions {
  std::function<std::optional<QString>(const QString& title, const QString& label, const QString& text)> askName;
  std::function<bool(const QString& question)> confirm;
  std::function<std::optional<QString>(const QString& suggested)> askBankPath;
  std::function<std::optional<QString>()> askExportFolder;
};

class LibraryWindow : public LibraryPanel {
 public:
  // storePath: the database, opened on the library's first use (the first scan), not here.
  LibraryWindow(std::string storePath, LibraryHooks hooks, QWidget* parent = nullptr);
  ~LibraryWindow() override;

  void AddFolder(const std::string& systemPath) override;
  void RemoveFolder(const std::string& systemPath);
  void Rescan() override;
  void EditMade() override {
    if (audition_.Waiting()) lastSelected_.reset();
    audition_.Drop();
  }

  std::vector<device::Block> KeptBlocks() const override;
  void SetKeptBlocks(const std::vector<device::Block>& blocks);
  QCheckBox* KeepBox(device::Block block) const;
  // The rows' context menu's items of the block commands, for tests.
  QAction* CompareWithCurrentItem() const { return compareWithCurrent_; }
  QMenu* PasteBlockMenu() const { return pasteBlockMenu_; }

  LibraryWindowSettings Kept() const override;
  void Restore(const LibraryWindowSettings& settings) override;

  // The selected rows' patches, in the view's order.
  std::vector<library::PatchRef> SelectedPatches() const;
  // The rows' context menu: favourite and set-list items; the file operations (rename, set
  // name, duplicate, delete, move) are added to it by their own code.
  QMenu* RowsMenu() const { return rowsMenu_; }

  // For tests and the real program's checks.
  QTableView* View() const { return view_; }
  QLineEdit* SearchField() const { return search_; }
  QLineEdit* TagsField() const { return tags_; }
  QListWidget* SetListView() const { return setListItems_; }
  QComboBox* SetListChoice() const { return setLists_; }
  QProgressBar* Progress() const { return progress_; }
  LibraryModel& Model() { return model_; }
  Audition& Auditioner() { return audition_; }
  // Scans finished since the window was made, each the newest asked for when it ended.
  int ScansDone() const { return scansDone_; }
  // The folders being listed.
  const std::vector<std::string>& Folders() const { return folders_; }
  // Runs work on the library's thread once everything posted before has run, then done here
  // (tests: a scan held up behind work, the end of what was posted).
  void AfterPendingWork(std::function<void()> done, std::function<void()> work = {});

  // The file operations on the selected rows (LibraryWindowFiles.cpp), each run on the
  // library's thread; what one refuses is told in one message, and the rows are scanned again.
  // Rename and Set Patch Name take one row, Duplicate, Move and Delete several; on a bank's
  // row, rename, move and delete act on the whole bank file.
  void RenameSelected(const QString& name);
  void SetPatchNameOfSelected(const QString& name);
  void DuplicateSelected();
  // Moves the selected rows' files to the trash, after the confirmation.
  void DeleteSelected();
  void MoveSelectedTo(const std::string& folder);
  void MoveTo(const std::vector<library::PatchRef>& rows, const std::string& folder);
  // Copies files (dropped from the file manager) into folder.
  void CopyIn(const std::vector<std::string>& files, const std::string& folder);
  // The set list shown, as one bank file at path or as numbered files into folder.
  void ExportSetListAsBank(const std::string& path);
  void ExportSetListAsFiles(const std::string& folder);
  LibraryFileQuestions& Questions() { return questions_; }
  // The library's folders and their subfolders, each a place to drop rows and files on.
  QTreeWidget* FolderTree() const { return folderTree_; }
  // The rows' file actions, by their object names ("RenameFile", "SetPatchName", ...).
  QAction* FileAction(const QString& name) const;

  // Set lists: the one shown in the panel.
  void CreateSetList(const QString& name);
  void RenameSetList(const QString& name);
  void DeleteSetList();
  void AddSelectedToSetList();
  void RemoveFromSetList();
  // The item at from goes to to (what a drag in the panel does).
  void MoveInSetList(int from, int to);
  // One step through the set list shown (+1 Page Down, -1 Page Up), an audition.
  void StepSetList(int step);
  // Sets the tags of the selected rows to the comma-separated words of text.
  void SetTagsOfSelection(const QString& text);
  void SetFavouriteOfSelection(bool favourite);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  // (LibraryWindowBlocks.cpp) The Keep row, and the rows' menu's Compare with Current and
  // Paste Block from this patch.
  QLayout* BuildKeepRow();
  void BuildBlockItems();
  void ShowBlockItems();
  // The one selected row's patch where Open would take it and the main window has a patch.
  std::optional<PatchImage> ChosenPatch() const;
  void ScanDone(LibrarySnapshot snapshot, int asked);
  void SelectionMoved();
  void ShowCurrentTags();
  void ShowSetList();
  void ShowSetListItems();
  void AuditionPatch(const library::PatchRef& patch, bool again = false);
  void AuditionSetListItem(int row);
  void AskFolder();
  void AskRemoveFolder();
  void WatchFolders(const std::vector<std::string>& folders);
  std::optional<std::int64_t> ShownSetList() const;
  void Tell(const QString& text);
  // LibraryWindowFiles.cpp.
  struct FilesDone;
  QWidget* BuildFileOperations();
  QPushButton* BuildExport();
  void ShowFileActions();
  void ShowFolderTree(const std::vector<std::string>& folders, const std::vector<std::string>& directories);
  void AskRename();
  void AskPatchName();
  void AskExport(bool asBank);
  void RunFiles(std::function<void(library::Store*, FilesDone&)> work, QString refusal);
  void FilesFinished(const FilesDone& done, const QString& refusal);
  library::PatchRef Followed(library::PatchRef ref) const;
  bool DropOnRows(QEvent* event);

  LibraryHooks hooks_;
  LibraryModel model_;
  LibraryFilter filter_;
  corvan::Audition audition_;
  std::unique_ptr<LibraryWorker> worker_;
  std::vector<std::string> folders_;
  std::vector<library::SetList> setListNames_;
  std::map<std::int64_t, std::vector<library::PatchRef>> setListItemsById_;
  std::optional<library::PatchRef> lastSelected_;
  bool restoring_ = false;
  bool stepped_ = false;  // the set list's current item was reached by a step or a click  // the selection set again
                          // after a rescan is no new choice
  bool scanning_ = false;
  int scansDone_ = 0;
  int scansAsked_ = 0;
  QTableView* view_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLineEdit* tags_ = nullptr;
  QCheckBox* favourite_ = nullptr;
  QComboBox* setLists_ = nullptr;
  QListWidget* setListItems_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QMenu* rowsMenu_ = nullptr;
  QAction* compareWithCurrent_ = nullptr;
  QMenu* pasteBlockMenu_ = nullptr;
  std::vector<std::pair<device::Block, QCheckBox*>> keep_;
  QTimer* poll_ = nullptr;
  QTimer* slowScan_ = nullptr;
  QTimer* progressTick_ = nullptr;
  QTimer* debounce_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  // The file operations'.
  LibraryFileQuestions questions_;
  QTreeWidget* folderTree_ = nullptr;
  std::vector<std::string> treeDirectories_;
  std::vector<QAction*> fileActions_;
  // Files renamed or moved since the rows were listed: the selection follows them.
  std::map<std::string, std::string> followed_;
};

}  // namespace corvan
