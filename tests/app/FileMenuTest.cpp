// The File commands on the real main window, through its menu: the caption the window really
// shows, and a patch name of 8-bit characters through Save as and Open.
#include <QAction>
#include <QTest>
#include <QWindow>

#include "editor/widgets/TEdit.h"
#include "protocol/PatchFile.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/FakeMidiBackend.h"

using namespace corvan;
using namespace corvan::testing;

class FileMenuTest : public QObject {
  Q_OBJECT
 private slots:
  // The caption names the file exactly, whatever characters its path holds; "[*]" means
  // something to the toolkit's titles and must still be shown as it is.
  void captionShowsThePathAsItIs_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("Lead.syx");
    QTest::newRow("blank and brackets") << QStringLiteral("Lead [live].syx");
    QTest::newRow("placeholder") << QStringLiteral("Lead[*].syx");
    QTest::newRow("two placeholders") << QStringLiteral("[*][*].syx");
  }
  void captionShowsThePathAsItIs() {
    QFETCH(QString, name);
    ShellFixture shell;
    FakePorts ports;
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    app.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.Form1()));
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan Editor"));

    const QString path = shell.work.filePath(name);
    QVERIFY(QFile::copy(shell.work.filePath(QStringLiteral("Default.syx")), path));
    shell.dialogs->paths.push_back(path);
    app.Form1().Open1->trigger();
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan editor ") + path);

    app.Form1().New->trigger();
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan editor"));

    const QString saved = shell.work.filePath(QStringLiteral("copy of ") + name);
    shell.dialogs->paths.push_back(saved);
    app.Form1().Saveas1->trigger();
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan editor ") + saved);
    QCOMPARE(app.Commands().CurrentFile(), saved);
  }

  // Thirteen characters above code 127 typed into the name edit come back from the file as
  // the same name, in the edit and in the image.
  void nameAbove127SurvivesSaveAsAndOpen() {
    ShellFixture shell;
    FakePorts ports;
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    app.Show();
    QVERIFY(QTest::qWaitForWindowActive(&app.Form1()));
    app.Form1().New->trigger();

    QString name;
    for (int i = 0; i < kPatchNameLength; ++i) name += QChar(0xC0 + 3 * i);  // À, Ã, Æ, ...
    auto* edit = app.Form1().Find<TEdit>(QStringLiteral("Patchname"));
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : name) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(edit->Text(), name);
    const PatchImage edited = app.Session().Image();

    const QString path = shell.work.filePath(QStringLiteral("accents.syx"));
    shell.dialogs->paths.push_back(path);
    app.Form1().Saveas1->trigger();
    app.Form1().New->trigger();
    QCOMPARE(edit->Text(), QStringLiteral("INIT PATCH   "));

    shell.dialogs->paths.push_back(path);
    app.Form1().Open1->trigger();
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(edit->Text(), name);
    for (int i = 0; i < kPatchNameLength; ++i)
      QCOMPARE(app.Session().Image().GetParam(kPatchNameAddress + 2 * i), 0xC0 + 3 * i);
    PatchImage expected = edited;
    RecomputeChecksums(expected);
    QVERIFY(app.Session().Image() == expected);
  }
};

QTEST_MAIN(FileMenuTest)
#include "FileMenuTest.moc"
