// The library window's block commands in the whole editor, on a paced simulated Corvan: Keep
// (each block kept while auditioning: never the file's block on the device, not even for one
// message; no question on the way on; Save asking and naming the blocks; kept across runs), and
// the rows' menu's Compare with Current and Paste Block from this patch.
#include <memory>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <random>

#include "device/BlockCopy.h"
#include "device/Compare.h"
#include "device/Memory.h"
#include "protocol/PatchFile.h"
#include "protocol/SafeFile.h"
#include "tests/app/SimulatedEditor.h"
#include "tests/library/LibraryFixtures.h"
#include "tests/librarywindow/LibraryEditor.h"

using namespace corvan;
using namespace corvan::testing;

Q_DECLARE_METATYPE(corvan::device::Block)

namespace {

// Two patches unlike each other in every block, and a third: random valid values from fixed
// seeds, so that a block kept is always a block that differs.
PatchImage Drawn(unsigned seed) {
  std::mt19937 random(seed);
  PatchImage image = RandomPatch(random);
  RecomputeChecksums(image);
  return image;
}

void WriteFile(const QString& path, const PatchImage& image) { WriteFileSafely(path.toStdString(), image.Bytes()); }

Bytes FileBytes(const QString& path) { return ReadRegularFile(path.toStdString(), 1 << 16); }

void AddBlockRows() {
  for (const device::Block block : device::CopyableBlocks())
    QTest::newRow(std::string(device::BlockName(block)).c_str()) << block;
}

}  // namespace

class LibraryBlocksTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> data_;
  std::unique_ptr<QTemporaryDir> config_;
  std::unique_ptr<QTemporaryDir> folder_;
  const PatchImage first_ = Drawn(1);
  const PatchImage second_ = Drawn(2);
  const PatchImage third_ = Drawn(3);

  QString Path(const QString& name) const { return folder_->filePath(name); }
  // 1.syx, 2.syx and 3.syx; the editor started on them with the first auditioned.
  LibraryEditor& Start(std::unique_ptr<LibraryEditor>& editor) {
    WriteFile(Path("1.syx"), first_);
    WriteFile(Path("2.syx"), second_);
    WriteFile(Path("3.syx"), third_);
    editor = std::make_unique<LibraryEditor>(data_->path(), config_->path());
    const int before = editor->Library().ScansDone();
    editor->Library().AddFolder(folder_->path().toStdString());
    if (!editor->ScannedOnce(before)) qFatal("the first scan did not end");
    return *editor;
  }
  static bool Audition(LibraryEditor& editor, std::size_t patches) {
    editor.Press(Qt::Key_Down);
    return QTest::qWaitFor([&] { return editor.corvan->PatchNames().size() == patches && editor.output.Drained(); },
                           5000);
  }
  static void Rescan(LibraryEditor& editor) {
    const int before = editor.Library().ScansDone();
    editor.Library().Rescan();
    QVERIFY(editor.ScannedOnce(before));
  }
  static void ExpectDevicePlaysTheWindow(LibraryEditor& editor) {
    QCOMPARE(editor.corvan->device.Memory(), device::MemoryFromImage(editor.shell.app->Session().Image()));
  }
  // Keeps the blocks with a click on their boxes, as the user does.
  static void Keep(LibraryEditor& editor, const std::vector<device::Block>& blocks) {
    for (const device::Block block : blocks) QTest::mouseClick(editor.Library().KeepBox(block), Qt::LeftButton);
  }
  // A right-click on the row: the button's press, then the menu's event that follows it.
  static void RightClickRow(LibraryEditor& editor, int row) {
    QTableView& view = editor.View();
    const QPoint at = view.visualRect(view.model()->index(row, 0)).center();
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &click);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, at);
    QMenu* menu = editor.Library().RowsMenu();
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
    menu->hide();
  }

 private slots:
  void init() {
    data_ = std::make_unique<QTemporaryDir>();
    config_ = std::make_unique<QTemporaryDir>();
    folder_ = std::make_unique<QTemporaryDir>();
  }

  // The patch opened takes the kept block from the patch before it before anything is sent:
  // replayed message by message, the device never holds the file's block; it ends on the
  // window's image, which shows as changed, with the file's patch as the reference.
  void aKeptBlockIsNeverTheFilesOnTheDevice_data() {
    QTest::addColumn<device::Block>("block");
    AddBlockRows();
  }
  void aKeptBlockIsNeverTheFilesOnTheDevice() {
    QFETCH(device::Block, block);
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QVERIFY(Audition(editor, 1));
    Keep(editor, {block});
    const std::size_t before = editor.corvan->delivered.size();
    QVERIFY(Audition(editor, 2));

    const PatchImage mixed = device::WithBlockFrom(second_, block, first_);
    QVERIFY(mixed != second_);
    QCOMPARE(editor.shell.app->Session().Image(), mixed);
    device::SimulatedDevice replay;
    for (std::size_t m = 0; m < editor.corvan->delivered.size(); ++m) {
      replay.Receive(editor.corvan->delivered[m]);
      if (m < before) continue;
      for (const device::ParamValue& p : device::BlockParams(block, first_))
        QVERIFY2(replay.Memory().Value(p.address) == p.value,
                 (std::string(p.Name()) + " is the file's after message " + std::to_string(m - before + 1)).c_str());
    }
    ExpectDevicePlaysTheWindow(editor);
    TForm1& form = editor.shell.app->Form1();
    QVERIFY(form.isWindowModified());
    QVERIFY(!form.HasUnsavedChanges());
    QCOMPARE(*form.Reference(), second_);
    QVERIFY(!form.CanUndo());  // the open is no step of the user's: Compare hears the file's block

    // On to the next patch: nothing asks, and the block is still the first patch's.
    QVERIFY(Audition(editor, 3));
    QCOMPARE(editor.shell.dialogs->questions, 0);
    QCOMPARE(editor.shell.app->Session().Image(), device::WithBlockFrom(third_, block, first_));
    ExpectDevicePlaysTheWindow(editor);
  }

  // Compare after a mixed open switches to the patch as the file holds it: exactly the kept
  // block's addresses, and back.
  void compareAfterAMixedOpenPlaysTheFilesBlock() {
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QVERIFY(Audition(editor, 1));
    Keep(editor, {device::Block::Delay});
    QVERIFY(Audition(editor, 2));
    TForm1& form = editor.shell.app->Form1();
    form.Compare1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(editor.output.Drained(), 5000);
    QCOMPARE(editor.corvan->device.Memory(), device::MemoryFromImage(second_));
    form.Compare1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(editor.output.Drained(), 5000);
    QCOMPARE(editor.corvan->device.Memory(),
             device::MemoryFromImage(device::WithBlockFrom(second_, device::Block::Delay, first_)));
  }

  // Save, Save as and Save into a bank's place ask first, naming the kept blocks; Cancel writes
  // nothing, Save writes the mix and the window is then as its file.
  void saveOfAMixedPatchAsksFirst_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Save") << QStringLiteral("Save");
    QTest::newRow("Save as") << QStringLiteral("Save as");
    QTest::newRow("into the bank's place") << QStringLiteral("bank");
  }
  void saveOfAMixedPatchAsksFirst() {
    QFETCH(QString, command);
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    if (command == QLatin1String("bank")) {
      Bytes bank = second_.Bytes();
      const Bytes more = third_.Bytes();
      bank.insert(bank.end(), more.begin(), more.end());
      WriteFileSafely(Path("2.syx").toStdString(), bank);
      Rescan(editor);
    }
    QVERIFY(Audition(editor, 1));
    Keep(editor, {device::Block::Delay, device::Block::PreAmp});
    QVERIFY(Audition(editor, 2));
    const Bytes before = FileBytes(Path("2.syx"));
    TForm1& form = editor.shell.app->Form1();
    ScriptedDialogs& dialogs = *editor.shell.dialogs;
    const QString saveAs = Path("saved.syx");
    const auto give = [&] {
      if (command == QLatin1String("Save as")) {
        dialogs.paths = {saveAs};
        form.Saveas1->trigger();
      } else {
        form.Save1->trigger();
      }
    };
    give();
    QCOMPARE(dialogs.keptBlocksQuestions.size(), std::size_t{1});
    const QString asked = dialogs.keptBlocksQuestions.front();
    // The device table's order: the Pre-Amp before the Delay.
    QVERIFY2(asked.contains(QLatin1String("keeps the Pre-Amp and Delay blocks of the previous patch")),
             qPrintable(asked));
    QVERIFY2(asked.contains(Path("2.syx")), qPrintable(asked));
    QCOMPARE(FileBytes(Path("2.syx")), before);
    QVERIFY(!QFile::exists(saveAs));
    QVERIFY(form.isWindowModified());

    dialogs.keptBlocksAnswers = {true};
    give();
    QCOMPARE(dialogs.keptBlocksQuestions.size(), std::size_t{2});
    PatchImage written;
    ReadPatchFile((command == QLatin1String("Save as") ? saveAs : Path("2.syx")).toStdString(), written);
    QCOMPARE(device::MemoryFromImage(written),
             device::MemoryFromImage(device::WithBlockFrom(
                 device::WithBlockFrom(second_, device::Block::PreAmp, first_), device::Block::Delay, first_)));
    QVERIFY(!form.isWindowModified());
    // Saved, the patch is its file's: the next save asks nothing.
    form.Save1->trigger();
    QCOMPARE(dialogs.keptBlocksQuestions.size(), std::size_t{2});
  }

  // An edit of the user's own after the mix is a change as usual: moving on asks.
  void anEditAfterTheMixIsTheUsersOwn() {
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QVERIFY(Audition(editor, 1));
    Keep(editor, {device::Block::Reverb});
    QVERIFY(Audition(editor, 2));
    auto* volume = editor.shell.app->Form1().FindControl(QStringLiteral("AmpVol"));
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Up);
    QVERIFY(editor.shell.app->Form1().HasUnsavedChanges());
    editor.shell.dialogs->saveChanges = {SaveChangesAnswer::Discard};
    QVERIFY(Audition(editor, 3));
    QCOMPARE(editor.shell.dialogs->questions, 1);
  }

  // The choice is the settings file's: the next run shows it, and keeps with it.
  void theChoiceIsKeptAcrossRuns() {
    {
      std::unique_ptr<LibraryEditor> e;
      LibraryEditor& editor = Start(e);
      Keep(editor, {device::Block::Eq, device::Block::Chorus});
      Keep(editor, {device::Block::Chorus});  // and off again
      Keep(editor, {device::Block::Main});
    }
    QCOMPARE(ReadLibraryWindow().keep, (std::vector<std::string>{"EQ", "Main"}));
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QCOMPARE(editor.Library().KeptBlocks(), (std::vector<device::Block>{device::Block::Eq, device::Block::Main}));
    for (const device::Block block : device::CopyableBlocks())
      QCOMPARE(editor.Library().KeepBox(block)->isChecked(),
               block == device::Block::Eq || block == device::Block::Main);
  }

  // Before a patch is loaded and on a row Open refuses, neither item can be chosen.
  void theRowItemsWaitForAPatchAndAnOpenableRow() {
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    WriteFileSafely(Path("4.syx").toStdString(), Bytes(kPatchSize, 0));
    Rescan(editor);
    LibraryWindow& library = editor.Library();
    RightClickRow(editor, 1);
    QVERIFY(!library.CompareWithCurrentItem()->isEnabled());
    QVERIFY(!library.PasteBlockMenu()->isEnabled());
    QVERIFY(Audition(editor, 1));
    RightClickRow(editor, 1);
    QVERIFY(library.CompareWithCurrentItem()->isEnabled());
    QVERIFY(library.PasteBlockMenu()->isEnabled());
    RightClickRow(editor, 3);
    QVERIFY(!library.CompareWithCurrentItem()->isEnabled());
    QVERIFY(!library.PasteBlockMenu()->isEnabled());
    for (QAction* item : library.PasteBlockMenu()->actions()) QVERIFY(!item->isEnabled());
  }

  // A right-click chooses the row for the menu, and is no audition; Compare with Current makes
  // its patch the reference, and Compare then sends only what differs.
  void compareWithCurrentMakesTheRowTheReference() {
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QVERIFY(Audition(editor, 1));
    RightClickRow(editor, 1);
    QCOMPARE(editor.Library().SelectedPatches().size(), std::size_t{1});
    QTest::qWait(50);
    QCOMPARE(editor.corvan->PatchNames().size(), std::size_t{1});
    editor.Library().CompareWithCurrentItem()->trigger();
    TForm1& form = editor.shell.app->Form1();
    QCOMPARE(*form.Reference(), second_);
    const std::size_t before = editor.corvan->delivered.size();
    form.Compare1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(editor.output.Drained(), 5000);
    const std::vector<std::int32_t> differing =
        device::DifferingAddresses(device::MemoryFromImage(first_), device::MemoryFromImage(second_));
    QCOMPARE(editor.corvan->delivered.size() - before, differing.size());
    QCOMPARE(editor.corvan->device.Memory(), device::MemoryFromImage(second_));
    form.Compare1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(editor.output.Drained(), 5000);
    QCOMPARE(editor.corvan->device.Memory(), device::MemoryFromImage(first_));
  }

  // Each block pasted from a row's patch: one undo step, and the device plays the window.
  void pasteBlockFromARow_data() {
    QTest::addColumn<device::Block>("block");
    AddBlockRows();
  }
  void pasteBlockFromARow() {
    QFETCH(device::Block, block);
    std::unique_ptr<LibraryEditor> e;
    LibraryEditor& editor = Start(e);
    QVERIFY(Audition(editor, 1));
    RightClickRow(editor, 2);
    QAction* item = nullptr;
    for (QAction* a : editor.Library().PasteBlockMenu()->actions())
      if (a->text().toStdString() == device::BlockName(block)) item = a;
    QVERIFY(item);
    QVERIFY(device::WithBlockFrom(first_, block, third_) != first_);
    item->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(editor.output.Drained(), 5000);
    QCOMPARE(editor.shell.app->Session().Image(), device::WithBlockFrom(first_, block, third_));
    ExpectDevicePlaysTheWindow(editor);
    TForm1& form = editor.shell.app->Form1();
    QVERIFY(form.HasUnsavedChanges());
    form.Undo();
    QTRY_VERIFY_WITH_TIMEOUT(editor.output.Drained(), 5000);
    QCOMPARE(device::MemoryFromImage(editor.shell.app->Session().Image()), device::MemoryFromImage(first_));
    ExpectDevicePlaysTheWindow(editor);
    QVERIFY(!form.CanUndo());
  }
};

QTEST_MAIN(LibraryBlocksTest)
#include "LibraryBlocksTest.moc"
