// The library window's file operations in the whole editor, over a real SQLite file: each one
// on a file of one patch and on a bank's row, their refusals (a name taken, a folder or a pipe
// where the file was), the main window following a rename, a move and a trash, drops from the
// file manager and drags onto a folder, and a set list's export both ways.
#include <sys/stat.h>

#include <atomic>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <thread>

#include "device/Bank.h"
#include "device/PatchCheck.h"
#include "editor/widgets/TEdit.h"
#include "tests/librarywindow/LibraryEditor.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// The patches of a file, each whole with right checksums, by name.
QStringList PatchNamesIn(const QString& path) {
  QStringList names;
  device::Bank bank;
  // A file that cannot be read becomes a one-entry list holding the reader's words, so a
  // comparison with the expected names fails with the reason in its output instead of an exception
  // leaving the test.
  try {
    bank = device::ReadBank(path.toStdString());
  } catch (const std::exception& error) {
    return {QStringLiteral("(unreadable: %1)").arg(QString::fromStdString(error.what()))};
  }
  // Each group adds exactly one entry, a broken one included, so an entry's position in the list
  // is the patch's place in the file: a bank of One, a damaged patch and Three gives "One",
  // "(broken)", "Three".
  for (const device::BankGroup& group : bank.groups) {
    // CheckPatch answers with its complaint, and an empty answer means there is none. A group that
    // is not whole is sorted out first and never reaches the check.
    if (!group.whole || !device::CheckPatch(group.image, kPatchSize).empty()) {
      names << QStringLiteral("(broken)");
      continue;
    }
    names << QString::fromStdString(library::Summarize(group.image).name).trimmed();
  }
  return names;
}

// The first message, for a failure's text (empty where there is none).
QString First(const std::vector<QString>& messages) { return messages.empty() ? QString() : messages.front(); }

bool IsFifo(const QString& path) {
  struct stat status {};
  // The pipe is looked at through its directory entry and never opened, as opening a pipe to read
  // would block until a writer came. lstat does not follow links, so a link to a pipe does not
  // count, and neither does a path that is gone.
  return ::lstat(path.toLocal8Bit().constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

}  // namespace

// Runs the window's operations against real files and then compares three things: the rows listed,
// the patches on disk and the messages shown. A test calls Start for the fixture files and their
// first scan, picks rows with Select, posts an operation through Run or a simulated drop, and
// waits with Settled or Done, since the work happens on the library's thread. Checking the disk
// before that wait would race with the operation. Most tests take their cases from a _data method,
// and each case gets new folders and a new editor.
class LibraryFilesTest : public QObject {
  Q_OBJECT

 private:
  // Becomes XDG_DATA_HOME for the editor, so it holds the library's database and also the
  // desktop's trash, which the tests look for in Trash/files below it.
  std::unique_ptr<QTemporaryDir> data_;
  std::unique_ptr<QTemporaryDir> config_;
  // The one folder added to the library; row names are relative to it, and Path turns such a name
  // into a full path.
  std::unique_ptr<QTemporaryDir> folder_;
  // Declared after the folders it works in, so it is destroyed before them. cleanup relies on the
  // same order between two tests.
  std::unique_ptr<LibraryEditor> editor_;
  QString Path(const QString& name) const { return folder_->filePath(name); }

  // "01.syx" (Row 1), "02.syx" (Row 2), "bank.syx" (One, Two, Three) and the folder "sub".
  LibraryEditor& Start() {
    // The files exist before the editor does, so the first scan finds all of them and the tests
    // start from five rows: two single files and the bank's three.
    WriteFile(Path("01.syx"), PatchBytes("Row 1"));
    WriteFile(Path("02.syx"), PatchBytes("Row 2"));
    WriteFile(Path("bank.syx"), BankBytes({"One", "Two", "Three"}));
    MakeFolders(Path("sub").toStdString());
    editor_ = std::make_unique<LibraryEditor>(data_->path(), config_->path());
    // The count is read before AddFolder posts the scan. Read afterwards, it might already include
    // that scan, and ScannedOnce would wait for a second one that need not come.
    const int before = editor_->Library().ScansDone();
    editor_->Library().AddFolder(folder_->path().toStdString());
    // Aborts the whole run: a reference has to be returned here, so the QtTest macros that fail a
    // test by returning cannot be used.
    if (!editor_->ScannedOnce(before)) qFatal("the first scan did not end");
    return *editor_;
  }
  // Every row's name, "sub/bank.syx@2", sorted.
  QStringList Rows() {
    QStringList names;
    // Reads the window's own model and not the view's proxy, so the view's sorting and filtering
    // have no influence on the result.
    LibraryModel& model = editor_->Library().Model();
    for (int r = 0; r < model.rowCount(); ++r) names << QString::fromStdString(model.Row(r).Name());
    // Sorting compares character codes, and Done compares lists in order, so expected lists must
    // be written the same way: digits, then capitals, then small letters, as in "02.syx",
    // "Lead.syx", "bank.syx@1". A space comes before a dot, which puts "01 copy.syx" ahead of
    // "01.syx".
    names.sort();
    return names;
  }
  // Adds the row to the selection and leaves what is selected already, so calling it three times
  // selects three rows. A test that wants a single row after an earlier one clears the selection
  // first. The current row is not moved, and so a test that needs the patch opened in the main
  // window sets the current index itself.
  void Select(const QString& row) {
    LibraryModel& model = editor_->Library().Model();
    QTableView& view = editor_->View();
    for (int r = 0; r < model.rowCount(); ++r)
      if (QString::fromStdString(model.Row(r).Name()) == row) {
        // The selection model belongs to the view and speaks the proxy's indexes. Row r of the
        // source model may stand elsewhere in the view, so its index is mapped before use.
        const QModelIndex at = static_cast<QSortFilterProxyModel*>(view.model())->mapFromSource(model.index(r, 0));
        view.selectionModel()->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return;
      }
    // QFAIL records the failure and returns from this helper alone; the calling test carries on
    // with nothing more selected.
    QFAIL(qPrintable(QStringLiteral("no row %1").arg(row)));
  }
  // The operation run, its rows listed again.
  bool Done(const QStringList& expected) {
    // Two waits, as the operation and the listing of its results are separate steps: Settled lets
    // the posted work finish, then the rows are polled until they match, for up to five seconds.
    // If the work does not settle, the rows are not looked at.
    return editor_->Settled() && QTest::qWaitFor([&] { return Rows() == expected; }, 5000);
  }
  QTreeWidgetItem* FolderItem(const QString& name) {
    // The search goes through the subfolders and matches the item's whole text. The library's
    // folder is shown by its full path, so "sub" finds the subfolder and not the root.
    const QList<QTreeWidgetItem*> found =
        editor_->Library().FolderTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  // Drops data onto a folder of the tree, as a drag ends there.
  bool DropOnFolder(const QString& name, const QMimeData& data, Qt::DropAction action) {
    QTreeWidget* tree = editor_->Library().FolderTree();
    QTreeWidgetItem* item = FolderItem(name);
    if (!item) return false;
    // visualItemRect is in the viewport's coordinates, so the item has to be scrolled into view
    // for its centre to be a point a drag could reach. The events go to the viewport for the same
    // reason.
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    // Enter, move and drop are sent in the order a real drag produces them, all at the same point
    // and with the same data.
    QDragEnterEvent enter(at, action, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, action, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &move);
    // A folder that refuses the move ends the attempt here, as a real drag would not deliver its
    // drop there either. The caller sees false for a missing folder, a refused move and a refused
    // drop alike.
    if (!move.isAccepted()) return false;
    QDropEvent drop(at, action, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &drop);
    return drop.isAccepted();
  }
  // Drops data onto a row of the list, as a drag from the file manager ends there.
  bool DropOnRow(const QString& row, const QMimeData& data) {
    LibraryModel& model = editor_->Library().Model();
    QTableView& view = editor_->View();
    for (int r = 0; r < model.rowCount(); ++r) {
      if (QString::fromStdString(model.Row(r).Name()) != row) continue;
      // As in Select, the model's row is mapped to the proxy's, because the rectangle asked for
      // below is the one on screen.
      const QModelIndex at = static_cast<QSortFilterProxyModel*>(view.model())->mapFromSource(model.index(r, 0));
      view.scrollTo(at);
      const QPoint point = view.visualRect(at).center();
      QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view.viewport(), &enter);
      // Here the answer to the enter event decides whether the drop is sent; no move event goes in
      // between.
      if (!enter.isAccepted()) return false;
      QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view.viewport(), &drop);
      return drop.isAccepted();
    }
    // No row has that name, so nothing was sent.
    return false;
  }
  // Holds the library's thread until the returned function is called: what the test changes
  // on disk meanwhile is what the next operation meets, before any rescan.
  std::function<void()> HoldLibraryThread() {
    // Both flags are shared by the function posted to the library's thread and by the one
    // returned, and both of those outlive this call; locals captured by reference would be gone by
    // then.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto held = std::make_shared<std::atomic<bool>>(false);
    // The first function has nothing to do. The second is the one that keeps the thread busy,
    // looking at the release flag every millisecond.
    editor_->Library().AfterPendingWork([] {},
                                        [release, held] {
                                          *held = true;
                                          while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                        });
    // Waits until the thread is really inside the loop. Work posted earlier is then finished, and
    // what is posted later queues behind the hold, so the test can change files with nothing
    // running over them.
    if (!QTest::qWaitFor([&] { return held->load(); }, 5000)) qFatal("the library's thread did not take the hold");
    // The caller must run this before it waits for the library again: Settled would otherwise
    // reach its ten second limit, as its work stands behind the loop.
    return [release] { *release = true; };
  }
  // Carries out the operation a data row names, on the rows selected. Both renames use "Lead",
  // which the expected lists rely on: as a file name it gives "Lead.syx", as a patch name it is
  // written into the patch. A word not listed here does nothing.
  void Run(const QString& operation) {
    LibraryWindow& library = editor_->Library();
    if (operation == "rename") library.RenameSelected(QStringLiteral("Lead"));
    if (operation == "set name") library.SetPatchNameOfSelected(QStringLiteral("Lead"));
    if (operation == "duplicate") library.DuplicateSelected();
    if (operation == "delete") library.DeleteSelected();
    if (operation == "move") library.MoveSelectedTo(Path("sub").toStdString());
  }

 private slots:
  // QtTest calls this before each data row too, so no file, database, setting or trashed item
  // carries over from one case to the next.
  void init() {
    data_ = std::make_unique<QTemporaryDir>();
    config_ = std::make_unique<QTemporaryDir>();
    folder_ = std::make_unique<QTemporaryDir>();
  }
  // Runs after failed tests as well. The editor has to go first, because the next init replaces
  // the folders, which deletes them from disk.
  void cleanup() { editor_.reset(); }

  void eachOperationOnAFileAndOnABanksRow_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("file");  // a file to look into afterwards
    QTest::addColumn<QStringList>("patches");
    // The rows left when "01.syx" is taken away, already in sorted order, so that a case can add
    // names before or after them.
    const QStringList others{"02.syx", "bank.syx@1", "bank.syx@2", "bank.syx@3"};
    QTest::newRow("rename a file") << "rename"
                                   << "01.syx"
                                   << (QStringList{"02.syx", "Lead.syx", "bank.syx@1", "bank.syx@2", "bank.syx@3"})
                                   << "Lead.syx" << QStringList{"Row 1"};
    // One row of the bank is selected, but the file is what gets renamed, so all three rows change
    // their names and keep their places.
    QTest::newRow("rename a bank, whole")
        << "rename"
        << "bank.syx@2" << (QStringList{"01.syx", "02.syx", "Lead.syx@1", "Lead.syx@2", "Lead.syx@3"}) << "Lead.syx"
        << QStringList{"One", "Two", "Three"};
    QTest::newRow("set a file's name") << "set name"
                                       << "01.syx" << (QStringList{"01.syx"} + others) << "01.syx"
                                       << QStringList{"Lead"};
    QTest::newRow("set a bank patch's name")
        << "set name"
        << "bank.syx@2" << (QStringList{"01.syx"} + others) << "bank.syx" << QStringList{"One", "Lead", "Three"};
    QTest::newRow("duplicate a file") << "duplicate"
                                      << "01.syx" << (QStringList{"01 copy.syx", "01.syx"} + others) << "01 copy.syx"
                                      << QStringList{"Row 1"};
    // A patch copied out of a bank becomes a file of its own, named after the patch (Two gives
    // "Two copy.syx"), while a single file's copy is named after the file. others.mid(1) leaves
    // out "02.syx", which is written earlier so that the new name lands in its sorted place.
    QTest::newRow("duplicate a bank's patch")
        << "duplicate"
        << "bank.syx@2" << (QStringList{"01.syx", "02.syx", "Two copy.syx"} + others.mid(1)) << "Two copy.syx"
        << QStringList{"Two"};
    // The trashed file cannot be looked into any more, so this case checks that the bank beside it
    // is untouched.
    QTest::newRow("trash a file") << "delete"
                                  << "01.syx" << others << "bank.syx" << QStringList{"One", "Two", "Three"};
    QTest::newRow("trash a bank, whole") << "delete"
                                         << "bank.syx@3" << QStringList{"01.syx", "02.syx"} << "01.syx"
                                         << QStringList{"Row 1"};
    QTest::newRow("move a file") << "move"
                                 << "01.syx" << (others + QStringList{"sub/01.syx"}) << "sub/01.syx"
                                 << QStringList{"Row 1"};
    QTest::newRow("move a bank, whole") << "move"
                                        << "bank.syx@1"
                                        << (QStringList{"01.syx", "02.syx", "sub/bank.syx@1", "sub/bank.syx@2",
                                                        "sub/bank.syx@3"})
                                        << "sub/bank.syx" << QStringList{"One", "Two", "Three"};
  }
  void eachOperationOnAFileAndOnABanksRow() {
    QFETCH(QString, operation);
    QFETCH(QString, row);
    QFETCH(QStringList, rows);
    QFETCH(QString, file);
    QFETCH(QStringList, patches);
    LibraryEditor& editor = Start();
    QString asked;
    // The question's text is kept for the check at the end. Without a yes here the delete cases
    // would not go through.
    editor.Library().Questions().confirm = [&](const QString& question) {
      asked = question;
      return true;
    };
    Select(row);
    Run(operation);
    // On failure the rows actually listed are printed, since the wait itself yields nothing but
    // false.
    QVERIFY2(Done(rows), qPrintable(Rows().join(QLatin1Char(' '))));
    QCOMPARE(PatchNamesIn(Path(file)), patches);
    QVERIFY2(editor.shell.dialogs->messages.empty(), qPrintable(First(editor.shell.dialogs->messages)));
    if (operation == "delete") {
      // The part before "@" is the file: "bank.syx@3" gives "bank.syx", and a name without "@"
      // comes back whole.
      const QString name = row.section(QLatin1Char('@'), 0, 0);
      // To the desktop's trash, after a question that names the file (and a bank's patches).
      QCOMPARE(asked, row.contains(QLatin1Char('@'))
                          ? QStringLiteral("Move the bank \"%1\" to the trash, with all 3 of its patches?").arg(name)
                          : QStringLiteral("Move \"%1\" to the trash?").arg(name));
      QVERIFY(QFile::exists(data_->filePath("Trash/files/" + name)));
    }
  }

  void theActionsSayWhatTheyActOn_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("texts");  // rename, set name, duplicate, delete
    QTest::addColumn<QList<bool>>("enabled");
    QTest::newRow("a file") << QStringList{"01.syx"}
                            << QStringList{"Rename File...", "Set Patch Name...", "Duplicate", "Move to the Trash..."}
                            << QList<bool>{true, true, true, true};
    QTest::newRow("a bank's row") << QStringList{"bank.syx@2"}
                                  << QStringList{"Rename Bank File...", "Set Patch Name...", "Duplicate",
                                                 "Move Bank File to the Trash..."}
                                  << QList<bool>{true, true, true, true};
    // Three rows in two files: duplicating counts patches, so 3, while the trash takes whole
    // files, so 2. The two actions that need a single row keep their wording and are disabled.
    QTest::newRow("several") << QStringList{"01.syx", "bank.syx@1", "bank.syx@2"}
                             << QStringList{"Rename File...", "Set Patch Name...", "Duplicate 3 Patches",
                                            "Move 2 Files to the Trash..."}
                             << QList<bool>{false, false, true, true};
  }
  void theActionsSayWhatTheyActOn() {
    QFETCH(QStringList, rows);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, enabled);
    Start();
    for (const QString& row : rows) Select(row);
    // The order must match the columns of the data rows, as the index picks the text and the
    // enabled state. The loop also checks that the menu of the rows holds the same action, not a
    // second one of the same name.
    const QStringList names{"RenameFile", "SetPatchName", "DuplicatePatch", "DeleteFile"};
    for (int i = 0; i < names.size(); ++i) {
      QAction* action = editor_->Library().FileAction(names[i]);
      QVERIFY(action);
      QCOMPARE(action->text(), texts[i]);
      QCOMPARE(action->isEnabled(), enabled[i]);
      QVERIFY(editor_->Library().RowsMenu()->actions().contains(action));
    }
    QCOMPARE(editor_->Library().FileAction("RenameFile")->shortcut(), QKeySequence(Qt::Key_F2));
  }

  void f2AsksForTheNewNameAndDeleteAsksFirst() {
    LibraryEditor& editor = Start();
    QStringList asked;
    // Keeps the title, the label and the text offered for editing, then answers "Crunch". The
    // offered text is the name without its ending, "bank", and the ending is put back on the new
    // name, giving "Crunch.syx".
    editor.Library().Questions().askName = [&](const QString& title, const QString& label, const QString& text) {
      asked << title << label << text;
      return std::optional<QString>(QStringLiteral("Crunch"));
    };
    // Answers no to the trash question. The function holds a reference to it, so it has to live as
    // long as the keys are being pressed.
    bool answer = false;
    editor.Library().Questions().confirm = [&](const QString&) { return answer; };
    Select("bank.syx@2");
    editor.View().setFocus();
    QTest::keyClick(&editor.View(), Qt::Key_F2);
    QCOMPARE(asked, (QStringList{"Rename Bank File",
                                 "New name of the bank file \"bank.syx\" (all of its patches go with it):", "bank"}));
    QVERIFY(Done({"01.syx", "02.syx", "Crunch.syx@1", "Crunch.syx@2", "Crunch.syx@3"}));
    // The row chosen stays chosen under its new name.
    QCOMPARE(editor.Library().SelectedPatches().size(), std::size_t{1});
    QCOMPARE(editor.Library().SelectedPatches().front().path, Path("Crunch.syx").toStdString());
    // No to the question: nothing goes.
    editor.View().setFocus();
    QTest::keyClick(&editor.View(), Qt::Key_Delete);
    // Waiting first gives the check below its meaning: a removal posted despite the no would have
    // been carried out by now.
    QVERIFY(editor.Settled());
    QVERIFY(QFile::exists(Path("Crunch.syx")));
  }

  void refusalsAreToldAndLoseNothing_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("obstacle");  // taken: the name is taken; folder, fifo: the row's file is now one
    QTest::addColumn<QString>("words");
    // Five operations against two obstacles make ten cases. Their words are left empty because the
    // wording is not fixed for them.
    for (const char* op : {"rename", "set name", "duplicate", "delete", "move"}) {
      QTest::addRow("%s, a folder there now", op) << op << "folder"
                                                  << "";
      QTest::addRow("%s, a pipe there now", op) << op << "fifo"
                                                << "";
    }
    QTest::newRow("rename onto a name taken") << "rename"
                                              << "taken"
                                              << "already holds a file named \"Lead.syx\"";
    QTest::newRow("move onto a name taken") << "move"
                                            << "taken"
                                            << "already holds a file named \"01.syx\"";
    QTest::newRow("set a name too long") << "set name"
                                         << "long"
                                         << "patch name cannot be set";
  }
  // Each case puts something in the way of one operation on "01.syx", expects exactly one message,
  // and then checks that the disk is as it was before the operation.
  void refusalsAreToldAndLoseNothing() {
    QFETCH(QString, operation);
    QFETCH(QString, obstacle);
    QFETCH(QString, words);
    LibraryEditor& editor = Start();
    editor.Library().Questions().confirm = [](const QString&) { return true; };
    if (obstacle == "taken") {
      // Both target names are occupied whichever operation runs: "Lead.syx" stops the rename and
      // "sub/01.syx" the move. Done then waits until the window lists them, which also keeps that
      // scan apart from the operation.
      WriteFile(Path("Lead.syx"), PatchBytes("Taken"));
      WriteFile(Path("sub/01.syx"), PatchBytes("Taken"));
      QVERIFY(Done({"01.syx", "02.syx", "Lead.syx", "bank.syx@1", "bank.syx@2", "bank.syx@3", "sub/01.syx"}));
    }
    Select("01.syx");
    // Does nothing by default, so the call after the operation is valid in the cases that never
    // hold the thread.
    std::function<void()> release = [] {};
    if (obstacle == "folder" || obstacle == "fifo") {
      // With the thread held, the list still shows "01.syx" as the file it was while the disk
      // already has a folder or a pipe in its place. Without the hold a rescan could drop the row
      // first, and the operation would never meet the obstacle.
      release = HoldLibraryThread();
      QVERIFY(QFile::remove(Path("01.syx")));
      if (obstacle == "folder")
        QVERIFY(QDir().mkdir(Path("01.syx")));
      else
        QCOMPARE(::mkfifo(Path("01.syx").toLocal8Bit().constData(), 0644), 0);
    }
    if (obstacle == "long")
      editor.Library().SetPatchNameOfSelected(QStringLiteral("Fourteen chars"));
    else
      Run(operation);
    // The operation is queued by now, so it is the next thing the thread takes up after the hold.
    // Settled must come after this line.
    release();
    QVERIFY(editor.Settled());
    // The message may appear a little after the work ends, so the count is polled.
    QTRY_COMPARE_WITH_TIMEOUT(editor.shell.dialogs->messages.size(), std::size_t{1}, 5000);
    const QString message = editor.shell.dialogs->messages.front();
    QVERIFY2(message.contains(Path("01.syx")) || message.contains(words), qPrintable(message));
    if (!words.isEmpty()) QVERIFY2(message.contains(words), qPrintable(message));
    // Nothing was replaced, written or removed.
    if (obstacle == "fifo") QVERIFY(IsFifo(Path("01.syx")));
    if (obstacle == "folder") QVERIFY(QFileInfo(Path("01.syx")).isDir());
    if (obstacle == "long") QCOMPARE(PatchNamesIn(Path("01.syx")), QStringList{"Row 1"});
    if (obstacle == "taken") {
      QCOMPARE(PatchNamesIn(Path("01.syx")), QStringList{"Row 1"});
      QCOMPARE(PatchNamesIn(Path("Lead.syx")), QStringList{"Taken"});
      QCOMPARE(PatchNamesIn(Path("sub/01.syx")), QStringList{"Taken"});
    }
    // Outside the "taken" cases the target names must not exist: a refused operation leaves no new
    // file, half written or whole.
    QVERIFY(!QFile::exists(Path("Lead.syx")) || obstacle == "taken");
    QVERIFY(!QFile::exists(Path("01 copy.syx")));
    QVERIFY(!QFile::exists(Path("sub/01.syx")) || obstacle == "taken");
    // Covers the delete cases too: a folder or a pipe standing where the file was is not trashed
    // in its place.
    QVERIFY(QDir(data_->filePath("Trash/files")).isEmpty());
  }

  void withNoTrashOnTheDesktopNothingIsDeleted() {
    LibraryEditor& editor = Start();
    editor.Library().Questions().confirm = [](const QString&) { return true; };
    // The desktop's trash is under XDG_DATA_HOME, here under a regular file: none can be made.
    WriteFile(data_->filePath("not-a-folder"), Bytes{1});
    // Changed while the editor is already running, so the delete meets a trash location that
    // cannot be created: no folder can be made below a regular file.
    qputenv("XDG_DATA_HOME", data_->filePath("not-a-folder/share").toLocal8Bit());
    Select("01.syx");
    editor.Library().DeleteSelected();
    QVERIFY(editor.Settled());
    QTRY_COMPARE_WITH_TIMEOUT(editor.shell.dialogs->messages.size(), std::size_t{1}, 5000);
    QVERIFY2(editor.shell.dialogs->messages.front().contains(QStringLiteral("no trash")),
             qPrintable(First(editor.shell.dialogs->messages)));
    // The file is still there with its patch whole; a refused trash does not turn into a plain
    // removal.
    QCOMPARE(PatchNamesIn(Path("01.syx")), QStringList{"Row 1"});
    // Restored while this editor is still up. The next editor sets the variable again in its
    // constructor.
    qputenv("XDG_DATA_HOME", data_->path().toLocal8Bit());
  }

  void theMainWindowFollowsItsFile_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("caption");  // empty: no file
    QTest::newRow("a file renamed") << "rename"
                                    << "01.syx"
                                    << "Lead.syx";
    QTest::newRow("a bank renamed") << "rename"
                                    << "bank.syx@2"
                                    << "Lead.syx@2";
    QTest::newRow("a file moved") << "move"
                                  << "01.syx"
                                  << "sub/01.syx";
    QTest::newRow("a bank moved") << "move"
                                  << "bank.syx@2"
                                  << "sub/bank.syx@2";
    QTest::newRow("a file trashed") << "delete"
                                    << "01.syx"
                                    << "";
    QTest::newRow("a bank trashed") << "delete"
                                    << "bank.syx@2"
                                    << "";
  }
  // Opens a row in the main window, runs the operation on its file, and checks that the window's
  // caption and its Save use the new place, or no place at all after a trash.
  void theMainWindowFollowsItsFile() {
    QFETCH(QString, operation);
    QFETCH(QString, row);
    QFETCH(QString, caption);
    LibraryEditor& editor = Start();
    editor.Library().Questions().confirm = [](const QString&) { return true; };
    TForm1& form = editor.shell.app->Form1();
    // Counted before the row is made current, so that one more patch at the device shows that the
    // row was opened.
    const std::size_t sent = editor.corvan->PatchNames().size();
    Select(row);
    // Select did not move the current row, and the current row is what opens a patch. NoUpdate
    // leaves the selection as it is, so the operation still acts on the same row.
    editor.View().selectionModel()->setCurrentIndex(editor.View().selectionModel()->selectedRows().front(),
                                                    QItemSelectionModel::NoUpdate);
    QTRY_COMPARE_WITH_TIMEOUT(editor.corvan->PatchNames().size(), sent + 1, 5000);
    Run(operation);
    QVERIFY(editor.Settled());
    if (!caption.isEmpty()) {
      // windowTitle returns the text as it was set, so Qt's "[*]" placeholder for the modified
      // mark is part of the comparison whether or not the mark shows.
      QCOMPARE(form.windowTitle(), QStringLiteral("Corvan editor %1[*]").arg(Path(caption)));
      QVERIFY(!form.HasUnsavedChanges());
      // Save writes the new file, as a file or into the bank's place.
      auto* volume = form.FindControl(QStringLiteral("AmpVol"));
      volume->setFocus();
      // One step of a control changes the image, so that the save has something new to write and
      // old contents of the file could not pass for it.
      QTest::keyClick(volume, Qt::Key_Up);
      form.Save1->trigger();
      const QString file = Path(caption.section(QLatin1Char('@'), 0, 0));
      // Places count from 1. The bank cases open "@2", and a file with a single patch is read as a
      // bank whose first group is that patch.
      const int number = caption.contains(QLatin1Char('@')) ? 2 : 1;
      const device::Bank bank = device::ReadBank(file.toStdString());
      QCOMPARE(bank.Group(number)->image.Bytes(), editor.shell.app->Session().Image().Bytes());
      QVERIFY(editor.shell.dialogs->messages.empty());
    } else {
      // No file: the image stays, marked changed, and Save asks where.
      QCOMPARE(form.windowTitle(), QStringLiteral("Corvan editor[*]"));
      // With its file in the trash, the patch exists nowhere but in the editor, so it counts as
      // unsaved although no value was edited.
      QVERIFY(form.HasUnsavedChanges());
      QVERIFY(form.isWindowModified());
      // The answer the test's dialogs give when Save asks for a path; it has to be queued before
      // the action is triggered.
      editor.shell.dialogs->paths.push_back(Path("sub/saved.syx"));
      form.Save1->trigger();
      // The saved file holds the patch that was opened: "Row 1" from the single file, "Two" from
      // the bank's second place.
      QCOMPARE(PatchNamesIn(Path("sub/saved.syx")), QStringList{row == "01.syx" ? "Row 1" : "Two"});
      QVERIFY(!form.HasUnsavedChanges());
    }
  }

  void settingTheNameOfTheOpenPatchActsAsTypingIt_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("changedBefore");
    QTest::addColumn<bool>("comparing");
    QTest::newRow("a file, saved") << "01.syx" << false << false;
    QTest::newRow("a bank's patch, saved") << "bank.syx@2" << false << false;
    QTest::newRow("a file with changes of its own") << "01.syx" << true << false;
    QTest::newRow("a file with changes, its reference shown") << "01.syx" << true << true;
  }
  // Sets the name from the library while the same patch is open in the main window, and follows
  // the change through the name field, the device, the undo history and the file.
  void settingTheNameOfTheOpenPatchActsAsTypingIt() {
    QFETCH(QString, row);
    QFETCH(bool, changedBefore);
    QFETCH(bool, comparing);
    LibraryEditor& editor = Start();
    TForm1& form = editor.shell.app->Form1();
    const std::size_t sent = editor.corvan->PatchNames().size();
    Select(row);
    editor.View().selectionModel()->setCurrentIndex(editor.View().selectionModel()->selectedRows().front(),
                                                    QItemSelectionModel::NoUpdate);
    // The device is paced, so the patch arrives some time after the row becomes current. The old
    // name is read after that, when the form shows this patch.
    QTRY_COMPARE_WITH_TIMEOUT(editor.corvan->PatchNames().size(), sent + 1, 5000);
    const QString before = form.Find<TEdit>(QStringLiteral("Patchname"))->Text().trimmed();
    // Gives the patch a change of its own that is not in the file, which must still count as
    // unsaved once the name has been set.
    if (changedBefore) {
      auto* volume = form.FindControl(QStringLiteral("AmpVol"));
      volume->setFocus();
      QTest::keyClick(volume, Qt::Key_Up);
    }
    if (comparing) form.Compare1->trigger();
    QCOMPARE(form.Comparing(), comparing);
    // Taken after the volume step, if there was one, so that the name is the single step counted
    // further down.
    const std::size_t steps = form.History().Size();
    editor.Library().SetPatchNameOfSelected(QStringLiteral("Lead"));
    QVERIFY(editor.Settled());
    // Setting the name ends the comparison, so the field read next belongs to the edited patch and
    // not to the reference.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Comparing(), 5000);
    // The window's name field, the device, one undo step, and the file.
    QTRY_COMPARE_WITH_TIMEOUT(form.Find<TEdit>(QStringLiteral("Patchname"))->Text(), QStringLiteral("Lead"), 5000);
    // Read from the device's own patch, not from the editor's image. It is polled because the
    // change still has to travel there.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(editor.DeviceName()), QStringLiteral("Lead"), 5000);
    QCOMPARE(form.History().Size(), steps + 1);
    const QString file = Path(row.section(QLatin1Char('@'), 0, 0));
    // Looks for the name among all of the file's patches, which suits both kinds of row: for the
    // bank the list is One, Lead, Three.
    QVERIFY(PatchNamesIn(file).contains(QStringLiteral("Lead")));
    // The name goes into the window and the file alike, so it adds no unsaved change: a saved
    // patch stays saved, and one with a volume change stays changed.
    QCOMPARE(form.HasUnsavedChanges(), changedBefore);
    // One undo takes back the name alone, in the field and then on the device; for "bank.syx@2" it
    // returns to "Two".
    form.Undo();
    QCOMPARE(form.Find<TEdit>(QStringLiteral("Patchname"))->Text().trimmed(), before);
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(editor.DeviceName()), before, 5000);
  }

  // The same three files are dropped twice. "Solo.syx" is new in both places, "02.syx" is new in
  // "sub" but taken beside the library's own "02.syx", and "notes.txt" is refused both times.
  void filesDroppedFromTheFileManagerAreCopiedInWithTheRefusalsInOneMessage() {
    QTemporaryDir outside;
    WriteFile(outside.filePath("Solo.syx"), PatchBytes("Solo"));
    WriteFile(outside.filePath("02.syx"), PatchBytes("Other"));
    WriteFile(outside.filePath("notes.txt"), Bytes{'h', 'i'});
    LibraryEditor& editor = Start();
    const std::unique_ptr<QMimeData> data =
        Files({outside.filePath("Solo.syx"), outside.filePath("02.syx"), outside.filePath("notes.txt")});
    // Onto a folder of the tree.
    QVERIFY(DropOnFolder("sub", *data, Qt::CopyAction));
    QVERIFY(Done({"01.syx", "02.syx", "bank.syx@1", "bank.syx@2", "bank.syx@3", "sub/02.syx", "sub/Solo.syx"}));
    // One message so far, for "notes.txt"; the two patch files went in despite it.
    QCOMPARE(editor.shell.dialogs->messages.size(), std::size_t{1});
    // Onto the rows: into the folder of the row under the drop.
    QVERIFY(DropOnRow("01.syx", *data));
    QVERIFY(editor.Settled());
    QTRY_COMPARE_WITH_TIMEOUT(editor.shell.dialogs->messages.size(), std::size_t{2}, 5000);
    // The second message covers two refusals at once, each with its path and its own reason.
    // back() picks it, as the first drop's message is still in the list.
    const QString message = editor.shell.dialogs->messages.back();
    QVERIFY2(message.contains(outside.filePath("02.syx")) && message.contains(outside.filePath("notes.txt")) &&
                 message.contains(QStringLiteral("is not a .syx file")) &&
                 message.contains(QStringLiteral("already holds a file of that name")),
             qPrintable(message));
    // The library's own file keeps "Row 2"; the dropped one holds "Other", so a replacement would
    // show here.
    QCOMPARE(PatchNamesIn(Path("02.syx")), QStringList{"Row 2"});
    QTRY_VERIFY_WITH_TIMEOUT(Rows().contains(QStringLiteral("Solo.syx")), 5000);
    QVERIFY(!QFile::exists(Path("notes.txt")));
  }

  void rowsDraggedOntoAFolderMoveTheirFiles() {
    LibraryEditor& editor = Start();
    // Three rows but two files, with the bank's second patch left out on purpose: it has to move
    // with the others all the same.
    Select("01.syx");
    Select("bank.syx@1");
    Select("bank.syx@3");
    editor.Library().SetTagsOfSelection(QStringLiteral("live"));
    QTableView& view = editor.View();
    const QModelIndexList rows = view.selectionModel()->selectedRows();
    // mimeData hands over a new object that the caller owns, and it has to stay alive until the
    // drop has been handled.
    std::unique_ptr<QMimeData> data(view.model()->mimeData(rows));
    QVERIFY(data->hasUrls());
    QCOMPARE(data->urls().size(), 2);  // the bank once
    QVERIFY(FolderItem("sub"));
    QVERIFY(DropOnFolder("sub", *data, Qt::MoveAction));
    // "bank.syx@2" is listed under "sub" although it was not selected, because the file moves as a
    // whole.
    QVERIFY(Done({"02.syx", "sub/01.syx", "sub/bank.syx@1", "sub/bank.syx@2", "sub/bank.syx@3"}));
    QVERIFY(editor.shell.dialogs->messages.empty());
    // The tags went with the files.
    QCOMPARE(editor.Cell("sub/01.syx", LibraryModel::Tags), QStringLiteral("live"));
    // The selection holds the same three patches under their new paths, not the bank's second one
    // as well.
    QCOMPARE(editor.Library().SelectedPatches().size(), std::size_t{3});
  }

  void theFolderTreeShowsTheFoldersAndTheirSubfolders() {
    // Made before Start, so the first scan finds both levels. Start then asks for "sub" again,
    // which exists by that time.
    MakeFolders(Path("sub/deeper").toStdString());
    Start();
    QTreeWidget* tree = editor_->Library().FolderTree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    // The added folder is shown by its full path and the folders below it by their bare names,
    // which is what FolderItem searches for.
    QCOMPARE(tree->topLevelItem(0)->text(0), folder_->path());
    QTreeWidgetItem* sub = FolderItem("sub");
    QVERIFY(sub && sub->parent() == tree->topLevelItem(0));
    QTreeWidgetItem* deeper = FolderItem("deeper");
    QVERIFY(deeper && deeper->parent() == sub);
  }

  void aSetListIsExportedAsOneBankOrAsNumberedFiles_data() {
    QTest::addColumn<bool>("asBank");
    QTest::addColumn<QString>("obstacle");  // "", taken, fifo, missing (a place's file gone)
    QTest::newRow("one bank") << true << "";
    QTest::newRow("numbered files") << false << "";
    QTest::newRow("one bank onto a pipe") << true << "fifo";
    QTest::newRow("numbered files, one name taken") << false << "taken";
    QTest::newRow("one bank, a place's file gone") << true << "missing";
    QTest::newRow("numbered files, a place's file gone") << false << "missing";
  }
  // Builds a set list of three places, Two, Row 1 and Two again, and exports it through the
  // button's menu. An obstacle must stop the export as a whole: nothing may be left from the
  // places before the one that failed.
  void aSetListIsExportedAsOneBankOrAsNumberedFiles() {
    QFETCH(bool, asBank);
    QFETCH(QString, obstacle);
    LibraryEditor& editor = Start();
    LibraryWindow& library = editor.Library();
    library.CreateSetList(QStringLiteral("Friday"));
    // The list must be in the choice box before rows can be added to it.
    QTRY_COMPARE_WITH_TIMEOUT(library.SetListChoice()->count(), 1, 5000);
    for (const char* row : {"bank.syx@2", "01.syx", "bank.syx@2"}) {
      // Select adds to the selection, so without clearing, the second round would add two rows
      // instead of one. The repeated row checks that a patch may stand in the list twice.
      editor.View().clearSelection();
      Select(row);
      library.AddSelectedToSetList();
    }
    QVERIFY(editor.Settled());
    QTemporaryDir out;
    const QString bank = out.filePath("Friday.syx");
    if (obstacle == "fifo") QCOMPARE(::mkfifo(bank.toLocal8Bit().constData(), 0644), 0);
    // The name that place 2 would get: the number in two digits, then the patch's name.
    if (obstacle == "taken") WriteFile(out.filePath("02 Row 1.syx"), PatchBytes("Taken"));
    // Removes the source of place 2 after the list was made, so the list still refers to a file
    // that is gone.
    if (obstacle == "missing") QVERIFY(QFile::remove(Path("01.syx")));
    // Stays empty unless the window asks for a path, so the comparison below also shows that the
    // question was put.
    std::optional<QString> suggested;
    library.Questions().askBankPath = [&](const QString& name) {
      suggested = name;
      return std::optional<QString>(bank);
    };
    library.Questions().askExportFolder = [&] { return std::optional<QString>(out.path()); };
    auto* button = library.findChild<QPushButton*>(QStringLiteral("ExportSetList"));
    QVERIFY(button && button->text() == QStringLiteral("Export Set List..."));
    // The actions are found by object name in the button's menu, so their visible texts may change
    // without breaking this.
    button->menu()
        ->findChild<QAction*>(asBank ? QStringLiteral("ExportAsBank") : QStringLiteral("ExportAsFiles"))
        ->trigger();
    QVERIFY(editor.Settled());
    if (asBank) QCOMPARE(suggested, QStringLiteral("Friday.syx"));
    if (obstacle.isEmpty()) {
      QVERIFY2(editor.shell.dialogs->messages.empty(), qPrintable(First(editor.shell.dialogs->messages)));
      if (asBank) {
        QCOMPARE(PatchNamesIn(bank), (QStringList{"Two", "Row 1", "Two"}));
        // The bank is the three patches one after another with nothing between them, so its size
        // is exactly three times kPatchSize.
        QCOMPARE(QFileInfo(bank).size(), qint64{3} * kPatchSize);
      } else {
        // entryList sorts by name, and the leading numbers make that the order of the set list.
        // They also keep the two copies of Two apart.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), (QStringList{"01 Two.syx", "02 Row 1.syx", "03 Two.syx"}));
        QCOMPARE(PatchNamesIn(out.filePath("02 Row 1.syx")), QStringList{"Row 1"});
      }
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(editor.shell.dialogs->messages.size(), std::size_t{1}, 5000);
    const QString message = editor.shell.dialogs->messages.front();
    QVERIFY2(message.startsWith(QStringLiteral("The set list was not exported")), qPrintable(message));
    // Places are counted from 1, so "01.syx", added second, is place 2.
    if (obstacle == "missing")
      QVERIFY2(message.contains(QStringLiteral("place 2 of the set list")), qPrintable(message));
    if (obstacle == "taken") QVERIFY2(message.contains(QStringLiteral("\"02 Row 1.syx\"")), qPrintable(message));
    // Nothing written, nothing replaced.
    if (obstacle == "fifo") QVERIFY(IsFifo(bank));
    if (obstacle == "taken") {
      // "01 Two.syx" is missing as well, although its own name was free: the taken name has to be
      // found before the first file is left behind.
      QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"02 Row 1.syx"});
      QCOMPARE(PatchNamesIn(out.filePath("02 Row 1.syx")), QStringList{"Taken"});
    }
    // The first place could still be read, yet neither a bank holding that one patch nor its
    // numbered file remains.
    if (obstacle == "missing") QVERIFY(QDir(out.path()).isEmpty());
  }
};

// Supplies main with the application object that widgets need, then runs the private slots. The
// class is declared in a source file, so its moc output has to be included below it.
QTEST_MAIN(LibraryFilesTest)
#include "LibraryFilesTest.moc"
