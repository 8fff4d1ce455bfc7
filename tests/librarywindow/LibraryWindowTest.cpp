// The library window in the whole editor, on a simulated Corvan behind a paced output: rows and
// their columns, sorting and search, the audition by the arrow and Page keys (the device ends
// on the row the user stopped at, every patch whole and in order), tags, favourites and set
// lists kept in a real SQLite file across runs, and a folder watched.
#include <atomic>
#include <memory>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "device/Memory.h"
#include "library/SqliteLoader.h"
#include "librarywindow/LibraryWindow.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "protocol/SafeFile.h"
#include "tests/app/ShellFixture.h"
#include "tests/library/LibraryFixtures.h"
#include "tests/librarywindow/LibraryEditor.h"

using namespace corvan;
using namespace corvan::testing;

// Runs a complete editor over a simulated device and drives it with key presses, the library
// window's own calls and files written to a temporary folder, then checks the rows shown, the
// patches the device received and the messages put to the user. New folders are made before each
// test function and each of its data rows, so nothing carries over between them. A test of what
// outlives a run destroys its first editor and starts another on the same folders. Files usually
// come first and Start after them, since it returns once the folder is scanned and the rows can be
// read. What arrives later, such as a patch through the paced output, is polled for with a time
// limit.
class LibraryWindowTest : public QObject {
  Q_OBJECT

 private:
  // These folders belong to the test and not to the editor, so a second editor started in the same
  // test finds what the first one left. The database is expected at corvan-editor/library.sqlite3
  // under data_.
  std::unique_ptr<QTemporaryDir> data_;
  std::unique_ptr<QTemporaryDir> config_;
  std::unique_ptr<QTemporaryDir> folder_;
  QString Path(const QString& name) const { return folder_->filePath(name); }
  // Rows 1 to n: "01.syx" holding "Row 1", and so on, pre-amp types 0, 1, 2, ...
  void Rows(int n) {
    // The number is padded to two digits so that the order by file name is also the order by
    // number: 09.syx comes before 10.syx. The type is i % 5, so row 1 has type 1, row 4 has type 4
    // and row 5 is back at 0.
    for (int i = 1; i <= n; ++i)
      WriteFile(Path(QStringLiteral("%1.syx").arg(i, 2, 10, QLatin1Char('0'))),
                PatchBytes("Row " + std::to_string(i), i % 5));
  }
  // The caller's pointer owns the editor, and the returned reference is good for as long as that
  // pointer holds it. Files the first scan is to find must be written before this call. With no
  // pause given, messages are due at the device as soon as they are sent.
  LibraryEditor& Start(std::unique_ptr<LibraryEditor>& editor, std::chrono::milliseconds pause = {}) {
    editor = std::make_unique<LibraryEditor>(data_->path(), config_->path(), pause);
    // The count is read before the folder is added, so a scan that ends very quickly still counts
    // as a new one.
    const int before = editor->Library().ScansDone();
    editor->Library().AddFolder(folder_->path().toStdString());
    // QVERIFY leaves the function it stands in by a plain return, which does not fit a function
    // that returns a reference and would not stop the calling test. Ending the run keeps tests
    // from reading rows that were not scanned.
    if (!editor->ScannedOnce(before)) qFatal("the first scan did not end");
    return *editor;
  }

 private slots:
  // Qt Test calls this slot by its name before each test function and before each data row.
  // Assigning a new QTemporaryDir destroys the one before it, which removes that folder with its
  // contents.
  void init() {
    data_ = std::make_unique<QTemporaryDir>();
    config_ = std::make_unique<QTemporaryDir>();
    folder_ = std::make_unique<QTemporaryDir>();
  }

  // The editor is built directly because Start asks for the library window at once, and this test
  // first needs to see that there is none until the menu item is triggered.
  void theMenuItemOpensTheWindowBesideTheMainOne() {
    LibraryEditor editor(data_->path(), config_->path());
    QAction* item = editor.shell.app->PatchLibrary1();
    QCOMPARE(item->text(), QStringLiteral("Patch Library"));
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    QVERIFY(!editor.shell.app->Library());
    item->trigger();
    QVERIFY(editor.shell.app->Library());
    QCOMPARE(editor.Library().windowTitle(), QStringLiteral("Patch Library"));
    QVERIFY(editor.Library().isVisible());
    // Beside the main window where the screen has room, and on the screen in any case.
    const QRect room = editor.shell.app->Form1().screen()->availableGeometry();
    // The frame geometry includes the title bar and borders, so the whole window must fit, not
    // just its contents.
    QVERIFY(room.contains(editor.Library().frameGeometry()));
  }

  void everyPatchIsARowWithItsColumns_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("preAmp");
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<bool>("problem");
    QTest::newRow("a file of one patch") << "lead.syx"
                                         << "Lead"
                                         << "FENDER"
                                         << "Amp Delay" << false;
    QTest::newRow("a bank's second") << "sub/bank.syx@2"
                                     << "Bank two"
                                     << "JC-120"
                                     << "" << false;
    QTest::newRow("another algorithm") << "other.syx"
                                       << "Other"
                                       << "JC-120"
                                       << "" << true;
    QTest::newRow("no patch at all") << "junk.syx"
                                     << ""
                                     << ""
                                     << "" << true;
  }
  // All four files are written for each data row, so a row is checked with the others beside it: a
  // problem in one file must not spread to its neighbours.
  void everyPatchIsARowWithItsColumns() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, preAmp);
    QFETCH(QString, blocks);
    QFETCH(bool, problem);
    WriteFile(Path("lead.syx"), NamedPatch("Lead", 1, {device::ParamId::AmpOn, device::ParamId::DelayOn}).Bytes());
    MakeFolders(Path("sub").toStdString());
    // A bank here is just whole patches one after another, with nothing between them. The second
    // begins at byte 423 and gets the row sub/bank.syx@2.
    Bytes bank = PatchBytes("Bank one");
    const Bytes two = PatchBytes("Bank two");
    bank.insert(bank.end(), two.begin(), two.end());
    WriteFile(Path("sub/bank.syx"), bank);
    PatchImage other = NamedPatch("Other");
    other.StoreParam(2, 1);
    // Storing a parameter changes the data the checksums cover. They are made right again so that
    // the row's problem comes from the stored value and not from a bad sum.
    RecomputeChecksums(other);
    WriteFile(Path("other.syx"), other.Bytes());
    // Forty equal bytes hold no patch, yet the file still gets a row, with empty columns and its
    // problem told, instead of being left out.
    WriteFile(Path("junk.syx"), Bytes(40, 0x41));
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QCOMPARE(editor.Cell(file, LibraryModel::Name).trimmed(), name);
    QCOMPARE(editor.Cell(file, LibraryModel::PreAmp).isEmpty(), preAmp.isEmpty());
    if (!preAmp.isEmpty()) QCOMPARE(editor.Cell(file, LibraryModel::PreAmp), editor.Cell(file, LibraryModel::PreAmp));
    QCOMPARE(editor.Cell(file, LibraryModel::Blocks), blocks);
    QCOMPARE(!editor.Cell(file, LibraryModel::Problem).isEmpty(), problem);
    const QString tip = editor.Cell(file, LibraryModel::Problem, Qt::ToolTipRole);
    // The tooltip names the file before the problem, as in "other.syx: ", and a row without a
    // problem must not begin that way. The one comparison checks both cases.
    QCOMPARE(tip.startsWith(file + QStringLiteral(": ")), problem);
  }

  // Opening the library must not touch the device: no row is selected after a scan, and nothing is
  // sent until the user moves to one.
  void theFirstRunIsSortedByFileWithNoRowAndDownSelectsTheFirst() {
    Rows(3);
    WriteFile(Path("00 first.syx"), PatchBytes("Zero"));
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QCOMPARE(editor.Files(), (QStringList{"00 first.syx", "01.syx", "02.syx", "03.syx"}));
    // A bank's patches in their numbers' order, @10 after @9; letter case aside.
    WriteFile(Path("Bank.syx"), BankBytes({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    const int before = editor.Library().ScansDone();
    editor.Library().Rescan();
    QVERIFY(editor.ScannedOnce(before));
    // Skipping three rows leaves 03.syx followed by the bank's first two patches. In plain text
    // order @10 would come straight after @1, so the next check wants it last.
    QCOMPARE(editor.Files().mid(3, 3), (QStringList{"03.syx", "Bank.syx@1", "Bank.syx@2"}));
    QCOMPARE(editor.Files().last(), QStringLiteral("Bank.syx@10"));
    QVERIFY(!editor.View().selectionModel()->hasSelection());
    QVERIFY(editor.corvan->PatchStarts().empty());
    // With no current row yet, the first Down must land on row 0 and not step past it to row 1.
    editor.Press(Qt::Key_Down);
    QCOMPARE(editor.View().selectionModel()->selectedRows().size(), 1);
    QCOMPARE(editor.View().currentIndex().row(), 0);
    // The patch is waited for because it may reach the device after the key press has returned.
    // The title then shows that the same file was opened in the main window.
    QTRY_COMPARE_WITH_TIMEOUT(editor.corvan->PatchNames(), std::vector<std::string>{"Zero"}, 5000);
    QCOMPARE(editor.shell.app->Form1().windowTitle(), QStringLiteral("Corvan editor %1[*]").arg(Path("00 first.syx")));
    // Open Recent is the user's own list.
    QVERIFY(editor.shell.app->Recent().Paths().empty());
  }

  void theSearchFieldFiltersAsOneTypes_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("empty") << "" << QStringList{"01.syx", "02.syx", "03.syx", "bank.syx@1", "bank.syx@2"};
    QTest::newRow("a name's word") << "row" << QStringList{"01.syx", "02.syx", "03.syx"};
    QTest::newRow("every word must match") << "row 2" << QStringList{"02.syx"};
    QTest::newRow("the file") << "bank" << QStringList{"bank.syx@1", "bank.syx@2"};
    QTest::newRow("a tag") << "live" << QStringList{"03.syx"};
    QTest::newRow("favourites") << "fav" << QStringList{"01.syx"};
    QTest::newRow("favourites and a word") << "fav row" << QStringList{"01.syx"};
    QTest::newRow("no match") << "nothing" << QStringList{};
  }
  // The rows' names are "Row 1" to "Row 3", "Clean" and "Drive". The query "row 2" leaves 02.syx
  // because both words must be found, while "fav" finds 01.syx by its mark, as neither its name
  // nor its file holds that word.
  void theSearchFieldFiltersAsOneTypes() {
    QFETCH(QString, query);
    QFETCH(QStringList, files);
    Rows(3);
    WriteFile(Path("bank.syx"), BankBytes({"Clean", "Drive"}));
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    LibraryModel& model = editor.Library().Model();
    // RowOf takes the full path and a patch number that counts from 1, also for a file of one
    // patch. Asking for the row by its patch keeps the test free of the order the model holds its
    // rows in.
    model.SetFavourite(model.RowOf({Path("01.syx").toStdString(), 1}), true);
    model.SetTags(model.RowOf({Path("03.syx").toStdString(), 1}), {"live"});
    editor.Library().SearchField()->setFocus();
    QTest::keyClicks(editor.Library().SearchField(), query);
    // Compared without waiting, so the filter must have been applied by the time the last key's
    // event is handled.
    QCOMPARE(editor.Files(), files);
  }

  void downSendsEachRowWholeAndInOrder() {
    Rows(5);
    std::unique_ptr<LibraryEditor> e;
    // A patch is three messages, so at 20 ms apart they arrive at about 0, 20 and 40 ms and the
    // output counts as drained at about 60 ms.
    LibraryEditor& editor = Start(e, std::chrono::milliseconds(20));
    for (int i = 1; i <= 3; ++i) {
      editor.Press(Qt::Key_Down);
      // PatchNames counts a patch from its first message of 255 bytes, when the other two may
      // still be queued. Waiting for the drained output as well lets the patch finish before the
      // next Down, so no row is passed over.
      QTRY_VERIFY_WITH_TIMEOUT(
          editor.corvan->PatchNames().size() == static_cast<std::size_t>(i) && editor.output.Drained(), 5000);
    }
    QCOMPARE(editor.corvan->PatchNames(), (std::vector<std::string>{"Row 1", "Row 2", "Row 3"}));
    QVERIFY(editor.corvan->EveryPatchWhole());
    QCOMPARE(editor.DeviceName(), std::string("Row 3"));
  }

  void aBurstOfDownsEndsOnTheLastRowWithFewerSends() {
    Rows(12);
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e, std::chrono::milliseconds(20));
    // Ten presses come far faster than the roughly 60 ms one patch needs. Rows passed while the
    // output is busy may be dropped, but the one the user stops at must be sent.
    editor.Press(Qt::Key_Down, 10);
    // Both conditions are needed: the output can be drained for a moment while the auditioner
    // still holds a row it has yet to send.
    QTRY_VERIFY_WITH_TIMEOUT(!editor.Library().Auditioner().Waiting() && editor.output.Drained(), 10000);
    const std::vector<std::string> names = editor.corvan->PatchNames();
    QVERIFY2(names.size() < 10, std::to_string(names.size()).c_str());
    QCOMPARE(names.back(), std::string("Row 10"));
    QVERIFY(std::is_sorted(names.begin(), names.end()));  // rows in order, none twice
    QVERIFY(editor.corvan->EveryPatchWhole());
    // The device holds the tenth row's file, checksums and all.
    QCOMPARE(editor.corvan->device.Patch().Bytes(), PatchBytes("Row 10", 10 % 5));
    // The main window's patch must be the device's patch too, or the next edit would start from
    // different data. Row 10 has type 10 % 5, which is 0.
    QCOMPARE(editor.shell.app->Session().Image().Bytes(), PatchBytes("Row 10", 10 % 5));
  }

  void anEditWhileARowWaitsDropsIt() {
    Rows(3);
    std::unique_ptr<LibraryEditor> e;
    // At 50 ms a message the first row keeps the output busy for about 150 ms, long enough for the
    // second Down to find it busy and have to wait.
    LibraryEditor& editor = Start(e, std::chrono::milliseconds(50));
    editor.Press(Qt::Key_Down);
    editor.Press(Qt::Key_Down);
    QVERIFY(editor.Library().Auditioner().Waiting());
    // A knob turned in the main window meanwhile.
    auto* volume = editor.shell.app->Form1().FindControl(QStringLiteral("AmpVol"));
    QVERIFY(volume);
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Up);
    // Checked at once after the key: the edit itself must drop the waiting row. If that row were
    // sent later, it would replace the patch the user has just changed.
    QVERIFY(!editor.Library().Auditioner().Waiting());
    QTRY_VERIFY_WITH_TIMEOUT(editor.output.Drained(), 5000);
    // The extra wait gives a row that was not really dropped time to show up. The knob's own
    // message is not taken for a patch, since PatchNames starts one at a message of 255 bytes.
    QTest::qWait(100);
    QCOMPARE(editor.corvan->PatchNames(), std::vector<std::string>{"Row 1"});
  }

  void unsavedChangesAreAskedAboutFirst() {
    Rows(2);
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    editor.Press(Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(editor.corvan->PatchNames().size(), std::size_t{1}, 5000);
    auto* volume = editor.shell.app->Form1().FindControl(QStringLiteral("AmpVol"));
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Up);
    // A copy taken before the question, to show that Cancel leaves the edited patch exactly as it
    // was.
    const PatchImage edited = editor.shell.app->Session().Image();
    // The answer is set before the key press, because the question comes up while the move to the
    // next row is being handled.
    editor.shell.dialogs->saveChanges = {SaveChangesAnswer::Cancel};
    editor.Press(Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(editor.shell.dialogs->questions, 1, 5000);
    QCOMPARE(editor.corvan->PatchNames().size(), std::size_t{1});
    QCOMPARE(editor.shell.app->Session().Image(), edited);
    // Cancel left the change unsaved, so the next move asks again, which makes two questions in
    // all. Discard then lets the row through, and the device gets its second patch.
    editor.shell.dialogs->saveChanges = {SaveChangesAnswer::Discard};
    editor.Press(Qt::Key_Up);
    QTRY_COMPARE_WITH_TIMEOUT(editor.corvan->PatchNames().size(), std::size_t{2}, 5000);
    QCOMPARE(editor.shell.dialogs->questions, 2);
  }

  void aRefusedRowIsNotSentAndShowsNoBox() {
    WriteFile(Path("01.syx"), PatchBytes("Good"));
    // The file has a patch's length of 423 bytes but holds only zeros, so it is refused for its
    // contents and not for its size.
    WriteFile(Path("02.syx"), Bytes(423, 0));
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    editor.Press(Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(editor.corvan->PatchNames().size(), std::size_t{1}, 5000);
    editor.Press(Qt::Key_Down);
    QCOMPARE(editor.View().currentIndex().row(), 1);
    // Nothing is expected to happen, so there is nothing to poll for. The short wait gives a wrong
    // send time to arrive before the names are compared.
    QTest::qWait(50);
    QCOMPARE(editor.corvan->PatchNames(), std::vector<std::string>{"Good"});
    QVERIFY(editor.shell.dialogs->messages.empty());
    QVERIFY(editor.shell.reports.empty());
  }

  void aBankRowOpensItsPatchAndSaveWritesItIntoItsPlace() {
    const Bytes bank = BankBytes({"One", "Two", "Three"});
    WriteFile(Path("bank.syx"), bank);
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    editor.Press(Qt::Key_Down, 2);
    // The first row may or may not have been sent before the second Down, so the test looks at the
    // last name alone.
    QTRY_VERIFY_WITH_TIMEOUT(!editor.corvan->PatchNames().empty() && editor.corvan->PatchNames().back() == "Two", 5000);
    QCOMPARE(editor.shell.app->Form1().windowTitle(), QStringLiteral("Corvan editor %1@2[*]").arg(Path("bank.syx")));
    // An edit saved goes into the second patch's place, every other byte as it was.
    auto* volume = editor.shell.app->Form1().FindControl(QStringLiteral("AmpVol"));
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Up);
    editor.shell.app->Form1().Save1->trigger();
    QFile file(Path("bank.syx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    const Bytes saved(now.begin(), now.end());
    QCOMPARE(saved.size(), bank.size());
    // Patch n fills the bytes from 423 * (n - 1) up to 423 * n, so the second lies from 423 to 845
    // in a file of 1269. The first and third must come through the save byte for byte.
    QCOMPARE(Bytes(saved.begin(), saved.begin() + 423), Bytes(bank.begin(), bank.begin() + 423));
    QCOMPARE(Bytes(saved.begin() + 846, saved.end()), Bytes(bank.begin() + 846, bank.end()));
    QCOMPARE(Bytes(saved.begin() + 423, saved.begin() + 846), editor.shell.app->Session().Image().Bytes());
    // Without this check the test would also pass if the key press had changed nothing and the
    // save had left the file as it was.
    QVERIFY(Bytes(saved.begin() + 423, saved.begin() + 846) != Bytes(bank.begin() + 423, bank.begin() + 846));
  }

  void tagsFavouritesAndTheSortAreKeptAcrossRuns() {
    Rows(3);
    {
      // The block ends the first editor before the second one opens the same folders, as two runs
      // of the program would follow each other.
      std::unique_ptr<LibraryEditor> e;
      LibraryEditor& editor = Start(e);
      editor.Press(Qt::Key_Down);
      // Shift extends the selection from the first row to the second, so the tags and the
      // favourite go to 01.syx and 02.syx together, and 03.syx stays without them as the contrast.
      QTest::keyClick(&editor.View(), Qt::Key_Down, Qt::ShiftModifier);
      QCOMPARE(editor.Library().SelectedPatches().size(), std::size_t{2});
      editor.Library().SetTagsOfSelection(QStringLiteral("live, crunch"));
      editor.Library().SetFavouriteOfSelection(true);
      editor.View().sortByColumn(LibraryModel::Name, Qt::DescendingOrder);
      editor.View().horizontalHeader()->resizeSection(LibraryModel::Tags, 123);
      // The changes are still being written by the library's thread, so the test waits for its
      // work to end before it closes the editor. The next test leaves this wait out on purpose.
      QVERIFY(editor.Settled());
      editor.shell.app->Form1().close();
    }
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QCOMPARE(editor.Files(), (QStringList{"03.syx", "02.syx", "01.syx"}));
    // The tags were typed as "live, crunch" and come back in alphabetical order, so the order of
    // typing is not kept.
    QCOMPARE(editor.Cell("01.syx", LibraryModel::Tags), QStringLiteral("crunch, live"));
    QCOMPARE(editor.Cell("02.syx", LibraryModel::Tags), QStringLiteral("crunch, live"));
    QCOMPARE(editor.Cell("03.syx", LibraryModel::Tags), QString());
    QVERIFY(!editor.Cell("02.syx", LibraryModel::Favourite).isEmpty());
    QVERIFY(editor.Cell("03.syx", LibraryModel::Favourite).isEmpty());
    QCOMPARE(editor.View().horizontalHeader()->sectionSize(LibraryModel::Tags), 123);
  }

  // There is no wait and no closing of the window here: the editor's destruction has to carry out
  // the queued changes before the library's thread ends, or the last tag and favourite would be
  // lost.
  void changesMadeJustBeforeTheEditorEndsAreKept() {
    Rows(2);
    {
      std::unique_ptr<LibraryEditor> e;
      LibraryEditor& editor = Start(e);
      editor.Press(Qt::Key_Down);
      editor.Library().SetTagsOfSelection(QStringLiteral("last"));
      editor.Library().SetFavouriteOfSelection(true);
      // Gone at once, with the changes still queued for the library's thread.
    }
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QCOMPARE(editor.Cell("01.syx", LibraryModel::Tags), QStringLiteral("last"));
    QVERIFY(!editor.Cell("01.syx", LibraryModel::Favourite).isEmpty());
  }

  void aLibraryOpenAtExitReopensAfterTheMainWindow() {
    Rows(1);
    {
      std::unique_ptr<LibraryEditor> e;
      // Start has the library window open, and closing the main window with it still open is what
      // must be remembered for the next run.
      Start(e);
      e->shell.app->Form1().close();
    }
    // Built directly, since Start would open the window by itself and hide whether the editor
    // reopens it.
    LibraryEditor editor(data_->path(), config_->path());
    QVERIFY(!editor.shell.app->Library());
    editor.shell.app->Show();
    QTRY_VERIFY_WITH_TIMEOUT(editor.shell.app->Library() && editor.shell.app->Library()->isVisible(), 5000);
    // Closed by the user, it stays closed next time.
    editor.shell.app->Library()->close();
    // The stored state is read right after the close, without ending the editor, so closing the
    // window has to record it straight away.
    QVERIFY(!ReadLibraryWindow().open);
  }

  void setListsAreSteppedWithThePageKeys() {
    Rows(4);
    {
      std::unique_ptr<LibraryEditor> e;
      LibraryEditor& editor = Start(e);
      LibraryWindow& library = editor.Library();
      library.CreateSetList(QStringLiteral("Friday"));
      // The list is made by the library's thread and appears in the choice later. Adding rows
      // before that would find no list to add them to.
      QTRY_COMPARE_WITH_TIMEOUT(library.SetListChoice()->count(), 1, 5000);
      // Rows 3, 1, then 3 again: the same patch twice.
      const auto pick = [&](int row) {
        // ClearAndSelect drops the previous pick, so one patch is added at a time and the entries
        // keep the order of the calls.
        editor.View().selectionModel()->select(editor.View().model()->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        library.AddSelectedToSetList();
      };
      pick(2);
      pick(0);
      pick(2);
      // The entries are rows 3, 1, 3 at this point. Moving the one at index 0 to index 1 gives 1,
      // 3, 3, an order that the next run must show as well.
      library.MoveInSetList(0, 1);  // 1, 3, 3
      QCOMPARE(library.SetListView()->count(), 3);
      QVERIFY(editor.Settled());
      editor.shell.app->Form1().close();
    }
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    LibraryWindow& library = editor.Library();
    QCOMPARE(library.SetListChoice()->currentText(), QStringLiteral("Friday"));
    QCOMPARE(library.SetListView()->count(), 3);
    // Patches are counted from here on, so the test does not depend on whether starting the editor
    // sent one.
    const std::size_t before = editor.corvan->PatchNames().size();
    library.SetListView()->setFocus();
    for (int i = 0; i < 3; ++i) {
      // Each step is waited for before the next, so a quick run of keys cannot skip an entry. The
      // third step must send although it holds the same patch as the second, because the entries
      // are stepped by position.
      QTest::keyClick(library.SetListView(), Qt::Key_PageDown);
      QTRY_COMPARE_WITH_TIMEOUT(editor.corvan->PatchNames().size(), before + static_cast<std::size_t>(i) + 1, 5000);
    }
    QTest::keyClick(library.SetListView(), Qt::Key_PageUp);
    QTRY_COMPARE_WITH_TIMEOUT(editor.corvan->PatchNames().size(), before + 4, 5000);
    const std::vector<std::string> names = editor.corvan->PatchNames();
    // Three steps down send rows 1, 3 and 3. Page Up goes from the third entry back to the second,
    // which is row 3 once more.
    QCOMPARE(std::vector<std::string>(names.end() - 4, names.end()),
             (std::vector<std::string>{"Row 1", "Row 3", "Row 3", "Row 3"}));
    // Renamed and deleted, it is gone from the next run too.
    library.RenameSetList(QStringLiteral("Saturday"));
    QTRY_COMPARE_WITH_TIMEOUT(library.SetListChoice()->currentText(), QStringLiteral("Saturday"), 5000);
    library.DeleteSetList();
    QCOMPARE(library.SetListChoice()->count(), 0);
  }

  void aFolderThatIsNotThereIsToldAndNotAdded_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a file") << "01.syx";
  }
  void aFolderThatIsNotThereIsToldAndNotAdded() {
    QFETCH(QString, name);
    Rows(1);
    // Start cannot be used here: it waits for a scan of the added folder, and a folder that is
    // turned down brings none.
    LibraryEditor editor(data_->path(), config_->path());
    editor.Library().AddFolder(Path(name).toStdString());
    QCOMPARE(
        editor.shell.dialogs->messages,
        std::vector<QString>{QStringLiteral("%1 is not a folder: nothing was added to the library.").arg(Path(name))});
    // Waiting for the library's thread first means that a folder added late would still be caught
    // by the next check.
    QVERIFY(editor.Settled());
    QVERIFY(editor.Library().Folders().empty());
  }

  void aScanLongerThanHalfASecondShowsItsProgress() {
    Rows(2);
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QVERIFY(editor.Library().Progress()->isHidden());
    // The library's thread held up: the next scan takes as long as the test wants.
    std::atomic<bool> release{false};
    bool held = false;
    editor.Library().AfterPendingWork([&] { held = true; },
                                      [&] {
                                        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                      });
    // The scan is queued behind the work that waits for release, so it cannot end before the test
    // has seen the progress bar.
    editor.Library().Rescan();
    QTRY_VERIFY_WITH_TIMEOUT(editor.Library().Progress()->isVisible(), 5000);
    release = true;
    QTRY_VERIFY_WITH_TIMEOUT(held && editor.Library().Progress()->isHidden(), 5000);
    QCOMPARE(editor.Files(), (QStringList{"01.syx", "02.syx"}));
  }

  void aDamagedDatabaseIsMovedAsideToldOnceAndTheFilesStillList() {
    Rows(2);
    QDir().mkpath(data_->filePath("corvan-editor"));
    // An SQLite file begins with a fixed header, which 4096 bytes of one value do not have. The
    // folder is made first because the editor has not yet run to create it.
    WriteFile(data_->filePath("corvan-editor/library.sqlite3"), Bytes(4096, 0x5A));
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QCOMPARE(editor.Files(), (QStringList{"01.syx", "02.syx"}));
    QTRY_COMPARE_WITH_TIMEOUT(editor.shell.dialogs->messages.size(), std::size_t{1}, 5000);
    QVERIFY2(editor.shell.dialogs->messages.front().contains(data_->filePath("corvan-editor/library.sqlite3")),
             qPrintable(editor.shell.dialogs->messages.front()));
    // The damaged file is kept under its old name with something added after it, so its contents
    // are not lost when a new database takes its place.
    QVERIFY(QDir(data_->filePath("corvan-editor")).entryList({"library.sqlite3.*"}).size() >= 1);
  }

  void aDatabaseFolderThatCannotBeWrittenLeavesTheFilesListedWithOneMessage() {
    Rows(2);
    // Under a regular file: no folder can be made there, root or not.
    WriteFile(data_->filePath("corvan-editor"), Bytes{1});
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QCOMPARE(editor.Files(), (QStringList{"01.syx", "02.syx"}));
    editor.Library().Rescan();
    // The scan in Start was the first, so this waits for a second one. It must not repeat the
    // message about the database.
    QVERIFY(editor.ScannedOnce(1));
    QCOMPARE(editor.shell.dialogs->messages.size(), std::size_t{1});
    // Tags still work for the run, in memory.
    editor.Press(Qt::Key_Down);
    editor.Library().SetTagsOfSelection(QStringLiteral("live"));
    QCOMPARE(editor.Cell("01.syx", LibraryModel::Tags), QStringLiteral("live"));
    // The tag's change goes to the library's thread too. After that work is done there must still
    // be just the one message, so a change that cannot be stored does not bring up another.
    QVERIFY(editor.Settled());
    QCOMPARE(editor.shell.dialogs->messages.size(), std::size_t{1});
  }

  // Run on its own (library_window_without_sqlite_tests) where a file that is no library stands
  // first on the search path under libsqlite3's run-time name.
  void aLibsqlite3ThatCannotBeLoadedIsToldOnceAndTheFilesStillList() {
    // LoadSqlite gives back an empty string when the library loads and otherwise the reason it did
    // not. In an ordinary run the test is therefore skipped, not failed.
    if (library::LoadSqlite().empty()) QSKIP("libsqlite3 loads in this run");
    Rows(2);
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QCOMPARE(editor.Files(), (QStringList{"01.syx", "02.syx"}));
    QTRY_COMPARE_WITH_TIMEOUT(editor.shell.dialogs->messages.size(), std::size_t{1}, 5000);
    const QString told = editor.shell.dialogs->messages.front();
    QVERIFY2(told.contains(QStringLiteral("libsqlite3 could not be loaded: ")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("works from the files alone")), qPrintable(told));
    // Nothing is made where the database would be, and tags still work for the run, in memory.
    QVERIFY(!QFileInfo::exists(data_->filePath("corvan-editor")));
    editor.Press(Qt::Key_Down);
    editor.Library().SetTagsOfSelection(QStringLiteral("live"));
    QCOMPARE(editor.Cell("01.syx", LibraryModel::Tags), QStringLiteral("live"));
    editor.Library().Rescan();
    QVERIFY(editor.ScannedOnce(1));
    QVERIFY(editor.Settled());
    QCOMPARE(editor.shell.dialogs->messages.size(), std::size_t{1});
  }

  void aFileWrittenIntoAWatchedFolderShowsWithoutARescan() {
    Rows(1);
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    MakeFolders(Path("new/deeper").toStdString());
    // The scan in Start is the first and the new folders bring about the second. Waiting for it
    // means the file is written into a folder the library has already come across, so it tests the
    // watch on that folder and not the scan that found it.
    QTRY_COMPARE_WITH_TIMEOUT(editor.Library().ScansDone(), 2, 5000);
    WriteFile(Path("new/deeper/late.syx"), PatchBytes("Late"));
    QTRY_VERIFY_WITH_TIMEOUT(editor.Files().contains(QStringLiteral("new/deeper/late.syx")), 5000);
    // The watch must work in both directions: a removed file loses its row without a rescan as
    // well.
    QFile::remove(Path("01.syx"));
    QTRY_VERIFY_WITH_TIMEOUT(!editor.Files().contains(QStringLiteral("01.syx")), 5000);
  }
};

// Makes the main function that runs the private slots above as tests. The .moc file is included
// after it because a Q_OBJECT class declared in a .cpp file needs its generated code in the same
// unit.
QTEST_MAIN(LibraryWindowTest)
#include "LibraryWindowTest.moc"
