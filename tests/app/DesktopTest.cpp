// Files from the desktop on the real window offscreen: File > Open Recent (kept in CORVAN.INI
// beside the Midi section, pruned of files that are gone), a dropped file, a file named on the
// command line, and File > Send Patch.
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "editor/widgets/TAbPositionControl.h"
#include "midi/IniFile.h"
#include "protocol/PatchFile.h"
#include "protocol/SafeFile.h"
#include "ShellFixture.h"
#include "tests/support/FakeMidiBackend.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

QStringList MenuTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts << action->text();
  return texts;
}

QAction* RecentItem(CorvanApplication& app, const QString& path) {
  for (QAction* action : app.Form1().OpenRecent->actions())
    if (action->text() == path) return action;
  return nullptr;
}

// A patch of its own in the work folder: the default patch with AmpVol set to volume.
QString WritePatch(ShellFixture& shell, const QString& name, int volume, int algorithm = 0) {
  PatchImage image;
  ReadPatchFile(shell.work.filePath(QStringLiteral("Default.syx")).toStdString(), image);
  image.StoreParam(200, volume);
  image.StoreParam(2, algorithm);
  const QString path = shell.work.filePath(name);
  WritePatchFile(path.toStdString(), image);
  return path;
}

std::vector<std::uint8_t> Sent(const FakePorts& ports, std::size_t i) { return ports.backend->sent.at(i).second; }

void ExpectPatchSent(const FakePorts& ports, const QString& path) {
  const std::vector<std::uint8_t> file = ReadRegularFile(path.toStdString());
  QVERIFY(ports.backend->sent.size() >= 3);
  QCOMPARE(Sent(ports, 0), std::vector<std::uint8_t>(file.begin(), file.begin() + 255));
  QCOMPARE(Sent(ports, 1), std::vector<std::uint8_t>(file.begin() + 255, file.begin() + 410));
  QCOMPARE(Sent(ports, 2), std::vector<std::uint8_t>(file.begin() + 410, file.end()));
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT
 private slots:
  // The last eight files opened or saved, the latest first, each once; kept in [Recent] with
  // the Midi section as it was, and read again by the next start.
  void recentFilesAreKeptInOrderAndAtMostEight() {
    ShellFixture shell;
    shell.WriteSettings("Keys In", "Corvan Out");
    const std::string midiText = IniFile(SettingsPath()).Text();
    FakePorts ports;
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    QVERIFY(!app.Form1().OpenRecent->isEnabled());

    QStringList opened;
    for (int i = 1; i <= 10; ++i) {
      opened.prepend(WritePatch(shell, QStringLiteral("P%1.syx").arg(i), i));
      shell.dialogs->paths.push_back(opened.front());
      app.Form1().Open1->trigger();
    }
    // Opened again, the third latest moves to the top; saved as, a new file joins it.
    shell.dialogs->paths.push_back(opened[2]);
    app.Form1().Open1->trigger();
    opened.move(2, 0);
    const QString saved = shell.work.filePath(QStringLiteral("Saved as.syx"));
    shell.dialogs->paths.push_back(saved);
    app.Form1().Saveas1->trigger();
    opened.prepend(saved);
    QCOMPARE(shell.reports, std::vector<std::string>{});

    const QStringList expected = opened.mid(0, 8);
    QVERIFY(app.Form1().OpenRecent->isEnabled());
    QCOMPARE(MenuTexts(*app.Form1().OpenRecent), expected);
    const IniFile ini(SettingsPath());
    for (int i = 0; i < 8; ++i)
      QCOMPARE(QString::fromStdString(ini.ReadString("Recent", "File" + std::to_string(i + 1))), expected[i]);
    QCOMPARE(ini.ReadString("Recent", "File9"), std::string());
    QVERIFY(ini.Text().starts_with(midiText));
    QCOMPARE(ReadMidiSettings().midiOut, std::string("Corvan Out"));

    // The next start lists the same files; an item opens its file as Open does.
    shell.app.reset();
    FakePorts next;
    CorvanApplication& again = shell.Start(next.input, next.output);
    QCOMPARE(MenuTexts(*again.Form1().OpenRecent), expected);
    RecentItem(again, expected[3])->trigger();
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(ShownTitle(again.Form1()), QStringLiteral("Corvan editor ") + expected[3]);
    ExpectPatchSent(next, expected[3]);
    QCOMPARE(MenuTexts(*again.Form1().OpenRecent).front(), expected[3]);
  }

  // A listed file that is gone is reported as Open reports it and leaves the list; a file that
  // is there but refused stays.
  void aRecentFileThatIsGoneIsReportedAndTakenOff() {
    ShellFixture shell;
    FakePorts ports;
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    const QString kept = WritePatch(shell, QStringLiteral("Kept.syx"), 60);
    const QString gone = WritePatch(shell, QStringLiteral("Gone.syx"), 70);
    for (const QString& path : {kept, gone}) {
      shell.dialogs->paths.push_back(path);
      app.Form1().Open1->trigger();
    }
    QVERIFY(QFile::remove(gone));
    const QString title = ShownTitle(app.Form1());
    ports.backend->sent.clear();

    RecentItem(app, gone)->trigger();

    QCOMPARE(shell.reports, std::vector<std::string>{"File not found (" + gone.toStdString() + ")"});
    QCOMPARE(MenuTexts(*app.Form1().OpenRecent), QStringList{kept});
    QCOMPARE(IniFile(SettingsPath()).ReadString("Recent", "File1"), kept.toStdString());
    QCOMPARE(IniFile(SettingsPath()).ReadString("Recent", "File2"), std::string());
    QCOMPARE(ShownTitle(app.Form1()), title);
    QVERIFY(ports.backend->sent.empty());
  }

  // A .syx file dropped on the window opens as Open opens it, after asking where there are
  // changes; anything else is not taken.
  void aDroppedPatchFileOpens() {
    ShellFixture shell;
    FakePorts ports;
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    app.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.Form1()));
    const QString path = WritePatch(shell, QStringLiteral("Dropped.SYX"), 90);
    const QString text = shell.work.filePath(QStringLiteral("notes.txt"));
    QFile(text).open(QIODevice::WriteOnly);

    QVERIFY(!Drop(app.Form1(), *Files({text})));
    QVERIFY(!Drop(app.Form1(), *Files({path, path})));
    QVERIFY(Drop(app.Form1(), *Files({path})));
    QTRY_COMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan editor ") + path);
    QCOMPARE(shell.reports, std::vector<std::string>{});
    ExpectPatchSent(ports, path);
    QCOMPARE(app.Session().Image().GetParam(200), 90);

    // With a change, the drop asks; cancelled, nothing happens.
    QTest::keyClick(app.Form1().findChild<TAbPositionControl*>(QStringLiteral("AmpVol")), Qt::Key_Up);
    const QString other = WritePatch(shell, QStringLiteral("Other.syx"), 20);
    QVERIFY(Drop(app.Form1(), *Files({other})));
    QTRY_COMPARE(shell.dialogs->questions, 1);
    QTest::qWait(20);
    QCOMPARE(app.Session().Image().GetParam(200), 91);
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan editor ") + path + QLatin1Char('*'));
  }

  // corvan-editor FILE opens FILE (relative to the working folder) once the windows are up, and
  // sends it as Open does, the algorithm check included; without a file nothing is sent.
  void aFileOnTheCommandLineIsOpenedAndSent_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("algorithm");
    QTest::newRow("none") << QStringList{} << 0;
    QTest::newRow("relative") << QStringList{QStringLiteral("Start.syx")} << 0;
    QTest::newRow("refused") << QStringList{QStringLiteral("Start.syx")} << 1;
  }
  void aFileOnTheCommandLineIsOpenedAndSent() {
    QFETCH(QStringList, arguments);
    QFETCH(int, algorithm);
    ShellFixture shell;
    FakePorts ports;
    const QString path = WritePatch(shell, QStringLiteral("Start.syx"), 33, algorithm);
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    app.Show();
    app.OpenAtStart(arguments);
    QVERIFY2(ports.backend->sent.empty(), "not before the event loop runs");
    QVERIFY(QTest::qWaitForWindowExposed(&app.Form1()));
    QTest::qWait(50);
    QCOMPARE(shell.reports, std::vector<std::string>{});
    if (arguments.isEmpty()) {
      QVERIFY(ports.backend->sent.empty());
      QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan Editor"));
    } else if (algorithm == 0) {
      ExpectPatchSent(ports, path);
      QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan editor ") + path);
      QCOMPARE(app.Session().Image().GetParam(200), 33);
    } else {
      // Refused: told, and the device keeps playing its own patch.
      QCOMPARE(shell.dialogs->messages, std::vector<QString>{kRejectedPatchText});
      QVERIFY(ports.backend->sent.empty());
      QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan Editor"));
    }
  }

  // File > Send Patch sends the patch's three messages as the window shows them, with the
  // checksums of what is sent, and nothing else moves: the image keeps its own until a save.
  void sendPatchSendsTheThreeMessagesAgain() {
    ShellFixture shell;
    FakePorts ports;
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    app.Show();
    const QString path = WritePatch(shell, QStringLiteral("Lead.syx"), 40);
    shell.dialogs->paths.push_back(path);
    app.Form1().Open1->trigger();
    auto* knob = app.Form1().findChild<TAbPositionControl*>(QStringLiteral("AmpVol"));
    QTest::keyClick(knob, Qt::Key_Up);
    const PatchImage image = app.Session().Image();
    const QString title = ShownTitle(app.Form1());
    ports.backend->sent.clear();

    QVERIFY(app.Form1().File1->actions().contains(app.Form1().SendPatch1));
    app.Form1().SendPatch1->trigger();

    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(ports.backend->sent.size(), size_t(3));
    const PatchImage sent = PatchToSend(image);
    QVERIFY(sent[kFirstChecksumIndex] != image[kFirstChecksumIndex]);
    QCOMPARE(Sent(ports, 0), sent.Bytes(kFirstMessage));
    QCOMPARE(Sent(ports, 1), sent.Bytes(kSecondMessage));
    QCOMPARE(Sent(ports, 2), sent.Bytes(kThirdMessage));
    QVERIFY(app.Session().Image() == image);
    QCOMPARE(ShownTitle(app.Form1()), title);
    QCOMPARE(knob->Position(), 41);
  }
};

QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
