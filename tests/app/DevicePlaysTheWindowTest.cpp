// The editor on its own simulated Corvan, command by command: a whole patch sent after edits is
// taken by the device, a file that is not a patch reaches neither the window nor the device,
// Save waits for a loaded patch, and New finds a patch wherever the editor was started.
#include <QFile>
#include <QTest>

#include "data/DefaultPatch.h"
#include "protocol/DataSet.h"
#include "SimulatedEditor.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

using Edit = std::function<void(SimulatedEditor&)>;

Bytes DefaultBytes() { return MakeDefaultPatch().Bytes(); }

Bytes WithByte(Bytes bytes, int index, std::uint8_t value) {
  bytes[static_cast<std::size_t>(index - 1)] = value;
  return bytes;
}

}  // namespace

Q_DECLARE_METATYPE(Edit)

class DevicePlaysTheWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Send Patch after an edit: all three messages are taken, and the device then holds what the
  // window shows.
  void sendPatchAfterAnEditIsTaken_data() {
    QTest::addColumn<Edit>("edit");
    QTest::newRow("knob turn") << Edit(
        [](SimulatedEditor& e) { QTest::keyClick(e.Find<TAbPositionControl>("AmpVol"), Qt::Key_Up); });
    QTest::newRow("knob in the second message")
        << Edit([](SimulatedEditor& e) { QTest::keyClick(e.Find<TAbPositionControl>("MainLevel"), Qt::Key_Home); });
    QTest::newRow("typed name") << Edit([](SimulatedEditor& e) {
      TEdit* name = e.Find<TEdit>("Patchname");
      name->setFocus();
      name->selectAll();
      QTest::keyClicks(name, QStringLiteral("Lead"));
    });
    QTest::newRow("button click") << Edit(
        [](SimulatedEditor& e) { QTest::keyClick(e.Find<TColor95Button>("RevOn"), Qt::Key_Space); });
    QTest::newRow("note value") << Edit([](SimulatedEditor& e) {
      TComboBox* list = e.Find<TComboBox>("ChorusBPM");
      list->setCurrentIndex(3);
      emit list->activated(3);
    });
  }
  void sendPatchAfterAnEditIsTaken() {
    QFETCH(Edit, edit);
    SimulatedEditor editor;
    editor.Open(editor.Write(QStringLiteral("Lead.syx"), DefaultBytes()));
    const PatchImage opened = editor.App().Session().Image();
    edit(editor);
    QVERIFY(!(editor.App().Session().Image() == opened));
    const std::uint64_t before = editor.Received();

    editor.App().Form1().SendPatch1->trigger();

    const std::vector<std::string> lines = editor.LinesSince(before);
    QCOMPARE(lines.size(), std::size_t(3));
    QCOMPARE(Rejections(lines), std::vector<std::string>{});
    QCOMPARE(editor.MemoryDifference(), std::nullopt);
    QCOMPARE(editor.shell.reports, std::vector<std::string>{});
  }

  // A refused file is told, and the patch stays as it was: in the window, in the image and on
  // the device, which gets nothing.
  void aRefusedFileLeavesWindowAndDeviceAlone_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");
    QTest::newRow("zeros") << QByteArray(423, '\0')
                           << QStringLiteral(
                                  "byte 1: start of the first message is 00, "
                                  "should be F0");
    QTest::newRow("text") << QByteArray("Set list: 1. Lead 2. Rhythm\n").repeated(16)
                          << QStringLiteral("byte 1: start of the first message is 53, should be F0");
    QTest::newRow("empty") << QByteArray()
                           << QStringLiteral(
                                  "byte 1: the file ends after 0 bytes, a patch has 423; "
                                  "bytes 1 to 423 read as 26 (1A hex)");
    const Bytes header = WithByte(DefaultBytes(), 257, 0x42);
    QTest::newRow("wrong header") << QByteArray(reinterpret_cast<const char*>(header.data()), 423)
                                  << QStringLiteral(
                                         "byte 257: header of the second message is 42 00 00 23 12, "
                                         "should be 41 00 00 23 12 (hex)");
    const Bytes algorithm = WithByte(DefaultBytes(), 13, 1);
    QTest::newRow("algorithm 1") << QByteArray(reinterpret_cast<const char*>(algorithm.data()), 423) << QString();
  }
  void aRefusedFileLeavesWindowAndDeviceAlone() {
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);
    SimulatedEditor editor;
    editor.Open(editor.Write(QStringLiteral("Lead.syx"), DefaultBytes()));
    QTest::keyClick(editor.Find<TAbPositionControl>("AmpVol"), Qt::Key_Up);
    const PatchImage edited = editor.App().Session().Image();
    const device::DeviceMemory memory = editor.Memory();
    const QString title = ShownTitle(editor.Form());
    const std::uint64_t received = editor.Received();
    const QString path = editor.Write(QStringLiteral("Refused.syx"), Bytes(file.begin(), file.end()));

    editor.Open(path);

    const QString told = problem.isEmpty()
                             ? kRejectedPatchText
                             : path + QStringLiteral(" is not a Corvan patch file (") + problem + QLatin1Char(')');
    QCOMPARE(editor.shell.dialogs->messages, std::vector<QString>{told});
    QCOMPARE(editor.shell.dialogs->questions, 0);
    QVERIFY(editor.App().Session().Image() == edited);
    QVERIFY(editor.Memory() == memory);
    QCOMPARE(editor.Received(), received);
    QCOMPARE(ShownTitle(editor.Form()), title);
    QVERIFY(editor.Form().HasUnsavedChanges());
    QCOMPARE(editor.ControlDifference(), std::nullopt);
  }

  // A file whose only fault is its checksums opens and reaches the device whole.
  void aWrongChecksumFileOpensAndIsTaken_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("first message") << kFirstChecksumIndex;
    QTest::newRow("second message") << kSecondChecksumIndex;
  }
  void aWrongChecksumFileOpensAndIsTaken() {
    QFETCH(int, index);
    SimulatedEditor editor;
    Bytes bytes = DefaultBytes();
    bytes[static_cast<std::size_t>(index - 1)] ^= 0x01;
    const std::uint64_t before = editor.Received();
    editor.Open(editor.Write(QStringLiteral("Damaged.syx"), bytes));
    const std::vector<std::string> lines = editor.LinesSince(before);
    QVERIFY(lines.size() >= 3);
    QCOMPARE(Rejections(lines), std::vector<std::string>{});
    QCOMPARE(editor.MemoryDifference(), std::nullopt);
    QCOMPARE(editor.App().Session().Image().Bytes(), bytes);
    QCOMPARE(editor.ControlDifference(), std::nullopt);
  }

  // At start there is no patch to save or send whole: the items are greyed and their keys do
  // nothing, and a knob turned then edits the device's own patch alone. New makes them available.
  void saveWaitsForALoadedPatch() {
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(!form.Save1->isEnabled());
    QVERIFY(!form.Saveas1->isEnabled());
    QVERIFY(!editor.App().Form1().SendPatch1->isEnabled());

    auto* knob = editor.Find<TAbPositionControl>("AmpVol");
    const std::uint64_t before = editor.Received();
    QTest::keyClick(knob, Qt::Key_Up);
    QCOMPARE(editor.LinesSince(before), std::vector<std::string>{"Pre-Amp Volume = 1"});
    QCOMPARE(ShownTitle(form), QStringLiteral("Corvan Editor"));  // nothing unsaved to mark
    const QString path = editor.shell.work.filePath(QStringLiteral("Nothing.syx"));
    editor.shell.dialogs->paths = {path};
    QTest::keyClick(knob, Qt::Key_S, Qt::ControlModifier);
    form.Saveas1->trigger();
    QCOMPARE(editor.shell.dialogs->paths.size(), std::size_t(1));  // no dialog asked
    QVERIFY(!QFile::exists(path));
    QVERIFY(editor.App().Commands().MayClose());
    QCOMPARE(editor.shell.dialogs->questions, 0);

    QTest::keyClick(knob, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(form.Save1->isEnabled());
    QVERIFY(form.Saveas1->isEnabled());
    QVERIFY(editor.App().Form1().SendPatch1->isEnabled());
    QTest::keyClick(knob, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(editor.shell.dialogs->paths.empty());
    QCOMPARE(ReadRegularFile(path.toStdString()), DefaultBytes());
    QCOMPARE(editor.shell.reports, std::vector<std::string>{});
  }

  // Started in a folder without Default.syx, New still loads the default patch and sends it.
  void newFromAFolderWithoutTheDefaultPatch() {
    SimulatedEditor editor;
    QVERIFY(QFile::remove(editor.shell.work.filePath(QStringLiteral("Default.syx"))));
    const std::uint64_t before = editor.Received();
    editor.Form().New->trigger();
    QCOMPARE(editor.shell.reports, std::vector<std::string>{});
    QCOMPARE(editor.App().Session().Image().Bytes(), DefaultBytes());
    QCOMPARE(Rejections(editor.LinesSince(before)), std::vector<std::string>{});
    QCOMPARE(editor.MemoryDifference(), std::nullopt);
    QCOMPARE(editor.ControlDifference(), std::nullopt);
    QCOMPARE(ShownTitle(editor.Form()), QStringLiteral("Corvan editor"));
  }
};

QTEST_MAIN(DevicePlaysTheWindowTest)
#include "DevicePlaysTheWindowTest.moc"
