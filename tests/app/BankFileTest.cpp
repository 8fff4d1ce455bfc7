// The editor on its own simulated Corvan with bank files: corvan-editor BANK@N opens patch N,
// Open and a drop open a bank's first whole patch, Open Recent keeps BANK@N, and Save writes
// the patch back into its place (or, where it has moved, says why and offers Save as), the
// device's memory equal to the window's image throughout.
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include "SimulatedEditor.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Three random patches, stray bytes and another exclusive message between them.
struct Bank {
  explicit Bank(unsigned seed) {
    std::mt19937 random(seed);
    for (PatchImage& patch : patches) patch = RandomPatch(random);
    bytes = Join(
        {patches[0].Bytes(), Bytes(3, 0x55), patches[1].Bytes(), Bytes{0xF0, 0x43, 0x10, 0xF7}, patches[2].Bytes()});
  }
  static constexpr std::size_t kSecond = 423 + 3;
  // The bank with patch 2 replaced by image.
  Bytes WithSecond(const PatchImage& image) const {
    Bytes b = bytes;
    const Bytes patch = image.Bytes();
    std::copy(patch.begin(), patch.end(), b.begin() + kSecond);
    return b;
  }

  std::array<PatchImage, 3> patches;
  Bytes bytes;
};

// The image as Save writes it.
PatchImage Saved(PatchImage image) {
  RecomputeChecksums(image);
  return image;
}

}  // namespace

class BankFileTest : public QObject {
  Q_OBJECT
 private slots:
  void bankAtNFromTheCommandLineOpensAndSavesIntoItsPlace() {
    SimulatedEditor editor;
    const Bank bank(11);
    const QString path = editor.Write(QStringLiteral("Live.syx"), bank.bytes);
    editor.App().OpenAtStart({QStringLiteral("Live.syx@2")});
    QTRY_COMPARE(ShownTitle(editor.Form()), QStringLiteral("Corvan editor ") + path + QStringLiteral("@2"));
    QVERIFY(editor.App().Session().Image() == bank.patches[1]);
    QCOMPARE(editor.MemoryDifference(), std::nullopt);
    QCOMPARE(editor.ControlDifference(), std::nullopt);

    QTest::keyClick(editor.Find<TAbPositionControl>("AmpVol"), Qt::Key_Up);
    editor.Form().Save1->trigger();
    QCOMPARE(editor.shell.reports, std::vector<std::string>{});
    QCOMPARE(editor.shell.dialogs->offers, std::vector<QString>{});
    const PatchImage image = editor.App().Session().Image();
    QCOMPARE(ReadRegularFile(path.toStdString()), bank.WithSecond(Saved(image)));
    QCOMPARE(editor.MemoryDifference(), std::nullopt);
    QCOMPARE(ShownTitle(editor.Form()), QStringLiteral("Corvan editor ") + path + QStringLiteral("@2"));

    // Open Recent keeps the number: after another file, its first item opens patch 2 again.
    QCOMPARE(editor.Form().OpenRecent->actions().front()->text(), path + QStringLiteral("@2"));
    editor.Open(editor.Write(QStringLiteral("Other.syx"), bank.patches[0].Bytes()));
    QVERIFY(editor.App().Session().Image() == bank.patches[0]);
    QAction* recent = editor.Form().OpenRecent->actions().at(1);
    QCOMPARE(recent->text(), path + QStringLiteral("@2"));
    recent->trigger();
    QVERIFY(editor.App().Session().Image() == Saved(image));
    QCOMPARE(editor.MemoryDifference(), std::nullopt);
    QCOMPARE(ShownTitle(editor.Form()), QStringLiteral("Corvan editor ") + path + QStringLiteral("@2"));
  }

  // Open and a drop take a bank at its first whole patch, here the second group.
  void openAndADropTakeTheFirstWholePatch() {
    SimulatedEditor editor;
    const Bank bank(12);
    Bytes bytes = bank.bytes;
    bytes.erase(bytes.begin() + 300, bytes.begin() + 423);  // the first patch cut short
    const QString path = editor.Write(QStringLiteral("Cut.syx"), bytes);
    const QString caption = QStringLiteral("Corvan editor ") + path + QStringLiteral("@2");

    editor.Open(path);
    QCOMPARE(ShownTitle(editor.Form()), caption);
    QVERIFY(editor.App().Session().Image() == bank.patches[1]);
    QCOMPARE(editor.MemoryDifference(), std::nullopt);

    editor.Form().New->trigger();
    QVERIFY(Drop(editor.Form(), *Files({path})));
    QTRY_COMPARE(ShownTitle(editor.Form()), caption);
    QVERIFY(editor.App().Session().Image() == bank.patches[1]);
    QCOMPARE(editor.MemoryDifference(), std::nullopt);
    QCOMPARE(editor.shell.reports, std::vector<std::string>{});
  }

  // Another program put bytes before the patch: Save writes nothing, says why and offers Save
  // as, which writes the patch to a file of its own.
  void saveOfAPatchThatMovedOffersSaveAs() {
    SimulatedEditor editor;
    const Bank bank(13);
    const QString path = editor.Write(QStringLiteral("Live.syx"), bank.bytes);
    editor.App().OpenAtStart({path + QStringLiteral("@2")});
    QTRY_VERIFY(editor.App().Session().Image() == bank.patches[1]);
    QTest::keyClick(editor.Find<TAbPositionControl>("AmpVol"), Qt::Key_Down);
    const Bytes moved = Join({Bytes(5, 0x55), bank.bytes});
    editor.Write(QStringLiteral("Live.syx"), moved);

    editor.Form().Save1->trigger();
    QCOMPARE(editor.shell.dialogs->offers.size(), std::size_t(1));
    QCOMPARE(editor.shell.dialogs->offers[0],
             path + QStringLiteral("@2 was not saved: patch 2 has moved since it was read (it began at byte 427 with "
                                   "423 bytes, now at byte 432 with 423). Save as writes the patch to a file of its "
                                   "own."));
    QCOMPARE(ReadRegularFile(path.toStdString()), moved);
    QVERIFY(editor.Form().HasUnsavedChanges());

    const QString copy = editor.shell.work.filePath(QStringLiteral("Copy.syx"));
    editor.shell.dialogs->saveAsAnswers = {true};
    editor.shell.dialogs->paths = {copy};
    editor.Form().Save1->trigger();
    QCOMPARE(ReadRegularFile(copy.toStdString()), editor.App().Session().Image().Bytes());
    QCOMPARE(ReadRegularFile(path.toStdString()), moved);
    QCOMPARE(ShownTitle(editor.Form()), QStringLiteral("Corvan editor ") + copy);
    QVERIFY(!editor.Form().HasUnsavedChanges());
    QCOMPARE(editor.MemoryDifference(), std::nullopt);
    QCOMPARE(editor.shell.reports, std::vector<std::string>{});
  }
};

QTEST_MAIN(BankFileTest)
#include "BankFileTest.moc"
